#include "application/chat/chat_inputs.h"

#include "base/crypto.h"
#include "base/embedded.h"
#include "base/text.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/documents/bounded_text.h"
#include "infrastructure/documents/office_text.h"
#include "locale/translate.h"
#include "platform/images.h"
#include "platform/pdf_text.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace bw {
namespace {

enum class AttachmentGroup { image, audio, text, pdf, office };
constexpr auto enum_names(Tag<AttachmentGroup>) {
    return std::array{"image", "audio", "text", "pdf", "office"};
}

struct AttachmentKind {
    AttachmentGroup group = AttachmentGroup::text;
    std::string attachment_type;
    std::uint64_t limit_mib = 0;
    std::vector<std::string> suffixes;
};

Fields<AttachmentKind> json_fields(Tag<AttachmentKind>) {
    using K = AttachmentKind;
    return {"AttachmentKind", field("group", &K::group).required(),
            field("attachment_type", &K::attachment_type).required(),
            field("limit_mib", &K::limit_mib).required(), field("suffixes", &K::suffixes).required()};
}

/// In the order in which they are tried.
const std::vector<AttachmentKind>& attachment_kinds() {
    static const auto kinds =
        from_json_text<std::vector<AttachmentKind>>(read_resource("chat/attachment_kinds.json")).value();
    return kinds;
}

const AttachmentKind* kind_of(std::string_view lowered_path) {
    for (const auto& kind : attachment_kinds())
        if (std::ranges::any_of(kind.suffixes,
                                [&](const std::string& suffix) { return lowered_path.ends_with(suffix); }))
            return &kind;
    return nullptr;
}

std::string image_media_type(std::string_view extension) {
    static const std::map<std::string, std::string, std::less<>> types{
        {".png", "image/png"}, {".jpg", "image/jpeg"},  {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
        {".bmp", "image/bmp"}, {".webp", "image/webp"}, {".tif", "image/tiff"},  {".tiff", "image/tiff"}};
    const auto found = types.find(extension);
    return found == types.end() ? "image/png" : found->second;
}

std::string data_url(std::string_view media_type, std::string_view bytes) {
    return fmt::format("data:{};base64,{}", media_type, to_base64(bytes));
}

std::string read_failed(std::string_view reason) {
    return fmt::format("{}: {}", translate("error.file_read_failed"), reason);
}

}  // namespace

Fields<ChatAttachment> json_fields(Tag<ChatAttachment>) {
    using A = ChatAttachment;
    return {"ChatAttachment",
            field("attachment_type", &A::attachment_type),
            field("display_name", &A::display_name),
            field("content_text", &A::content_text),
            field("image_base64", &A::image_base64),
            field("audio_base64", &A::audio_base64),
            field("file_size", &A::file_size)};
}

Fields<ChatClipboardContent> json_fields(Tag<ChatClipboardContent>) {
    using C = ChatClipboardContent;
    return {"ChatClipboardContent", field("content_type", &C::content_type), field("text", &C::text),
            field("image_base64", &C::image_base64), field("file_paths", &C::file_paths)};
}

std::vector<std::string> chat_attachment_extensions() {
    std::vector<std::string> extensions;
    for (const auto& kind : attachment_kinds())
        for (const auto& suffix : kind.suffixes) extensions.push_back(suffix.substr(1));
    return extensions;
}

Result<ChatAttachment> prepare_chat_attachment(const Path& path, PdfText* pdf_text) {
    const auto lowered = to_lower(to_text(path));
    const auto name = path.filename().u8string();
    const std::string file_name(name.begin(), name.end());
    const std::string extension = path.has_extension() ? to_lower(to_text(path.extension())) : std::string();

    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return fail(read_failed(error.message()));

    const auto* const kind = kind_of(lowered);
    if (!kind) return fail(translate("chat.unsupported_file_type"));
    if (size > (kind->limit_mib << 20))
        return fail("{} ({:.1f} MB, max {} MB)", translate("chat.attachment_too_large"),
                    static_cast<double>(size) / 1048576.0, kind->limit_mib);

    ChatAttachment attachment{.attachment_type = kind->attachment_type,
                              .display_name = is_valid_utf8(file_name) ? file_name : "file",
                              .content_text = std::nullopt,
                              .image_base64 = std::nullopt,
                              .audio_base64 = std::nullopt,
                              .file_size = size};
    switch (kind->group) {
        case AttachmentGroup::image: {
            const auto bytes = read_file(path, kind->limit_mib << 20);
            if (!bytes) return fail(read_failed(bytes.error()));
            attachment.image_base64 = data_url(image_media_type(extension), *bytes);
            break;
        }
        case AttachmentGroup::audio: {
            const auto bytes = read_file(path, kind->limit_mib << 20);
            if (!bytes) return fail(read_failed(bytes.error()));
            attachment.audio_base64 = to_base64(*bytes);
            break;
        }
        case AttachmentGroup::text: {
            auto text = read_text_file(path, kind->limit_mib << 20);
            if (!text) return fail(read_failed(text.error()));
            attachment.content_text = *std::move(text);
            break;
        }
        case AttachmentGroup::pdf: {
            const auto bytes = read_file(path, kind->limit_mib << 20);
            if (!bytes) return fail(read_failed(bytes.error()));
            if (!pdf_text) return fail("{}: {}", translate("error.pdf_extraction"), "no PDF reader");
            auto text = pdf_text->extract_text(*bytes, max_document_text);
            if (!text) return fail("{}: {}", translate("error.pdf_extraction"), text.error());
            attachment.content_text = *std::move(text);
            break;
        }
        case AttachmentGroup::office: {
            TRY_ASSIGN(attachment.content_text, extract_office_text(path));
            break;
        }
    }
    return attachment;
}

ChatClipboardContent chat_clipboard_content(ClipboardHandle* clipboard, Images* images) {
    if (!clipboard) return {};
    if (auto text = clipboard->read_text(); !text.empty())
        return {.content_type = "text", .text = std::move(text), .image_base64 = {}, .file_paths = {}};
    if (const auto image = clipboard->read_image(); image && image->is_complete() && images)
        if (const auto png =
                images->encode_png({.width = image->width, .height = image->height, .pixels = image->rgba}))
            return {.content_type = "image",
                    .text = {},
                    .image_base64 = data_url("image/png", *png),
                    .file_paths = {}};
    if (auto files = clipboard->read_files(); !files.empty())
        return {.content_type = "files", .text = {}, .image_base64 = {}, .file_paths = std::move(files)};
    return {};
}

}  // namespace bw
