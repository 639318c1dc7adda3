#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The byte layouts of the Windows clipboard's rich-text and file formats, kept apart from the calls that
/// move them, so that they can be checked on every system.
namespace bw {

/// The fragment that the "HTML Format" data marks with its StartFragment and EndFragment offsets, which
/// count bytes from the start of the data, header included. Nothing when the header is unusable.
std::optional<std::string> html_fragment_of(std::string_view data);

/// A file drop list: a 20-byte header that says the names follow at once, in UTF-16, then each path in
/// UTF-16LE with its terminating NUL, then one more NUL.
std::string file_drop_block(const std::vector<std::string>& paths);

}  // namespace bw
