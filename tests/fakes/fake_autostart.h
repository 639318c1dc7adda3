#pragma once

#include "base/guarded.h"
#include "platform/autostart.h"

#include <optional>
#include <string>
#include <vector>

namespace bw {

/// Start at login as a flag. A test can make the question or the changes fail, and reads the changes back.
class FakeAutostart final : public Autostart {
public:
    Result<bool> is_enabled() override {
        auto state = state_.lock();
        if (!state->answers) return fail("the desktop gives no answer");
        return state->enabled;
    }

    Result<> enable() override { return change(true); }
    Result<> disable() override { return change(false); }

    void set(bool enabled, bool answers = true) {
        auto state = state_.lock();
        state->enabled = enabled;
        state->answers = answers;
    }
    /// Makes later changes fail with `error`; the empty text lets them succeed again.
    void fail_changes(std::string error) { state_.lock()->refusal = std::move(error); }
    /// "enable" and "disable", in order.
    std::vector<std::string> changes() { return state_.lock()->changes; }

private:
    Result<> change(bool enabled) {
        auto state = state_.lock();
        state->changes.emplace_back(enabled ? "enable" : "disable");
        if (!state->refusal.empty()) return fail(state->refusal);
        state->enabled = enabled;
        return {};
    }

    struct State {
        bool enabled = false;
        bool answers = true;
        std::string refusal;
        std::vector<std::string> changes;
    };
    Guarded<State> state_{"Autostart"};
};

}  // namespace bw
