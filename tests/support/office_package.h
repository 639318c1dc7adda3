#pragma once

#include "support/temp_dir.h"

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

/// The parts of an Office package: each name in the archive, and its bytes.
using OfficeParts = std::vector<std::pair<std::string, std::string>>;

/// An Office package as Office writes it: a ZIP of XML parts, compressed.
inline Path write_office_package(const TempDir& folder, std::string_view name, const OfficeParts& parts) {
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

/// A one-sheet workbook with its styles, as a spreadsheet program writes it.
inline OfficeParts one_sheet_workbook(std::string_view rows, std::string_view styles = "",
                                      std::string_view shared = "", std::string_view properties = "") {
    return {
        {"xl/workbook.xml", fmt::format(R"(<workbook xmlns:r="r">{}<sheets>)"
                                        R"(<sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)",
                                        properties)},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/styles.xml", fmt::format("<styleSheet>{}</styleSheet>", styles)},
        {"xl/sharedStrings.xml", fmt::format("<sst>{}</sst>", shared)},
        {"xl/worksheets/sheet1.xml",
         fmt::format(R"(<worksheet xmlns="x"><sheetData>{}</sheetData></worksheet>)", rows)}};
}

}  // namespace bw
