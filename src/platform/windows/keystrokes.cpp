#include "platform/keystrokes.h"

#include "platform/native.h"
#include "platform/windows/synthetic_input.h"
#include "platform/windows/win32.h"

#include <chrono>
#include <thread>
#include <vector>

namespace bw::native {
namespace {

using namespace std::chrono_literals;

/// A key that the user holds for longer than this is taken as stuck, and our keys go anyway.
constexpr auto release_patience = 2s;

bool any_key_held() {
    // From the first mouse buttons past the last key that a keyboard has.
    for (int key = VK_BACK; key <= VK_OEM_CLEAR; ++key)
        if (::GetAsyncKeyState(key) & 0x8000) return true;
    return false;
}

void wait_for_release() {
    const auto limit = std::chrono::steady_clock::now() + release_patience;
    while (any_key_held() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(10ms);
}

INPUT key(WORD virtual_key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtual_key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    input.ki.dwExtraInfo = synthetic_input_marker;
    return input;
}

/// Presses the keys in order and lets go of them in reverse.
Result<> chord(std::initializer_list<WORD> keys) {
    wait_for_release();
    std::vector<INPUT> inputs;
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
    Result<> copy() override { return chord({VK_CONTROL, 'C'}); }
    Result<> paste() override { return chord({VK_CONTROL, 'V'}); }
    Result<> enter() override { return chord({VK_RETURN}); }
};

}  // namespace

std::shared_ptr<Keystrokes> make_keystrokes() {
    return std::make_shared<WindowsKeystrokes>();
}

}  // namespace bw::native
