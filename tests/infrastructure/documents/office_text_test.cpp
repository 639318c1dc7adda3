/*
 * Checks the text that extract_office_text takes from Word, PowerPoint and Excel files, and the
 * errors it gives for files it refuses. Most tests write a small package of XML parts into a
 * temporary folder, so the input and the expected text stand side by side. The two tests of the
 * old binary Excel format rely on tools or samples of the machine and skip themselves when those
 * are absent. Large inputs and inputs made to swell also have time limits, and the swelling ones a
 * memory limit.
 */
#include "infrastructure/documents/office_text.h"

#include "support/checks.h"
#include "support/office_package.h"
#include "support/peak_memory.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace bw {
namespace {

using Parts = OfficeParts;

// Binds the prefix w, which the Word parts use for their elements.
constexpr std::string_view word_ns =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";

// The body goes in as raw XML, so callers must escape special characters themselves.
std::string word_document(std::string_view body) {
    return fmt::format(R"(<?xml version="1.0"?><w:document {}><w:body>{}</w:body></w:document>)", word_ns,
                       body);
}

TEST(OfficeText, WordGivesRunsTabsAndLineBreaks) {
    TempDir folder;
    const auto path = write_office_package(
        folder, "Letter.DOCX",
        {{"word/document.xml",
          word_document(
              R"(<w:p><w:r><w:t>Hello</w:t></w:r><w:r><w:tab/><w:t xml:space="preserve"> world</w:t></w:r></w:p>)"
              R"(<w:p><w:r><w:t>line</w:t><w:br/><w:t>two &amp; more</w:t></w:r></w:p><w:p/>)")}});
    // Runs join without a separator, a break inside a run gives a new line just as a new paragraph
    // does, and the empty last paragraph leaves no line at the end. The capital letters in .DOCX
    // do not matter.
    EXPECT_EQ(*extract_office_text(path), "Hello\t world\nline\ntwo & more");
}

TEST(OfficeText, PowerPointGivesSlidesInNumericOrder) {
    TempDir folder;
    const auto slide = [](std::string_view paragraphs) {
        return fmt::format(R"(<p:sld xmlns:a="a" xmlns:p="p"><p:cSld><p:spTree><p:sp><p:txBody>{})"
                           R"(</p:txBody></p:sp></p:spTree></p:cSld></p:sld>)",
                           paragraphs);
    };
    // The slides are stored as 10, 2, 1. Sorted as text, slide10 would come before slide2, so the
    // number in the name has to decide. The relationships part also has slide1 in its name but
    // must not count as a slide.
    const auto path = write_office_package(
        folder, "deck.pptx",
        {{"ppt/presentation.xml", "<p:presentation xmlns:p='p'/>"},
         {"ppt/slides/slide10.xml", slide("<a:p><a:r><a:t>Ten</a:t></a:r></a:p>")},
         {"ppt/slides/slide2.xml", slide("<a:p><a:r><a:t>Two</a:t></a:r><a:r><a:t>, still</a:t></a:r></a:p>"
                                         "<a:p></a:p><a:p><a:r><a:t>next</a:t></a:r></a:p>")},
         {"ppt/slides/slide1.xml", slide("<a:p><a:r><a:t>One</a:t></a:r></a:p>")},
         {"ppt/slides/_rels/slide1.xml.rels", "<Relationships/>"}});
    // A blank line separates slides, so an empty paragraph inside a slide must not produce one.
    EXPECT_EQ(*extract_office_text(path), "One\n\nTwo, still\nnext\n\nTen");
}

TEST(OfficeText, ExcelGivesEachSheetsRowsOfStoredValues) {
    TempDir folder;
    const auto sheet = [](std::string_view rows) {
        return fmt::format(R"(<worksheet xmlns="x"><sheetData>{}</sheetData></worksheet>)", rows);
    };
    // The sheets are found through the relationships, in both forms of target: relative to the
    // folder xl, and from the package root with a leading slash. The second shared string is split
    // into formatted runs and carries a phonetic hint, of which only "Rich" should remain.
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
    // B3 is absent, so two tabs keep "inline" in the third column, while the absent row 2 gives no
    // line. The formula cell gives its stored value, not its formula.
    for (const auto* name : {"book.xlsx", "macros.xlsm"})
        EXPECT_EQ(*extract_office_text(write_office_package(folder, name, parts)),
                  "Costs\nItem\t12.5\nRich\t\tinline\n\nNotes\nformula\t1")
            << name;
}

TEST(OfficeText, ExcelShowsNumbersAsTheirFormatShowsThem) {
    TempDir folder;
    // Styles: 0 plain, 1 built-in date, 2 a date and time of the workbook's own, 3 a time, 4 a red number
    // whose colour name holds a "d", 5 a format whose quoted text holds a "y".
    const auto styles =
        R"(<numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy\ hh:mm"/><numFmt numFmtId="165" formatCode="[Red]0.00"/>)"
        R"(<numFmt numFmtId="166" formatCode="0&quot; days&quot;"/></numFmts><cellXfs><xf numFmtId="0"/>)"
        R"(<xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="21"/><xf numFmtId="165"/><xf numFmtId="166"/></cellXfs>)";
    // Serial 45352 is 2024-03-01, and the fraction .5729166667 of 24 hours is 13.75, so 13:45. G1
    // has the date style but is typed as text and stays as it is. In the second row, 59 and 61 lie
    // on either side of serial 60, the 29 February 1900 that Excel counts although it never
    // existed. A negative number, a text and a style index past the end of the list keep the
    // stored value.
    const auto rows =
        R"(<row><c r="A1" s="1"><v>45352</v></c><c r="B1" s="2"><v>45352.5729166667</v></c>)"
        R"(<c r="C1" s="3"><v>0.75</v></c><c r="D1" s="4"><v>3.5</v></c><c r="E1" s="5"><v>7</v></c>)"
        R"(<c r="F1"><v>45352</v></c><c r="G1" s="1" t="str"><v>45352</v></c></row>)"
        R"(<row><c r="A2" s="1"><v>59</v></c><c r="B2" s="1"><v>61</v></c><c r="C2" s="1"><v>-1</v></c>)"
        R"(<c r="D2" s="1"><v>n/a</v></c><c r="E2" s="9"><v>45352</v></c></row>)";
    EXPECT_EQ(
        *extract_office_text(write_office_package(folder, "dates.xlsx", one_sheet_workbook(rows, styles))),
        "Data\n2024-03-01\t2024-03-01 13:45:00\t18:00:00\t3.5\t7\t45352\t45352\n"
        "1900-02-28\t1900-03-01\t-1\tn/a\t45352");
    // With the 1904 date system, day 0 is 1 January 1904.
    EXPECT_EQ(*extract_office_text(
                  write_office_package(folder, "mac.xlsx",
                                       one_sheet_workbook(R"(<row><c r="A1" s="1"><v>0</v></c></row>)",
                                                          R"(<cellXfs><xf/><xf numFmtId="15"/></cellXfs>)",
                                                          "", R"(<workbookPr date1904="1"/>)"))),
              "Data\n1904-01-01");
}

TEST(OfficeText, LargeSpreadsheetsAreReadQuickly) {
    TempDir folder;
    std::string rows;
    // Row 1 uses shared string 1, "pear", and serial 45001, which is 2023-03-16. Row 6000 uses
    // string 0 and, as 6000 % 365 is 160, serial 45160, which is 2023-08-22.
    for (int row = 1; row <= 6000; ++row)
        rows += fmt::format(
            R"(<row r="{0}"><c r="A{0}" t="s"><v>{1}</v></c><c r="B{0}"><v>{2}</v></c>)"
            R"(<c r="C{0}" s="1"><v>{3}</v></c><c r="D{0}" t="inlineStr"><is><t>Note {0}</t></is></c></row>)",
            row, row % 2, row * 1.5, 45000 + row % 365);
    const auto path =
        write_office_package(folder, "orders.xlsx",
                             one_sheet_workbook(rows, R"(<cellXfs><xf/><xf numFmtId="14"/></cellXfs>)",
                                                "<si><t>apple</t></si><si><t>pear</t></si>"));
    // The clock starts after the package is written, so only the reading is timed.
    const auto started = std::chrono::steady_clock::now();
    const auto text = extract_office_text(path);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    ASSERT_OK(text);
    // Searching from position 5 passes over the line break after "Data", so the piece holds the
    // sheet name and the first row.
    EXPECT_EQ(text->substr(0, text->find('\n', 5)), "Data\npear\t1.5\t2023-03-16\tNote 1");
    EXPECT_EQ(text->substr(text->rfind('\n')), "\napple\t9000\t2023-08-22\tNote 6000");
}

TEST(OfficeText, LargeOldExcelFilesAreReadQuickly) {
    TempDir folder;
    const auto path = folder / "orders.xls";
    // The spreadsheet writer of scripts/setup makes a real file of the old binary format.
    const auto script = fmt::format(
        R"(perl -MSpreadsheet::WriteExcel -e 'my $b = Spreadsheet::WriteExcel->new("{}"); )"
        R"(my $s = $b->add_worksheet("Orders"); my $d = $b->add_format(num_format => "yyyy-mm-dd"); )"
        R"(for my $r (0..5999) {{ $s->write_string($r, 0, "Item $r"); $s->write_number($r, 1, $r * 1.5); )"
        R"($s->write_number($r, 2, 45000 + $r % 365, $d); $s->write_string($r, 3, "Notes for row $r") }} )"
        R"($b->close' 2>/dev/null)",
        to_text(path));
    // Any failure of the command skips the test, whether Perl itself or its module is not
    // installed.
    if (std::system(script.c_str()) != 0) GTEST_SKIP() << "scripts/setup installs the spreadsheet writer";
    const auto started = std::chrono::steady_clock::now();
    const auto text = extract_office_text(path);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    ASSERT_OK(text);
    // Rows count from 0 here, so the first date is serial 45000, one day earlier than in the test
    // above. The search starts at 7 to pass the line break after "Orders".
    EXPECT_EQ(text->substr(0, text->find('\n', 7)), "Orders\nItem 0\t0\t2023-03-15\tNotes for row 0");
    EXPECT_EQ(text->substr(text->rfind('\n')), "\nItem 5999\t8998.5\t2023-08-21\tNotes for row 5999");
}

TEST(OfficeText, SmallFilesBuiltToSwellAreRefusedQuickly) {
    TempDir folder;
    // One long shared string in every cell; one cell at the far right of every row; a body of a few KB
    // that unpacks to hundreds of times its size.
    std::string repeated;
    // 2,000 rows of 20 cells all point to the same 1 MiB string, which would come to about 40 GB
    // of text if each cell were written out.
    for (int row = 1; row <= 2000; ++row) {
        repeated += "<row>";
        for (int cell = 0; cell < 20; ++cell) repeated += R"(<c t="s"><v>0</v></c>)";
        repeated += "</row>";
    }
    std::string far_right;
    // XFD is column 16,384, the last one Excel has. Filling the empty cells before it in 5,000
    // rows would make about 82 million cells, far over the limit of 2 million.
    for (int row = 1; row <= 5000; ++row)
        far_right += fmt::format(R"(<row><c r="XFD{}"><v>1</v></c></row>)", row);
    const auto long_string = fmt::format("<si><t>{}</t></si>", std::string(1u << 20, 'x'));
    const std::pair<Path, const char*> cases[] = {
        {write_office_package(folder, "shared.xlsx", one_sheet_workbook(repeated, "", long_string)),
         "The document holds more than 8 MiB of text"},
        {write_office_package(folder, "far.xlsx", one_sheet_workbook(far_right)),
         "The spreadsheet holds more than 2 million cells"},
        {write_office_package(folder, "swell.docx",
                              {{"word/document.xml", word_document(std::string(8u << 20, ' '))}}),
         "Office file is built to swell: word/document.xml unpacks to more than 200 times its size"},
    };
    for (const auto& [path, error] : cases) {
        // Confirms that each input really is small, since the point is a small file with a large
        // result.
        EXPECT_LT(std::filesystem::file_size(path), 64u << 10) << to_text(path);
        // A peak does not fall again, so the reading before the call is subtracted to leave what
        // this extraction added.
        const auto memory_before = peak_memory();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(error_of(extract_office_text(path)), error) << to_text(path);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << to_text(path);
        // The refusal has to come while the text is still growing: building it in full first would
        // go past this limit.
        EXPECT_LT(peak_memory() - memory_before, 100u << 20) << to_text(path);
    }
}

TEST(OfficeText, OldExcelFilesAreRead) {
    const Path sample = "/usr/share/doc/libspreadsheet-parseexcel-perl/examples/sample/Excel/Test97.xls";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "scripts/setup installs the sample spreadsheets";
    TempDir folder;
    // The copy has its extension in capitals, so the old format is also recognised without regard
    // to case.
    const auto copy = folder / "Sample.XLS";
    std::filesystem::copy_file(sample, copy);
    const auto text = extract_office_text(copy);
    ASSERT_OK(text);
    EXPECT_THAT(*text, testing::StartsWith("Sheet1-ASC\nASC\tThis Data is 'ASC Only'\nDate\t1964-03-23\n"
                                           "INTEGER\t12345\nFloat\t1.29\n"));
    // The large integer must appear with all its digits and not in exponent form.
    EXPECT_THAT(*text, testing::EndsWith("\nBIG INTEGER\t123456789012\n\nSheet2\nThis is Sheet2"));
}

TEST(OfficeText, RefusesWhatIsNoUsableDocumentQuickly) {
    TempDir folder;
    // This clock also covers writing and packing 101 MiB of zeros, hence the wider limit of ten
    // seconds.
    const auto started = std::chrono::steady_clock::now();
    const std::string zeros(101u << 20, '\0');
    const auto bomb = write_office_package(folder, "bomb.docx", {{"word/document.xml", zeros}});
    // Makes sure the zeros were really compressed, or the ratio check would not be what refuses
    // the file.
    EXPECT_LT(std::filesystem::file_size(bomb), 1u << 20);

    const auto valid =
        write_office_package(folder, "valid.docx", {{"word/document.xml", word_document("<w:p/>")}});
    // A ZIP file keeps its directory at the end, so cutting off the second half removes it.
    auto truncated = read_file(valid, no_size_limit).value();
    truncated.resize(truncated.size() / 2);

    // The cases run from damaged containers to sound ones with the wrong content. The extension
    // decides which part is required, so a package of Word content named .pptx is reported as
    // lacking its presentation. noise.xlsx starts with the ZIP signature, which must not be
    // enough.
    const std::pair<Path, const char*> cases[] = {
        {bomb, "Office file is built to swell: word/document.xml unpacks to more than 200 times its size"},
        {folder.write("cut.docx", truncated), "Not a readable Office file"},
        {folder.write("noise.xlsx", "PK\x03\x04 not really"), "Not a readable Office file"},
        {folder.write("noise.xls", std::string(4096, 'x')), "Not a readable Excel file"},
        {write_office_package(folder, "empty.docx", {{"other.xml", "<a/>"}}),
         "Broken Office file: word/document.xml is missing"},
        {write_office_package(folder, "bad.docx", {{"word/document.xml", "<w:document><w:body>"}}),
         "Broken Office file: word/"},
        {write_office_package(folder, "words.pptx", {{"word/document.xml", "<a/>"}}),
         "Broken Office file: ppt/presentation.xml"},
        {folder.write("notes.txt", "text"), "Unsupported office format: txt"},
    };
    // Only the start is compared, because some messages go on with details from the parser.
    for (const auto& [path, error] : cases)
        EXPECT_THAT(error_of(extract_office_text(path)), testing::StartsWith(error)) << to_text(path);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST(OfficeText, DeclaredEntitiesAndDeepNestingAreHarmless) {
    TempDir folder;
    const auto secret = folder.write("secret.txt", "do not read");
    // The entity refers to a file that really exists, so its content would show up if the parser
    // followed the reference.
    const auto with_entity = fmt::format(
        R"(<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY leak SYSTEM "file://{}">]>)"
        R"(<w:document {}><w:body><w:p><w:r><w:t>a&leak;b</w:t></w:r></w:p></w:body></w:document>)",
        to_text(secret), word_ns);
    const auto text = extract_office_text(
        write_office_package(folder, "entity.docx", {{"word/document.xml", with_entity}}));
    ASSERT_OK(text);
    // Leaves open what stands in place of the entity, as long as it is not the content of the
    // file.
    EXPECT_THAT(*text, testing::Not(testing::HasSubstr("do not read")));

    std::string deep;
    // A reader that called itself for each level could run out of stack at 200,000 levels. The
    // text at the bottom still has to come out.
    for (int level = 0; level < 200'000; ++level) deep += "<w:r>";
    deep += "<w:t>deep</w:t>";
    for (int level = 0; level < 200'000; ++level) deep += "</w:r>";
    EXPECT_EQ(*extract_office_text(
                  write_office_package(folder, "deep.docx", {{"word/document.xml", word_document(deep)}})),
              "deep");
}

}  // namespace
}  // namespace bw
