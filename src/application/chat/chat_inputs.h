#pragma once

#include "base/enum_names.h"
#include "base/file_io.h"
#include "base/record.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class ClipboardHandle;
class Images;
class PdfText;

/// A file made ready to travel with a chat message.
struct ChatAttachment {
    std::string attachment_type;  ///< "image", "audio" or "text"
    std::string display_name;
    std::optional<std::string> content_text;
    std::optional<std::string> image_base64;  ///< a data URL
    std::optional<std::string> audio_base64;  ///< plain Base64
    std::uint64_t file_size = 0;
};

Fields<ChatAttachment> json_fields(Tag<ChatAttachment>);

struct ChatClipboardContent {
    std::string content_type = "empty";  ///< "text", "image", "files" or "empty"
    std::optional<std::string> text;
    std::optional<std::string> image_base64;
    std::optional<std::vector<std::string>> file_paths;
};

Fields<ChatClipboardContent> json_fields(Tag<ChatClipboardContent>);

/// Every file suffix that a chat accepts, without its dot, for the file dialog's filter.
std::vector<std::string> chat_attachment_extensions();

/// Reads a file by its kind: an image or audio as Base64, a text, PDF or office document as its text.
/// A file over its kind's limit is refused before it is read.
Result<ChatAttachment> prepare_chat_attachment(const Path& path, PdfText* pdf_text);

/// The clipboard's text, else its picture as a PNG data URL, else its copied files.
ChatClipboardContent chat_clipboard_content(ClipboardHandle* clipboard, Images* images);

}  // namespace bw
