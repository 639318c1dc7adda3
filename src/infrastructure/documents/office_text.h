#pragma once

#include "base/file_io.h"

#include <cstdint>
#include <string>

namespace bw {

/// Documents that inflate beyond this are refused, so that a small archive cannot fill the memory.
inline constexpr std::uint64_t max_inflated_document = 100ull << 20;

/// The text of a Word (.docx), PowerPoint (.pptx) or spreadsheet (.xlsx, .xlsm, .xls) file, chosen by the
/// extension. Nothing is unpacked to disk, and entities that the XML declares are never resolved.
/// A spreadsheet gives each sheet's name, then a line of tab-separated values per row.
Result<std::string> extract_office_text(const Path& path);

}  // namespace bw
