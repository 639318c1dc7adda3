#pragma once

#include "platform/autostart.h"

#include <atomic>
#include <optional>
#include <string>

namespace bw {

/// Start at login as a flag. `failure`, when set, is what every change answers.
class FakeAutostart final : public Autostart {
public:
    Result<bool> is_enabled() override { return enabled.load(); }

    Result<> enable() override { return change(true); }
    Result<> disable() override { return change(false); }

    std::atomic<bool> enabled = false;
    std::optional<std::string> failure;

private:
    Result<> change(bool wanted) {
        if (failure) return fail(*failure);
        enabled = wanted;
        return {};
    }
};

}  // namespace bw
