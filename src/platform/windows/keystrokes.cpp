#include "platform/keystrokes.h"

#include "base/log.h"
#include "platform/native.h"
#include "platform/windows/synthetic_input.h"
#include "platform/windows/win32.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <vector>

namespace bw::native {
namespace {

using namespace std::chrono_literals;

/// A key that the user holds for longer than this is taken as stuck, and our keys go anyway.
constexpr auto release_patience = 2s;

bool is_held(int key) {
    return (::GetAsyncKeyState(key) & 0x8000) != 0;
}

/// Each modifier by its own side.
constexpr std::array<WORD, 8> sided_modifiers{VK_LSHIFT, VK_RSHIFT, VK_LMENU,    VK_RMENU,
                                              VK_LWIN,   VK_RWIN,   VK_LCONTROL, VK_RCONTROL};

bool is_modifier(int key) {
    return key == VK_SHIFT || key == VK_MENU || key == VK_CONTROL ||
           std::ranges::count(sided_modifiers, key) > 0;
}

bool any_key_held(bool but_modifiers) {
    // From the first mouse buttons past the last key that a keyboard has.
    for (int key = VK_BACK; key <= VK_OEM_CLEAR; ++key)
        if (is_held(key) && !(but_modifiers && is_modifier(key))) return true;
    return false;
}

void wait_for_release(bool but_modifiers) {
    const auto limit = std::chrono::steady_clock::now() + release_patience;
    while (any_key_held(but_modifiers)) {
        if (std::chrono::steady_clock::now() >= limit) {
            log::warn("[hotkeys] Keys still held after {} ms; sending ours anyway",
                      std::chrono::milliseconds(release_patience).count());
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
}

INPUT key(WORD virtual_key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtual_key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    // The right-hand modifiers and the Windows keys share their scan codes with other keys.
    for (const WORD extended : {VK_RCONTROL, VK_RMENU, VK_LWIN, VK_RWIN})
        if (virtual_key == extended) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    input.ki.dwExtraInfo = synthetic_input_marker;
    return input;
}

/// Presses the keys in order and lets go of them in reverse. With `let_go`, the modifiers that are still
/// held go up first, so that a Shift or Alt left over from the hotkey does not change the shortcut.
Result<> chord(std::initializer_list<WORD> keys, bool let_go = false) {
    wait_for_release(let_go);
    std::vector<INPUT> inputs;
    if (let_go)
        for (const WORD modifier : sided_modifiers)
            if (is_held(modifier)) inputs.push_back(key(modifier, true));
    for (const WORD virtual_key : keys) inputs.push_back(key(virtual_key, false));
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) inputs.push_back(key(*it, true));
    const UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size())
        return fail("the system took {} of {} keys: {}", sent, inputs.size(), last_error_text());
    return {};
}

/// Key presses through SendInput; shortcuts go by virtual key, which every layout maps to its letter.
class WindowsKeystrokes final : public Keystrokes {
public:
    Result<> copy() override { return chord({VK_CONTROL, 'C'}, true); }
    Result<> paste() override { return chord({VK_CONTROL, 'V'}); }
    Result<> enter() override { return chord({VK_RETURN}); }
};

}  // namespace

std::shared_ptr<Keystrokes> make_keystrokes() {
    return std::make_shared<WindowsKeystrokes>();
}

}  // namespace bw::native
