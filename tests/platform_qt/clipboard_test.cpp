// The clipboard through the toolkit, held to what every system's clipboard promises. Skipped without a
// display.
#include "platform/qt/clipboard.h"

#include "platform_contract/clipboard_contract.h"

#include <QGuiApplication>

namespace bw {
namespace {

class QtClipboardContract : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "clipboard_test";
            static char* argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "xcb");
            new QGuiApplication(argc, argv);
        }
        clipboard = make_qt_clipboard();
    }

    std::shared_ptr<Clipboard> clipboard;
};

TEST_F(QtClipboardContract, EveryFormatRoundTrips) {
    contract::expect_every_format_round_trips(*clipboard);
}

TEST_F(QtClipboardContract, AnIncompletePictureIsRefused) {
    contract::expect_an_incomplete_picture_is_refused(*clipboard);
}

}  // namespace
}  // namespace bw
