/*
 * Checks the conversions between clipboard data and the program's own values: HTML with an offset
 * header, lists of dropped files, and bitmaps. Small builders assemble input byte by byte, so that
 * broken headers and the layouts of other programs can be fed to the readers. The HTML and bitmap
 * writers are also checked by reading their output back.
 */
#include "platform/clipboard_formats.h"

#include "support/checks.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// The offsets are taken as text, so a test can also pass signs, blanks and other malformed
// numbers.
std::string html_data(std::string_view start, std::string_view end, std::string_view body) {
    return fmt::format("Version:0.9\r\nStartHTML:0\r\nEndHTML:0\r\nStartFragment:{}\r\nEndFragment:{}\r\n{}",
                       start, end, body);
}

TEST(ClipboardFormats, TheHtmlFragmentIsWhereItsHeaderSays) {
    const std::string body = "<html><body><!--StartFragment--><b>Grüße</b><!--EndFragment--></body></html>";
    const auto at = [&](std::string_view marker) {
        // Offsets count from the start of the data, header included. The ten zeros are as wide as
        // the padded numbers used later, so the measured header has its final length.
        const auto header = html_data("0000000000", "0000000000", "").size();
        return std::to_string(header + body.find(marker));
    };
    const auto start = at("<b>");
    const auto end = at("<!--EndFragment");
    const auto pad = [](std::string number) { return std::string(10 - number.size(), '0') + number; };
    // The offsets are bytes, not characters: ü and ß take two bytes each in UTF-8.
    EXPECT_EQ(html_fragment_of(html_data(pad(start), pad(end), body)), "<b>Grüße</b>");

    // One more than the whole size, the smallest end that lies outside the data.
    const auto length = std::to_string(html_data("0000000000", "0000000000", body).size() + 1);
    for (const auto& [data, why] :
         {std::pair{html_data("105", "100", std::string(200, 'x')), "start not before end"},
          {html_data("0000000100", pad(length), body), "end past the data"},
          {html_data("+", "0000000200", std::string(200, 'x')), "a lone sign"},
          {html_data("1x", "0000000200", std::string(200, 'x')), "other characters"},
          {std::string("Version:0.9\r\nEndFragment:20\r\n"), "no start"}})
        EXPECT_FALSE(html_fragment_of(data)) << why;

    // This header is 75 bytes long, so offsets 105 to 110 fall among the x letters and cut out
    // five of them.
    const auto spaced = html_data(" +105", "110", std::string(200, 'x'));
    EXPECT_EQ(html_fragment_of(spaced), std::string(5, 'x')) << "a blank and a plus before the number";
}

TEST(ClipboardFormats, AFileDropListHoldsEachPathInUtf16) {
    // The length is given because the text would otherwise end at its first zero byte.
    const std::string header("\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0", 20);
    EXPECT_EQ(file_drop_block({}), header + std::string(2, '\0'));
    // Each path ends in a two-byte zero and the list in one more. "C:\a" takes 4 units and its
    // end, 10 bytes; "ü😀" takes 1 unit, a surrogate pair and its end, 8 bytes.
    EXPECT_EQ(file_drop_block({"C:\\a", "ü😀"}), header + std::string("C\0:\0\\\0a\0\0\0", 10) +
                                                     std::string("\xfc\0\x3d\xd8\x00\xde\0\0", 8) +
                                                     std::string(2, '\0'));
}

TEST(ClipboardFormats, HtmlWrittenForTheClipboardGivesItsFragmentBack) {
    const std::string fragment = "<p>Grüße <b>日本</b></p>";
    const std::string data = html_format_of(fragment);
    EXPECT_EQ(html_fragment_of(data), fragment);
    EXPECT_TRUE(data.starts_with("Version:0.9\r\nStartHTML:0000000105\r\n")) << data;
    EXPECT_TRUE(data.ends_with("</html>"));
    // With ten-digit offsets the five header lines take 13 + 22 + 20 + 26 + 24 = 105 bytes, so the
    // HTML starts there.
    EXPECT_EQ(data.substr(105, 6), "<html>");
}

/// A bitmap header of 40 bytes and what follows it.
std::string bitmap(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                   std::string_view rest) {
    std::string bytes;
    // Appends a value with its lowest byte first, as many bytes as its type has. A negative height
    // keeps its two's complement form: -2 becomes fe ff ff ff.
    const auto put = [&](auto value) {
        for (std::size_t shift = 0; shift < sizeof value * 8; shift += 8)
            bytes += static_cast<char>((static_cast<std::uint64_t>(value) >> shift) & 0xFF);
    };
    put(std::uint32_t{40});
    put(width);
    put(height);
    put(std::uint16_t{1});
    put(bits);
    put(compression);
    // The fields before take 20 bytes, and these five zeros bring the header to 40.
    for (int unused = 0; unused < 5; ++unused) put(std::uint32_t{0});
    return bytes + std::string(rest);
}

TEST(ClipboardFormats, BitmapsOfOtherProgramsAreReadInEveryCommonLayout) {
    using namespace std::string_literals;
    const auto pixels = [](std::string_view rgba) {
        return ClipboardImage{.width = 2, .height = 2, .rgba = std::string(rgba)};
    };
    // Red, green on the top row; blue, white below.
    const std::string opaque = "\xff\0\0\xff\0\xff\0\xff\0\0\xff\xff\xff\xff\xff\xff"s;
    struct Case {
        std::string bitmap;
        std::optional<ClipboardImage> image;
        const char* why;
    };
    // Bitmap pixels are stored blue first, while the expected ones are red first. In the first
    // case a row has 2 × 3 = 6 bytes and 2 of padding. A fourth byte that is zero in all pixels
    // means opaque, but one 0x80 among them makes it count as alpha. The short case has 15 bytes
    // where two rows of 8 need 16.
    const std::vector<Case> cases{
        {bitmap(2, 2, 24, 0, "\xff\0\0\xff\xff\xff\0\0\0\0\xff\0\xff\0\0\0"s), pixels(opaque),
         "24 bits, rows from the bottom, each padded to 4 bytes"},
        {bitmap(2, -2, 32, 0, "\0\0\xff\0\0\xff\0\0\xff\0\0\0\xff\xff\xff\0"s), pixels(opaque),
         "32 bits from the top with the fourth byte unused"},
        {bitmap(2, -2, 32, 0, "\0\0\xff\x80\0\xff\0\xff\xff\0\0\0\xff\xff\xff\xff"s),
         pixels("\xff\0\0\x80\0\xff\0\xff\0\0\xff\0\xff\xff\xff\xff"s), "32 bits with alpha"},
        {bitmap(2, -2, 32, 3,
                "\xff\0\0\0\0\xff\0\0\0\0\xff\0"  // masks: red, green, blue in the low bytes
                "\xff\0\0\0\0\xff\0\0\0\0\xff\0\xff\xff\xff\0"s),
         pixels(opaque), "masks after a short header"},
        {bitmap(2, 2, 24, 0, std::string(15, '\0')), std::nullopt, "a row short"},
        {bitmap(2, 2, 8, 0, std::string(64, '\0')), std::nullopt, "a palette of 8 bits"},
        {bitmap(2, 2, 32, 1, std::string(64, '\0')), std::nullopt, "compressed"},
        {bitmap(0, 2, 32, 0, ""), std::nullopt, "no width"},
        {bitmap(2, 1 << 30, 32, 0, std::string(64, '\0')), std::nullopt, "a size that no screen has"},
        {std::string(39, '\0'), std::nullopt, "a short header"},
    };
    for (const auto& [data, image, why] : cases) EXPECT_EQ(image_of_bitmap(data), image) << why;
}

TEST(ClipboardFormats, APictureWrittenAsABitmapIsReadBackWithItsTransparency) {
    ClipboardImage image{.width = 3, .height = 2, .rgba = {}};
    // The 3 × 2 × 4 = 24 bytes run from 0 to 230 and all differ, so a swapped channel or row would
    // show.
    for (int index = 0; index < 24; ++index) image.rgba += static_cast<char>(index * 10);
    const auto data = bitmap_of(image);
    // The written header has 124 bytes, unlike the 40 of the bitmaps above.
    EXPECT_EQ(data.size(), 124U + 24U);
    EXPECT_EQ(image_of_bitmap(data), image);
}

}  // namespace
}  // namespace bw
