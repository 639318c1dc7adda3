#include "infrastructure/documents/office_text.h"

#include "support/checks.h"
#include "support/temp_dir.h"

#include <zip.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace bw {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view word_ns =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";

/// An Office package as Office writes it: a ZIP of XML parts, compressed.
Path write_package(const TempDir& folder, std::string_view name, const Parts& parts) {
    const auto path = folder / name;
    int error = 0;
    zip_t* archive = zip_open(to_text(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [part, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(archive, part.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

std::string word_document(std::string_view body) {
    return fmt::format(R"(<?xml version="1.0"?><w:document {}><w:body>{}</w:body></w:document>)", word_ns,
                       body);
}

TEST(OfficeText, WordGivesRunsTabsAndLineBreaks) {
    TempDir folder;
    const auto path = write_package(
        folder, "Letter.DOCX",
        {{"word/document.xml",
          word_document(
              R"(<w:p><w:r><w:t>Hello</w:t></w:r><w:r><w:tab/><w:t xml:space="preserve"> world</w:t></w:r></w:p>)"
              R"(<w:p><w:r><w:t>line</w:t><w:br/><w:t>two &amp; more</w:t></w:r></w:p><w:p/>)")}});
    EXPECT_EQ(*extract_office_text(path), "Hello\t world\nline\ntwo & more");
}

TEST(OfficeText, PowerPointGivesSlidesInNumericOrder) {
    TempDir folder;
    const auto slide = [](std::string_view paragraphs) {
        return fmt::format(R"(<p:sld xmlns:a="a" xmlns:p="p"><p:cSld><p:spTree><p:sp><p:txBody>{})"
                           R"(</p:txBody></p:sp></p:spTree></p:cSld></p:sld>)",
                           paragraphs);
    };
    const auto path = write_package(
        folder, "deck.pptx",
        {{"ppt/presentation.xml", "<p:presentation xmlns:p='p'/>"},
         {"ppt/slides/slide10.xml", slide("<a:p><a:r><a:t>Ten</a:t></a:r></a:p>")},
         {"ppt/slides/slide2.xml", slide("<a:p><a:r><a:t>Two</a:t></a:r><a:r><a:t>, still</a:t></a:r></a:p>"
                                         "<a:p></a:p><a:p><a:r><a:t>next</a:t></a:r></a:p>")},
         {"ppt/slides/slide1.xml", slide("<a:p><a:r><a:t>One</a:t></a:r></a:p>")},
         {"ppt/slides/_rels/slide1.xml.rels", "<Relationships/>"}});
    EXPECT_EQ(*extract_office_text(path), "One\n\nTwo, still\nnext\n\nTen");
}

TEST(OfficeText, ExcelGivesEachSheetsRowsOfStoredValues) {
    TempDir folder;
    const auto sheet = [](std::string_view rows) {
        return fmt::format(R"(<worksheet xmlns="x"><sheetData>{}</sheetData></worksheet>)", rows);
    };
    const Parts parts = {
        {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="Costs" sheetId="1" r:id="rId1"/>)"
                            R"(<sheet name="Notes" sheetId="2" r:id="rId2"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId2" Target="/xl/worksheets/other.xml"/></Relationships>)"},
        {"xl/sharedStrings.xml", R"(<sst><si><t>Item</t></si><si><r><t>Ri</t></r><r><t>ch</t></r>)"
                                 R"(<rPh><t>hint</t></rPh></si></sst>)"},
        {"xl/worksheets/sheet1.xml",
         sheet(
             R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>12.5</v></c></row>)"
             R"(<row r="3"><c r="A3" t="s"><v>1</v></c><c r="C3" t="inlineStr"><is><t>inline</t></is></c></row>)")},
        {"xl/worksheets/other.xml",
         sheet(R"(<row><c t="str"><f>A1</f><v>formula</v></c><c t="b"><v>1</v></c></row>)")},
    };
    for (const auto* name : {"book.xlsx", "macros.xlsm"})
        EXPECT_EQ(*extract_office_text(write_package(folder, name, parts)),
                  "Costs\nItem\t12.5\nRich\t\tinline\n\nNotes\nformula\t1")
            << name;
}

TEST(OfficeText, OldExcelFilesAreRead) {
    const Path sample = "/usr/share/doc/libspreadsheet-parseexcel-perl/examples/sample/Excel/Test97.xls";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "scripts/setup installs the sample spreadsheets";
    TempDir folder;
    const auto copy = folder / "Sample.XLS";
    std::filesystem::copy_file(sample, copy);
    const auto text = extract_office_text(copy);
    ASSERT_OK(text);
    EXPECT_THAT(*text, testing::StartsWith("Sheet1-ASC\nASC\tThis Data is 'ASC Only'\nDate\t1964-03-23\n"
                                           "INTEGER\t12345\nFloat\t1.29\n"));
    EXPECT_THAT(*text, testing::EndsWith("\nBIG INTEGER\t123456789012\n\nSheet2\nThis is Sheet2"));
}

TEST(OfficeText, RefusesWhatIsNoUsableDocumentQuickly) {
    TempDir folder;
    const auto started = std::chrono::steady_clock::now();
    const std::string zeros(101u << 20, '\0');
    const auto bomb = write_package(folder, "bomb.docx", {{"word/document.xml", zeros}});
    EXPECT_LT(std::filesystem::file_size(bomb), 1u << 20);

    const auto valid = write_package(folder, "valid.docx", {{"word/document.xml", word_document("<w:p/>")}});
    auto truncated = read_file(valid).value();
    truncated.resize(truncated.size() / 2);

    const std::pair<Path, const char*> cases[] = {
        {bomb, "Office file unpacks to more than 100 MiB"},
        {folder.write("cut.docx", truncated), "Not a readable Office file"},
        {folder.write("noise.xlsx", "PK\x03\x04 not really"), "Not a readable Office file"},
        {folder.write("noise.xls", std::string(4096, 'x')), "Not a readable Excel file"},
        {write_package(folder, "empty.docx", {{"other.xml", "<a/>"}}),
         "Broken Office file: word/document.xml is missing"},
        {write_package(folder, "bad.docx", {{"word/document.xml", "<w:document><w:body>"}}),
         "Broken Office file: word/"},
        {write_package(folder, "words.pptx", {{"word/document.xml", "<a/>"}}),
         "Broken Office file: ppt/presentation.xml"},
        {folder.write("notes.txt", "text"), "Unsupported office format: txt"},
    };
    for (const auto& [path, error] : cases)
        EXPECT_THAT(error_of(extract_office_text(path)), testing::StartsWith(error)) << to_text(path);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST(OfficeText, DeclaredEntitiesAndDeepNestingAreHarmless) {
    TempDir folder;
    const auto secret = folder.write("secret.txt", "do not read");
    const auto with_entity = fmt::format(
        R"(<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY leak SYSTEM "file://{}">]>)"
        R"(<w:document {}><w:body><w:p><w:r><w:t>a&leak;b</w:t></w:r></w:p></w:body></w:document>)",
        to_text(secret), word_ns);
    const auto text =
        extract_office_text(write_package(folder, "entity.docx", {{"word/document.xml", with_entity}}));
    ASSERT_OK(text);
    EXPECT_THAT(*text, testing::Not(testing::HasSubstr("do not read")));

    std::string deep;
    for (int level = 0; level < 200'000; ++level) deep += "<w:r>";
    deep += "<w:t>deep</w:t>";
    for (int level = 0; level < 200'000; ++level) deep += "</w:r>";
    EXPECT_EQ(*extract_office_text(
                  write_package(folder, "deep.docx", {{"word/document.xml", word_document(deep)}})),
              "deep");
}

}  // namespace
}  // namespace bw
