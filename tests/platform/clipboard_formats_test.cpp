#include "platform/clipboard_formats.h"

#include "support/checks.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

std::string html_data(std::string_view start, std::string_view end, std::string_view body) {
    return fmt::format("Version:0.9\r\nStartHTML:0\r\nEndHTML:0\r\nStartFragment:{}\r\nEndFragment:{}\r\n{}",
                       start, end, body);
}

TEST(ClipboardFormats, TheHtmlFragmentIsWhereItsHeaderSays) {
    const std::string body = "<html><body><!--StartFragment--><b>Grüße</b><!--EndFragment--></body></html>";
    const auto at = [&](std::string_view marker) {
        const auto header = html_data("0000000000", "0000000000", "").size();
        return std::to_string(header + body.find(marker));
    };
    const auto start = at("<b>");
    const auto end = at("<!--EndFragment");
    const auto pad = [](std::string number) { return std::string(10 - number.size(), '0') + number; };
    EXPECT_EQ(html_fragment_of(html_data(pad(start), pad(end), body)), "<b>Grüße</b>");

    const auto length = std::to_string(html_data("0000000000", "0000000000", body).size() + 1);
    for (const auto& [data, why] :
         {std::pair{html_data("105", "100", std::string(200, 'x')), "start not before end"},
          {html_data("0000000100", pad(length), body), "end past the data"},
          {html_data("+", "0000000200", std::string(200, 'x')), "a lone sign"},
          {html_data("1x", "0000000200", std::string(200, 'x')), "other characters"},
          {std::string("Version:0.9\r\nEndFragment:20\r\n"), "no start"}})
        EXPECT_FALSE(html_fragment_of(data)) << why;

    const auto spaced = html_data(" +105", "110", std::string(200, 'x'));
    EXPECT_EQ(html_fragment_of(spaced), std::string(5, 'x')) << "a blank and a plus before the number";
}

TEST(ClipboardFormats, AFileDropListHoldsEachPathInUtf16) {
    const std::string header("\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0", 20);
    EXPECT_EQ(file_drop_block({}), header + std::string(2, '\0'));
    EXPECT_EQ(file_drop_block({"C:\\a", "ü😀"}), header + std::string("C\0:\0\\\0a\0\0\0", 10) +
                                                     std::string("\xfc\0\x3d\xd8\x00\xde\0\0", 8) +
                                                     std::string(2, '\0'));
}

}  // namespace
}  // namespace bw
