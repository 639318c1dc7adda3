#pragma once

#include "base/file_io.h"
#include "base/result.h"
#include "domain/action_save_file.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

class ClipboardHandle;
class Dialogs;
class Images;

/// What a save needs of the program: the clipboard, the dialogs, the PNG encoder, the local time and the
/// data folder, where the sequence counters live.
struct FileOutput {
    ClipboardHandle& clipboard;
    Dialogs* dialogs = nullptr;
    Images& images;
    std::chrono::system_clock::time_point now;
    Path data_dir;
};

struct FileNameTemplate {
    std::optional<std::uint32_t> take;
    std::string pattern;
    std::string default_pattern = default_filename_template;
    std::string fallback_prefix = "clipboard";
    std::string name;
    std::string text;
    std::string sequence_file = "save_file_seq.txt";
    std::uint64_t text_limit = 20;
    std::optional<std::string> custom_text;
};

/// Every character that is neither a letter, a digit nor "-" becomes "_".
std::string sanitize_file_name(std::string_view text);

/// A file name without extension. Advances the sequence counter of the data folder on every call.
std::string render_file_name_template(const FileNameTemplate& params, const Path& data_dir,
                                      std::chrono::system_clock::time_point now);

/// The longest file name that the usual file systems take, in bytes of UTF-8: ext4 and most others count
/// 255 bytes, NTFS 255 UTF-16 units, which UTF-8 never undercuts.
inline constexpr std::size_t max_file_name_bytes = 255;
/// How many numbered names a save tries before it gives up on a folder.
inline constexpr std::uint64_t max_file_name_candidates = 10'000;

/// `stem.extension`, or `stem_N.extension` for a `number` N above 0, within `budget` bytes: the stem is cut
/// at a character, never the number or the extension. Empty when not even those fit.
std::string numbered_file_name(std::string_view stem, std::uint64_t number, std::string_view extension,
                               std::size_t budget = max_file_name_bytes);

/// Creates `stem.extension` in `folder` with `bytes`, or `stem_N.extension` for the first N free, never
/// replacing a file, also when another save runs at the same moment. A name too long for the file system
/// is shortened; any other fault, a stop of the task and a folder full of taken names end the search.
/// Answers the path.
Result<Path> write_new_file(const Path& folder, std::string_view stem, std::string_view extension,
                            std::string_view bytes);

/// The action's folder, else `default_folder`; it must exist.
Result<Path> save_folder(const SaveFileConfig& config, const std::optional<std::string>& default_folder);

/// Bytes from standard Base64, else from its URL-safe form.
Result<std::string> decode_history_media(std::string_view text);

/// A file of the user's own choosing, or in `default_folder` under a fresh name, holding `bytes`.
/// Answers the path, or the empty text when the user cancelled the dialog.
Result<std::string> save_file_as(Dialogs* dialogs, bool use_dialog,
                                 const std::optional<std::string>& default_folder, std::string_view stem,
                                 std::string_view extension, std::string_view bytes);

/// Saves the clipboard's files, image or text, the first of these that it holds. Answers the saved path
/// or paths, one a line, or the empty text when the user cancelled a dialog.
Result<std::string> save_clipboard_to_file(const FileOutput& output, const SaveFileConfig& config,
                                           const std::optional<std::string>& default_folder,
                                           std::string_view action_name);

}  // namespace bw
