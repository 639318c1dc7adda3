#pragma once

#include "base/file_io.h"

#include <string_view>

namespace bw {

/// The file operations that the standard library lacks.
class Files {
public:
    virtual ~Files() = default;

    /// Creates or empties a file that only the current user may read, and has `bytes` on the disk before
    /// it returns. A file system that cannot restrict access is logged and is no error.
    virtual Result<> write_private(const Path& path, std::string_view bytes) = 0;
};

/// Replaces a file so that a crash or a full disk leaves the old content or the new, never a part.
/// Two writes of one path must not overlap.
Result<> write_file_atomic(Files& files, const Path& path, std::string_view bytes);

}  // namespace bw
