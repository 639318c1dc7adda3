#pragma once

#include "base/guarded.h"
#include "platform/keystrokes.h"

#include <functional>
#include <string>
#include <vector>

namespace bw {

/// Writes down each key sequence as "copy", "paste" or "enter". A test plays the program in front
/// through the hooks, which run as each sequence arrives.
class FakeKeystrokes final : public Keystrokes {
public:
    Result<> copy() override { return press("copy", on_copy); }
    Result<> paste() override { return press("paste", on_paste); }
    Result<> enter() override { return press("enter", on_enter); }

    std::vector<std::string> sent() { return sent_.copy(); }

    std::function<void()> on_copy;
    std::function<void()> on_paste;
    std::function<void()> on_enter;
    /// When set, every sequence fails with it.
    std::string refusal;

private:
    Result<> press(const char* name, const std::function<void()>& program) {
        if (!refusal.empty()) return fail(refusal);
        sent_.lock()->emplace_back(name);
        if (program) program();
        return {};
    }

    Guarded<std::vector<std::string>> sent_{"Keystrokes"};
};

}  // namespace bw
