#pragma once

#include "platform/clipboard.h"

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

/// The "HTML Format" data that carries `fragment`: a header with the byte offsets of the document and of
/// the fragment, then a document around it.
std::string html_format_of(std::string_view fragment);

/// A device-independent bitmap, as the clipboard's bitmap formats hold it: a header, colour masks or a
/// palette, then the rows. Reads uncompressed pictures of 24 and 32 bits a pixel, with or without masks;
/// nothing for any other layout, or when the rows are not all there.
std::optional<ClipboardImage> image_of_bitmap(std::string_view bitmap);

/// The bitmap of a picture with 32 bits a pixel, its alpha unmultiplied and rows from the bottom, which is
/// what programs that read transparency expect. The picture must be complete.
std::string bitmap_of(const ClipboardImage& image);

/// A file drop list: a 20-byte header that says the names follow at once, in UTF-16, then each path in
/// UTF-16LE with its terminating NUL, then one more NUL.
std::string file_drop_block(const std::vector<std::string>& paths);

}  // namespace bw
