#include "platform/clipboard.h"

#include "platform/child_processes.h"
#include "platform/native.h"
#include "platform/windows/win32.h"
#include "platform_contract/clipboard_contract.h"
#include "platform_contract/programs.h"

namespace bw {
namespace {

TEST(WindowsClipboard, EveryFormatRoundTrips) {
    contract::expect_every_format_round_trips(*native::make_clipboard());
}

TEST(WindowsClipboard, AnIncompletePictureIsRefused) {
    contract::expect_an_incomplete_picture_is_refused(*native::make_clipboard());
}

std::wstring raw_text() {
    std::wstring text;
    if (!::OpenClipboard(nullptr)) return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT))
        if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = chars;
            ::GlobalUnlock(data);
        }
    ::CloseClipboard();
    return text;
}

TEST(WindowsClipboard, OtherProgramsSeeCrLfLinesAndAPictureInEveryBitmapFormat) {
    const auto clipboard = native::make_clipboard();
    ASSERT_OK(clipboard->write_text("one\ntwo\r\nthree"));
    EXPECT_EQ(raw_text(), L"one\r\ntwo\r\nthree");
    EXPECT_EQ(clipboard->read_text().value(), "one\ntwo\nthree");

    ASSERT_OK(clipboard->write_image(contract::sample_picture()));
    ASSERT_TRUE(::OpenClipboard(nullptr));
    for (const UINT format : {CF_DIBV5, CF_DIB, CF_BITMAP})
        EXPECT_TRUE(::IsClipboardFormatAvailable(format)) << format;
    ::CloseClipboard();
}

TEST(WindowsClipboard, AClipboardThatAnotherProgramKeepsOpenFailsTheWriteAfterAShortWait) {
    const auto clipboard = native::make_clipboard();
    ASSERT_OK(clipboard->write_text("before"));
    const auto holder =
        native::make_child_processes()->start(contract::test_program(), {"--hold-clipboard"}).value();
    ASSERT_TRUE(eventually([] {
        if (!::OpenClipboard(nullptr)) return true;
        ::CloseClipboard();
        return false;
    }));

    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(clipboard->write_text("after")), "could not open clipboard after retries");
    const auto waited = std::chrono::steady_clock::now() - asked;
    EXPECT_GE(waited, 90ms);
    EXPECT_LT(waited, 2s);
    holder->stop();
    EXPECT_EQ(clipboard->read_text().value(), "before");
}

}  // namespace
}  // namespace bw
