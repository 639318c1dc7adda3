#include "platform/input_hooks.h"

#include "base/guarded.h"
#include "base/log.h"
#include "platform/native.h"
#include "platform/windows/synthetic_input.h"
#include "platform/windows/win32.h"

#include <algorithm>
#include <optional>

namespace bw::native {
namespace {

bool held(int key) {
    return (::GetAsyncKeyState(key) & 0x8000) != 0;
}

/// Low-level keyboard and mouse hooks. The system calls them on the thread that set them, between its
/// messages, and drops a hook that keeps it waiting too long, so the handlers must answer quickly.
class WindowsInputHooks final : public InputHooks {
public:
    Result<> run(bool swallow, Handlers handlers, std::stop_token stop) override {
        if (running) return fail("the input hooks already run on this thread");
        // Makes this thread's message queue, which the stop request posts to.
        MSG message;
        ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        const DWORD thread = ::GetCurrentThreadId();

        Run state{.hooks = this, .handlers = std::move(handlers), .swallow = swallow};
        running = &state;
        const HMODULE module = ::GetModuleHandleW(nullptr);
        HHOOK keyboard = ::SetWindowsHookExW(WH_KEYBOARD_LL, on_key, module, 0);
        HHOOK mouse = keyboard ? ::SetWindowsHookExW(WH_MOUSE_LL, on_mouse, module, 0) : nullptr;
        Result<> result;
        if (!keyboard) {
            result = fail("Failed to install native keyboard hook: {}", last_error_text());
        } else if (!mouse) {
            result = fail("Failed to install native mouse hook: {}", last_error_text());
        } else {
            log::info("Native keyboard + mouse hooks installed");
            const std::stop_callback quit(stop, [thread] { ::PostThreadMessageW(thread, WM_QUIT, 0, 0); });
            while (!stop.stop_requested() && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
        if (keyboard) ::UnhookWindowsHookEx(keyboard);
        if (mouse) ::UnhookWindowsHookEx(mouse);
        if (keyboard && mouse) log::info("Native keyboard + mouse hooks removed");
        running = nullptr;
        return result;
    }

    void set_claimable_keys(std::vector<std::uint32_t> keys) override {
        *claimable_.lock() = std::move(keys);
    }

    HeldModifiers held_modifiers() override {
        return {.ctrl = held(VK_CONTROL),
                .alt = held(VK_MENU),
                .shift = held(VK_SHIFT),
                .cmd = held(VK_LWIN) || held(VK_RWIN)};
    }

private:
    struct Run {
        WindowsInputHooks* hooks;
        Handlers handlers;
        bool swallow;
    };

    bool claimable(std::uint32_t key) {
        const auto keys = claimable_.lock();
        return std::ranges::find(*keys, key) != keys->end();
    }

    static LRESULT CALLBACK on_key(int code, WPARAM kind, LPARAM data) {
        const auto& event = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        if (code != HC_ACTION || !running || event.dwExtraInfo == synthetic_input_marker)
            return ::CallNextHookEx(nullptr, code, kind, data);
        Run& state = *running;
        const std::uint32_t key = event.vkCode;
        if (kind == WM_KEYDOWN || kind == WM_SYSKEYDOWN) {
            const bool claimed = state.handlers.key_pressed && state.handlers.key_pressed(key);
            if (claimed && state.swallow && state.hooks->claimable(key)) return 1;
        } else if (kind == WM_KEYUP || kind == WM_SYSKEYUP) {
            // Passed on even after a swallowed press, so that the system never takes the key as held.
            if (state.handlers.key_released) state.handlers.key_released(key);
        }
        return ::CallNextHookEx(nullptr, code, kind, data);
    }

    static LRESULT CALLBACK on_mouse(int code, WPARAM kind, LPARAM data) {
        const auto& event = *reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
        if (code == HC_ACTION && running && event.dwExtraInfo != synthetic_input_marker &&
            running->handlers.button_pressed) {
            const auto button = [&]() -> std::optional<MouseButton> {
                switch (kind) {
                    case WM_LBUTTONDOWN: return MouseButton::left;
                    case WM_MBUTTONDOWN: return MouseButton::middle;
                    case WM_RBUTTONDOWN: return MouseButton::right;
                    case WM_XBUTTONDOWN:
                        return HIWORD(event.mouseData) == XBUTTON1   ? MouseButton::x1
                               : HIWORD(event.mouseData) == XBUTTON2 ? MouseButton::x2
                                                                     : MouseButton::other;
                    default: return std::nullopt;
                }
            }();
            if (button) running->handlers.button_pressed(*button);
        }
        return ::CallNextHookEx(nullptr, code, kind, data);
    }

    /// The run on this thread, which the hook procedures serve.
    static thread_local Run* running;

    Guarded<std::vector<std::uint32_t>> claimable_{"Claimable keys"};
};

thread_local WindowsInputHooks::Run* WindowsInputHooks::running = nullptr;

}  // namespace

std::shared_ptr<InputHooks> make_input_hooks() {
    return std::make_shared<WindowsInputHooks>();
}

}  // namespace bw::native
