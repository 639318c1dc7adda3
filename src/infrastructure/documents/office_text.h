#pragma once

#include "base/file_io.h"

#include <cstdint>
#include <string>

namespace bw {

/// Documents that inflate beyond this are refused, so that a small archive cannot fill the memory. A part
/// that unpacks to far more than such XML packs from is refused too, and so is a document whose text
/// passes the bounds of bounded_text.h.
inline constexpr std::uint64_t max_inflated_document = 100ull << 20;

/// The text of a Word (.docx), PowerPoint (.pptx) or spreadsheet (.xlsx, .xlsm, .xls) file, chosen by the
/// extension. Nothing is unpacked to disk, and entities that the XML declares are never resolved.
/// A spreadsheet gives each sheet's name, then a line of tab-separated values per row; a number that its
/// cell's format shows as a date or a time is given as "2024-03-01", "13:45:00" or "2024-03-01 13:45:00".
Result<std::string> extract_office_text(const Path& path);

}  // namespace bw
