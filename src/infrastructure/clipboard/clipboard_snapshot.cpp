/*
 * Reduces whatever the clipboard holds to one snapshot with a type, a short preview and sometimes
 * a longer text. build_clipboard_snapshot tries the kinds in a fixed order, and a kind that is
 * missing, too large or unreadable falls through to the next. Copied files are found by their
 * extension, read within a size limit and turned into text or a thumbnail by the readers passed
 * in. Building is not a pure read: an empty clipboard that was not cleared on purpose gets the
 * placeholder written to it.
 */
#include "infrastructure/clipboard/clipboard_snapshot.h"

#include "base/crypto.h"
#include "base/text.h"
#include "infrastructure/clipboard/clipboard_handle.h"

#include <filesystem>

namespace bw {
namespace {

constexpr std::size_t preview_chars = 400;
constexpr std::size_t full_text_chars = 50'000;
// The box handed to the thumbnail reader for pictures from the clipboard and from files alike.
constexpr std::uint32_t thumbnail_width = 800;
constexpr std::uint32_t thumbnail_height = 400;
// A file of exactly the limit is still read. A larger one is not an error: the build goes on to
// the later kinds and may end with just its name.
constexpr std::uintmax_t text_file_limit = 5U << 20;
constexpr std::uintmax_t image_file_limit = 50U << 20;
constexpr std::uintmax_t pdf_file_limit = 20U << 20;
constexpr std::uintmax_t office_file_limit = 50U << 20;

std::optional<std::uintmax_t> file_size(const std::string& path) {
    // The overload with an error code does not throw, so a file deleted since it was copied simply
    // has no size.
    std::error_code error;
    const auto size = std::filesystem::file_size(to_path(path), error);
    if (error) return std::nullopt;
    return size;
}

/// The first copied file of a kind that is no larger than `limit`, read whole.
std::optional<std::string> read_first(ClipboardHandle& clipboard,
                                      const std::vector<std::string_view>& extensions, std::uintmax_t limit) {
    // Only the first match is tried: if it is too large, a smaller second file of the same kind is
    // not looked at.
    const auto path = first_clipboard_file_with_extension(clipboard, extensions);
    if (!path) return std::nullopt;
    const auto size = file_size(*path);
    if (!size || *size > limit) return std::nullopt;
    auto bytes = read_file(to_path(*path), limit);
    if (!bytes) return std::nullopt;
    return *std::move(bytes);
}

// Nothing when the picture is incomplete, no thumbnail reader is set or the reader fails, so that
// the caller can try the next kind.
std::optional<ClipboardSnapshot> image_snapshot(const ClipboardImage& image, const SnapshotReaders& readers) {
    if (!image.is_complete() || !readers.thumbnail_png) return std::nullopt;
    const auto png = readers.thumbnail_png(image, thumbnail_width, thumbnail_height);
    if (!png) return std::nullopt;
    return ClipboardSnapshot{.content_type = "image",
                             .preview = "data:image/png;base64," + to_base64(*png),
                             .char_count = std::nullopt,
                             .full_text = std::nullopt};
}

// For text taken out of documents. The count is that of the trimmed text, and a document with
// nothing but white space, such as a scan without text, gives nothing.
std::optional<ClipboardSnapshot> trimmed_text_snapshot(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto trimmed = trim(*text);
    if (trimmed.empty()) return std::nullopt;
    return text_snapshot(trimmed);
}

}  // namespace

Fields<ClipboardSnapshot> json_fields(Tag<ClipboardSnapshot>) {
    using S = ClipboardSnapshot;
    return {"ClipboardSnapshot", field("content_type", &S::content_type),
            field("preview", &S::preview).omit_empty(), field("char_count", &S::char_count).omit_empty(),
            field("full_text", &S::full_text).omit_empty()};
}

namespace clipboard_files {
// Entries in these lists must be lower case and begin with the dot: the path is lowered before it
// is compared, so ".MP3" here would match nothing.
const std::vector<std::string_view> audio{".mp3", ".wav", ".ogg",  ".flac", ".m4a",
                                          ".wma", ".aac", ".opus", ".webm"};
const std::vector<std::string_view> text{
    ".txt",  ".md",    ".csv",  ".tsv",   ".log",  ".ini",  ".cfg", ".conf", ".json", ".xml",
    ".yaml", ".yml",   ".toml", ".html",  ".htm",  ".css",  ".svg", ".py",   ".js",   ".ts",
    ".jsx",  ".tsx",   ".rs",   ".go",    ".java", ".c",    ".cpp", ".h",    ".cs",   ".rb",
    ".php",  ".swift", ".kt",   ".scala", ".sh",   ".bash", ".ps1", ".bat",  ".cmd",  ".sql",
    ".r",    ".lua",   ".dart", ".zig",   ".nim",  ".ex",   ".exs", ".erl",  ".hs"};
const std::vector<std::string_view> image{".png", ".jpg", ".jpeg", ".gif", ".bmp", ".webp", ".tiff", ".tif"};
const std::vector<std::string_view> office{".docx", ".xlsx", ".xls", ".xlsm", ".pptx"};
}  // namespace clipboard_files

// The order of the copied files decides, not that of the extensions: for "b.md" and "a.txt" the
// answer is "b.md", even though ".txt" stands first in its list.
std::optional<std::string> first_clipboard_file_with_extension(
    ClipboardHandle& clipboard, const std::vector<std::string_view>& extensions) {
    for (const auto& path : clipboard.read_files()) {
        // Lowered for the comparison alone; the path is returned as written, because it is opened
        // later and case can matter there.
        const auto lower = to_ascii_lower(path);
        for (const auto extension : extensions)
            if (lower.ends_with(extension)) return path;
    }
    return std::nullopt;
}

// The count is in bytes, so "é" in UTF-8 counts as 2. 300 letters give no full_text, as the
// preview holds them all; 1,000 give a preview of 400 and a full_text of 1,000; 60,000 give a
// full_text of 50,000 and still a count of 60,000.
ClipboardSnapshot text_snapshot(std::string_view text) {
    return {.content_type = "text",
            .preview = std::string(first_chars(text, preview_chars)),
            .char_count = text.size(),
            .full_text = text.size() > preview_chars
                             ? std::optional(std::string(first_chars(text, full_text_chars)))
                             : std::nullopt};
}

ClipboardSnapshot build_clipboard_snapshot(ClipboardHandle& clipboard, const SnapshotReaders& readers) {
    // Comes before the text, since names placed beside copied files would otherwise make an audio
    // file look like a text.
    if (const auto audio = first_clipboard_file_with_extension(clipboard, clipboard_files::audio)) {
        const auto name = to_text(to_path(*audio).filename());
        return {.content_type = "audio",
                .preview = name.empty() ? std::nullopt : std::optional(name),
                .char_count = std::nullopt,
                .full_text = std::nullopt};
    }
    if (const auto text = clipboard.read_text(); !text.empty()) return text_snapshot(text);
    // The extension proves nothing about the content: binary data named ".txt" fails the UTF-8
    // check and falls through, as does a blank file.
    if (auto content = read_first(clipboard, clipboard_files::text, text_file_limit);
        content && is_valid_utf8(*content) && !is_blank(*content))
        return text_snapshot(*content);
    if (const auto image = clipboard.read_image())
        if (auto snapshot = image_snapshot(*image, readers)) return *std::move(snapshot);
    // A picture file of any size would be read whole and decoded; beyond this it is not worth a preview.
    if (readers.decode_image)
        if (const auto bytes = read_first(clipboard, clipboard_files::image, image_file_limit))
            if (const auto image = readers.decode_image(*bytes))
                if (auto snapshot = image_snapshot(*image, readers)) return *std::move(snapshot);
    // A reader that is not set skips its kind before any file is read. The office reader below
    // gets the path instead of the bytes, so its file's size is checked separately.
    if (readers.pdf_text)
        if (const auto bytes = read_first(clipboard, {".pdf"}, pdf_file_limit))
            if (auto snapshot = trimmed_text_snapshot(readers.pdf_text(*bytes))) return *std::move(snapshot);
    if (readers.office_text)
        if (const auto path = first_clipboard_file_with_extension(clipboard, clipboard_files::office))
            if (const auto size = file_size(*path); size && *size <= office_file_limit)
                if (auto snapshot = trimmed_text_snapshot(readers.office_text(to_path(*path))))
                    return *std::move(snapshot);
    // Must come before the check for an empty clipboard, or the placeholder would be written right
    // after the user had it cleared.
    if (clipboard.is_cleared()) return {};
    if (clipboard.is_empty()) {
        (void)clipboard.write_placeholder();
        // Built from the constant and not read back, so the snapshot shows the placeholder even
        // when the write failed.
        return {.content_type = "text",
                .preview = std::string(clipboard_placeholder),
                .char_count = clipboard_placeholder.size(),
                .full_text = std::nullopt};
    }
    // What is left is files of other kinds, files that could not be used above, or content that no
    // reader knows. "/tmp/x.zip" and "/tmp/y.bin" give the preview "x.zip, y.bin"; without files
    // the type is still "files", with no preview.
    const auto files = clipboard.read_files();
    std::vector<std::string> names;
    for (const auto& path : files) names.push_back(to_text(to_path(path).filename()));
    return {.content_type = "files",
            .preview = names.empty() ? std::nullopt : std::optional(join(names, ", ")),
            .char_count = std::nullopt,
            .full_text = std::nullopt};
}

}  // namespace bw
