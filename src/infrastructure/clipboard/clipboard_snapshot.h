#pragma once

#include "base/file_io.h"
#include "base/record.h"
#include "platform/clipboard.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class ClipboardHandle;

/// What the clipboard holds, as the front end shows it.
struct ClipboardSnapshot {
    /// "text", "image", "audio", "files" or "empty".
    std::string content_type = "empty";
    /// The first 400 characters of a text; a picture's thumbnail as a data URL; an audio file's name;
    /// the names of copied files.
    std::optional<std::string> preview;
    /// A text's length in UTF-8 bytes.
    std::optional<std::uint64_t> char_count;
    /// The first 50,000 characters of a text longer than its preview.
    std::optional<std::string> full_text;

    friend bool operator==(const ClipboardSnapshot&, const ClipboardSnapshot&) = default;
};

Fields<ClipboardSnapshot> json_fields(Tag<ClipboardSnapshot>);

/// The readers of other services that a snapshot uses where the clipboard holds a picture or a document.
/// An empty one skips its step.
struct SnapshotReaders {
    /// PNG bytes of the picture scaled to fit within `width` x `height`.
    std::function<std::optional<std::string>(const ClipboardImage& image, std::uint32_t width,
                                             std::uint32_t height)>
        thumbnail_png;
    /// A picture file's bytes, whatever its format.
    std::function<std::optional<ClipboardImage>(std::string_view bytes)> decode_image;
    std::function<std::optional<std::string>(std::string_view pdf_bytes)> pdf_text;
    std::function<std::optional<std::string>(const Path& document)> office_text;
};

namespace clipboard_files {
extern const std::vector<std::string_view> audio;
extern const std::vector<std::string_view> text;
extern const std::vector<std::string_view> image;
extern const std::vector<std::string_view> office;
}  // namespace clipboard_files

/// The first copied file whose name ends in one of `extensions`, in any case.
std::optional<std::string> first_clipboard_file_with_extension(
    ClipboardHandle& clipboard, const std::vector<std::string_view>& extensions);

/// Describes the clipboard. A clipboard that holds nothing at all gets the placeholder text, unless the
/// user cleared it fully.
ClipboardSnapshot build_clipboard_snapshot(ClipboardHandle& clipboard, const SnapshotReaders& readers);

/// A text snapshot, with its preview and full text cut to their lengths.
ClipboardSnapshot text_snapshot(std::string_view text);

}  // namespace bw
