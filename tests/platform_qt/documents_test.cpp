/*
 * Checks text extraction from PDFs and the handling of pictures, both as implemented on Qt. The
 * PDFs are built in memory by a small writer, so each test decides what the pages say and can also
 * damage the bytes. Besides the normal results, the tests cover limits: a bound on the extracted
 * text, cut or foreign input, several threads on one reader, and picture sizes that do not match
 * their pixels.
 */
#include "platform/images.h"
#include "platform/pdf_text.h"
#include "support/checks.h"

#include <fmt/format.h>

#include <thread>
#include <vector>

namespace bw {
namespace {

/// A PDF with one line of text on each page, written as a PDF writer would, cross-reference table included.
std::string pdf_with_pages(const std::vector<std::string>& lines) {
    // Object n stands at index n - 1. The second one, the page tree, stays empty until all the
    // pages are known.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    // Each page takes two objects, itself and its content, starting at 3. With two pages, the
    // pages are 3 and 5, their contents 4 and 6, and the font is 7.
    const auto font = 3 + 2 * lines.size();
    for (std::size_t page = 0; page < lines.size(); ++page) {
        const auto page_object = 3 + 2 * page;
        kids += fmt::format("{} 0 R ", page_object);
        // The line goes in unescaped, so it must hold no backslash and no unpaired parenthesis.
        const auto content = fmt::format("BT /F1 24 Tf 20 60 Td ({}) Tj ET", lines[page]);
        objects.push_back(
            fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 144] /Contents {} 0 R "
                        "/Resources << /Font << /F1 {} 0 R >> >> >>",
                        page_object + 1, font));
        // The length covers the content alone, without the line break before "endstream".
        objects.push_back(fmt::format("<< /Length {} >>\nstream\n{}\nendstream", content.size(), content));
    }
    objects[1] = fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, lines.size());
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");

    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t index = 0; index < objects.size(); ++index) {
        // Taken before the object is appended, so it is the position of the object's first byte,
        // as the table needs it.
        offsets.push_back(pdf.size());
        pdf += fmt::format("{} 0 obj\n{}\nendobj\n", index + 1, objects[index]);
    }
    const auto xref = pdf.size();
    // The count is one higher than the number of objects, because entry 0 is the head of the list
    // of free ones.
    pdf += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
    // Every entry must be exactly 20 bytes long, which is why a space stands before the line
    // break.
    for (const auto offset : offsets) pdf += fmt::format("{:010} 00000 n \n", offset);
    pdf +=
        fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects.size() + 1, xref);
    return pdf;
}

TEST(PdfText, GivesThePagesTextInOrder) {
    const auto reader = qt::make_pdf_text();
    const auto text = reader->extract_text(pdf_with_pages({"Hello PDF", "Second page"}), 1u << 20);
    ASSERT_OK(text);
    // The pages are separated by an empty line. The pattern allows further white space that the
    // extraction may leave at the end of a page.
    EXPECT_THAT(*text, testing::MatchesRegex("Hello PDF\\s*\n\nSecond page\\s*"));
}

TEST(PdfText, StopsAtItsBound) {
    const auto reader = qt::make_pdf_text();
    // The 1,800 letters fit into 4,000 but not into 1,000.
    const auto pdf = pdf_with_pages({std::string(600, 'a'), std::string(600, 'b'), std::string(600, 'c')});
    EXPECT_OK(reader->extract_text(pdf, 4000));
    EXPECT_THAT(error_of(reader->extract_text(pdf, 1000)), testing::StartsWith("The PDF holds more than"));
}

TEST(PdfText, RefusesWhatIsNoPdf) {
    const auto reader = qt::make_pdf_text();
    auto cut = pdf_with_pages({"Hello"});
    // Keeps the header and the beginning of the first object, but no cross-reference table.
    cut.resize(40);
    for (const auto& bytes : {std::string(), std::string("just text"), cut})
        EXPECT_FALSE(reader->extract_text(bytes, 1u << 20)) << bytes;
}

TEST(PdfText, ServesSeveralThreadsAtOnce) {
    const auto reader = qt::make_pdf_text();
    const auto pdf = pdf_with_pages({"Shared"});
    std::vector<std::jthread> readers;
    std::atomic<int> read = 0;
    for (int thread = 0; thread < 4; ++thread)
        readers.emplace_back([&] {
            for (int round = 0; round < 5; ++round)
                if (const auto text = reader->extract_text(pdf, 1u << 20);
                    text && text->starts_with("Shared"))
                    ++read;
        });
    // Destroying a jthread joins it, so all 4 times 5 rounds are finished before the count is
    // read.
    readers.clear();
    EXPECT_EQ(read, 20);
}

TEST(Images, EncodesDecodesAndFitsWithinABox) {
    const auto images = qt::make_images();
    RgbaImage red{.width = 1600, .height = 400, .pixels = {}};
    // The length is given because the pixel contains zero bytes, at which a plain literal would
    // end.
    for (std::uint32_t pixel = 0; pixel < red.width * red.height; ++pixel)
        red.pixels += std::string("\xFF\0\0\xFF", 4);

    const auto png = images->encode_png(red);
    ASSERT_OK(png);
    EXPECT_TRUE(png->starts_with("\x89PNG"));
    const auto decoded = images->decode(*png);
    ASSERT_OK(decoded);
    EXPECT_EQ(decoded->pixels, red.pixels);

    const auto thumbnail = images->fit_within(red, 800, 400);
    // The width decides: 1600 to 800 is a half, and half of 400 is 200. The ratio of the sides is
    // kept.
    EXPECT_EQ(thumbnail.width, 800u);
    EXPECT_EQ(thumbnail.height, 200u);
    EXPECT_EQ(thumbnail.pixels.substr(0, 4), std::string("\xFF\0\0\xFF", 4));
    EXPECT_EQ(images->fit_within(thumbnail, 800, 400).width, 800u) << "a picture that fits stays";

    EXPECT_FALSE(images->decode("not an image"));
    // 10 by 10 pixels need 400 bytes, one more than there are.
    EXPECT_FALSE(images->encode_png({.width = 10, .height = 10, .pixels = std::string(399, '\0')}));
    // These sides need 2^34 bytes, which is 0 in 32 bits. A size computed that way would seem to
    // match the empty pixels.
    EXPECT_FALSE(images->encode_png({.width = 0x40000000, .height = 4, .pixels = {}}));
}

}  // namespace
}  // namespace bw
