#pragma once

#include "base/result.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct ZipEntry {
    std::string name;  ///< as stored, which may hold folders
    std::string bytes;
};

/// The entries of a ZIP archive held in memory whose stored name `wanted` accepts, decompressed and
/// checked against their checksums, in archive order.
Result<std::vector<ZipEntry>> read_zip_entries(std::string_view archive,
                                               const std::function<bool(std::string_view)>& wanted);

}  // namespace bw
