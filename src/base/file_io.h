#pragma once

#include "base/result.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace bw {

using Path = std::filesystem::path;

/// The only ways between paths and UTF-8: `Path(text)` and `path.string()` use the ANSI code page on Windows.
Path to_path(std::string_view text);
std::string to_text(const Path& path);

/// In lower case and without the dot; empty when there is none.
std::string extension_of(const Path& path);

/// False also when the path cannot be inspected.
bool path_exists(const Path& path);

inline constexpr std::uintmax_t no_size_limit = std::numeric_limits<std::uintmax_t>::max();

/// The bytes of a regular file. A file over `size_limit` is an error and is not read: every caller names
/// the most that what it reads can hold, so a huge file costs neither memory nor time.
Result<std::string> read_file(const Path& path, std::uintmax_t size_limit);

/// Like `read_file`, and bytes that are not UTF-8 are an error.
Result<std::string> read_text_file(const Path& path, std::uintmax_t size_limit);

/// The whole lines among the last `size_limit` bytes of a file: all of a smaller one, else from the first
/// line that begins within them.
Result<std::string> read_last_lines(const Path& path, std::uintmax_t size_limit);

/// A plain write with the user's ordinary access rights. Our own data goes through `write_file_atomic`.
Result<> write_file(const Path& path, std::string_view bytes);

/// Creates a folder and its missing parents.
Result<> create_folders(const Path& path);

}  // namespace bw
