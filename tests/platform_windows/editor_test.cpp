// Our keys and our clipboard with an edit control of our own: a selection is copied and then replaced.
#include "platform/clipboard.h"
#include "platform/foreground.h"
#include "platform/keystrokes.h"
#include "platform/native.h"
#include "platform/windows/win32.h"
#include "support/checks.h"

namespace bw {
namespace {

/// Waits while the window's messages are handled on this thread, which owns it.
template <class Condition>
bool pumping_until(Condition holds) {
    return eventually([&] {
        for (MSG message; ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        return holds();
    });
}

std::wstring text_of(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

TEST(WindowsEditor, ASelectionIsCopiedAndReplacedByOurKeys) {
    const HWND frame = ::CreateWindowExW(0, L"STATIC", L"Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                         400, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    const HWND edit =
        ::CreateWindowExW(0, L"EDIT", L"keep the selected words", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10,
                          10, 360, 60, frame, nullptr, nullptr, nullptr);
    const auto foreground = native::make_foreground();
    ASSERT_OK(foreground->activate(static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(frame))));
    EXPECT_TRUE(
        pumping_until([&] { return foreground->current() == reinterpret_cast<std::uintptr_t>(frame); }));
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 9, 23);
    const auto clipboard = native::make_clipboard();
    ASSERT_OK(clipboard->write_text("before"));

    const auto keystrokes = native::make_keystrokes();
    ASSERT_OK(keystrokes->copy());
    EXPECT_TRUE(pumping_until([&] { return clipboard->read_text().value_or("") == "selected words"; }))
        << clipboard->read_text().value_or("");

    // The edit control breaks lines only at CR LF.
    ASSERT_OK(clipboard->write_text("ünï\n日本"));
    ASSERT_OK(keystrokes->paste());
    EXPECT_TRUE(pumping_until([&] { return text_of(edit) == L"keep the ünï\r\n日本"; }))
        << native::narrow(text_of(edit));
    ::DestroyWindow(frame);
}

TEST(WindowsForeground, AWindowHasItsFrameUntilItIsGone) {
    const HWND window =
        ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 30, 40, 120, 80, nullptr, nullptr, nullptr, nullptr);
    const auto handle = static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
    const auto foreground = native::make_foreground();
    EXPECT_EQ(foreground->frame(handle).value(), (Rect{30, 40, 120, 80}));
    ::DestroyWindow(window);
    EXPECT_THAT(error_of(foreground->frame(handle)), testing::HasSubstr("is gone"));
    EXPECT_THAT(error_of(foreground->activate(handle)), testing::HasSubstr("is gone"));
}

}  // namespace
}  // namespace bw
