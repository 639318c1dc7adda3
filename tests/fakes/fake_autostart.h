#pragma once

#include "base/guarded.h"
#include "platform/autostart.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace bw {

/// Start at login as a flag. `failure`, when set, is what every change answers; while `answers` is false,
/// so does the question whether it is enabled.
class FakeAutostart final : public Autostart {
public:
    Result<bool> is_enabled() override {
        if (!answers) return fail("the desktop gives no answer");
        return enabled.load();
    }

    Result<> enable() override { return change(true); }
    Result<> disable() override { return change(false); }

    /// "enable" and "disable", in the order asked for.
    std::vector<std::string> changes() { return changes_.copy(); }

    std::atomic<bool> enabled = false;
    std::atomic<bool> answers = true;
    std::optional<std::string> failure;

private:
    Result<> change(bool wanted) {
        changes_.lock()->emplace_back(wanted ? "enable" : "disable");
        if (failure) return fail(*failure);
        enabled = wanted;
        return {};
    }

    Guarded<std::vector<std::string>> changes_{"Autostart changes"};
};

}  // namespace bw
