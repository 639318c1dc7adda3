#pragma once

// What every system's clipboard promises. The Linux and the Windows tests each run these bodies against
// their real clipboard.
#include "platform/clipboard.h"
#include "support/checks.h"

namespace bw::contract {

/// A picture whose pixels differ in every channel, half-transparent ones included.
inline ClipboardImage sample_picture() {
    ClipboardImage image{.width = 3, .height = 2, .rgba = {}};
    for (int pixel = 0; pixel < 6; ++pixel)
        for (const int value : {200 - pixel, 30 + pixel, 60 + 7 * pixel, pixel == 4 ? 128 : 255 - pixel})
            image.rgba += static_cast<char>(value);
    return image;
}

/// Every format comes back as it was written, each write replaces all the others, and the sequence
/// number moves with every change.
inline void expect_every_format_round_trips(Clipboard& clipboard) {
    std::uint64_t sequence = clipboard.sequence_number();
    const auto moved = [&] {
        const auto now = clipboard.sequence_number();
        const bool changed = now != sequence;
        sequence = now;
        return changed;
    };

    const std::string text = "Grüße, Привет 日本 👋🏽\ntwo lines";
    ASSERT_OK(clipboard.write_text(text));
    EXPECT_TRUE(moved());
    EXPECT_EQ(clipboard.read_text().value(), text);
    EXPECT_FALSE(clipboard.is_empty());
    EXPECT_EQ(clipboard.read_html(), std::nullopt);

    ASSERT_OK(clipboard.write_text_and_html("bold ünï", "<b>bold</b> ünï"));
    EXPECT_TRUE(moved());
    EXPECT_EQ(clipboard.read_text().value(), "bold ünï");
    EXPECT_EQ(clipboard.read_html(), "<b>bold</b> ünï");

#ifdef _WIN32
    const std::vector<std::string> paths{"C:\\a folder with spaces\\Grüße 日本.txt", "D:\\second.pdf"};
#else
    const std::vector<std::string> paths{"/tmp/a folder with spaces/Grüße 日本.txt", "/tmp/second.pdf"};
#endif
    ASSERT_OK(clipboard.write_files(paths));
    EXPECT_TRUE(moved());
    EXPECT_EQ(clipboard.read_files(), paths);
    EXPECT_EQ(clipboard.read_image(), std::nullopt);
    // A copied file is no text, even where the system would spell its name out.
    EXPECT_EQ(clipboard.read_text().value(), "");

    ASSERT_OK(clipboard.write_image(sample_picture()));
    EXPECT_TRUE(moved());
    EXPECT_EQ(clipboard.read_image(), sample_picture());
    EXPECT_TRUE(clipboard.read_files().empty());
    EXPECT_EQ(clipboard.read_text().value(), "");

    ASSERT_OK(clipboard.clear());
    EXPECT_TRUE(moved());
    EXPECT_TRUE(clipboard.is_empty());
    EXPECT_EQ(clipboard.read_image(), std::nullopt);
    EXPECT_EQ(clipboard.read_text().value(), "");
}

/// A picture whose bytes do not cover its size is refused, and the clipboard keeps what it held.
inline void expect_an_incomplete_picture_is_refused(Clipboard& clipboard) {
    ASSERT_OK(clipboard.write_text("kept"));
    auto picture = sample_picture();
    picture.rgba.pop_back();
    EXPECT_FALSE(clipboard.write_image(picture));
    EXPECT_EQ(clipboard.read_text().value(), "kept");
}

}  // namespace bw::contract
