// An overlay shows on top of the program that the user works in, and neither its showing nor a click on
// it takes the keyboard from that program.
#include "platform/windows/overlay_window.h"

#include "platform/foreground.h"
#include "platform/native.h"
#include "platform/windows/win32.h"
#include "support/checks.h"

namespace bw {
namespace {

WindowHandle handle_of(HWND window) {
    return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

void pump_for(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        for (MSG message; ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(5ms);
    }
}

void click_at(int x, int y) {
    ::SetCursorPos(x, y);
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}

/// A hidden pop-up as the toolkit makes one for an overlay. Its class takes clicks, unlike the system's
/// static controls, which let them through.
HWND overlay(int x) {
    static const ATOM kind = [] {
        WNDCLASSW description{};
        description.lpfnWndProc = ::DefWindowProcW;
        description.lpszClassName = L"BrindlewharfTestOverlay";
        return ::RegisterClassW(&description);
    }();
    return ::CreateWindowExW(WS_EX_TOOLWINDOW, MAKEINTATOM(kind), L"", WS_POPUP | WS_BORDER, x, 300, 120, 60,
                             nullptr, nullptr, nullptr, nullptr);
}

TEST(WindowsOverlayWindow, ShowsOnTopAndLeavesTheKeyboardWithTheUsersProgram) {
    const HWND editor = ::CreateWindowExW(0, L"STATIC", L"Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                          600, 400, nullptr, nullptr, nullptr, nullptr);
    const auto foreground = native::make_foreground();
    ASSERT_OK(foreground->activate(handle_of(editor)));
    pump_for(300ms);
    ASSERT_EQ(foreground->current(), handle_of(editor));

    const HWND quiet = overlay(200);
    native::refuse_activation(reinterpret_cast<std::uintptr_t>(quiet));
    ASSERT_OK(native::show_topmost_inactive(reinterpret_cast<std::uintptr_t>(quiet)));
    pump_for(300ms);
    EXPECT_TRUE(::IsWindowVisible(quiet));
    EXPECT_TRUE(::GetWindowLongPtrW(quiet, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(foreground->current(), handle_of(editor));

    click_at(260, 330);
    pump_for(300ms);
    EXPECT_EQ(foreground->current(), handle_of(editor)) << "a click took the keyboard";

    // Without the style, the same click does take it, so the check above can fail.
    const HWND plain = overlay(400);
    ASSERT_OK(native::show_topmost_inactive(reinterpret_cast<std::uintptr_t>(plain)));
    pump_for(300ms);
    click_at(460, 330);
    pump_for(300ms);
    EXPECT_EQ(foreground->current(), handle_of(plain));

    EXPECT_FALSE(native::show_topmost_inactive(0));
    for (const HWND window : {plain, quiet, editor}) ::DestroyWindow(window);
}

}  // namespace
}  // namespace bw
