/*
 * Writes clipboard content and other data to files, either where a dialog says or into a
 * configured folder. `save_clipboard_to_file` takes files first, then an image, then text; images
 * and text get a name from the template, while copied files keep their own. Saving into the
 * configured folder ends in `create_new_file`, which never replaces a file but tries numbered and
 * shortened names; a copy to a place chosen in a dialog overwrites. An empty string as the result
 * means that nothing was chosen, which is no error.
 */
#include "infrastructure/file_output/save_to_file.h"

#include "base/crypto.h"
#include "base/dates.h"
#include "base/tasks.h"
#include "base/text.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "locale/translate.h"
#include "platform/dialogs.h"
#include "platform/images.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <system_error>
#include <vector>

namespace bw {
namespace {

std::string write_failed(std::string_view cause = {}) {
    const auto text = translate_key(LocaleKey::error_save_to_file_write_failed);
    return cause.empty() ? text : fmt::format("{}: {}", text, cause);
}

std::uint64_t next_sequence(const Path& file) {
    // The file holds the last number given out: "41" or "+41" gives 42. A missing file or one
    // without a number starts again at 1. The write may fail without stopping the save; the next
    // call can then give the same number again.
    std::uint64_t number = 1;
    if (const auto stored = read_text_file(file, 64)) {
        auto digits = trim(*stored);
        if (digits.starts_with('+')) digits.remove_prefix(1);
        number = parse_number<std::uint64_t>(digits).value_or(0) + 1;
    }
    (void)write_file(file, std::to_string(number));
    return number;
}

/// "a__b" becomes "a_b" in one pass, so "____" becomes "__".
std::string collapse_underscores(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '_' && i + 1 < text.size() && text[i + 1] == '_') ++i;
    }
    // Underscores at both ends go as well: "_a__b_" gives "a_b". Text of underscores alone becomes
    // empty, which is the sign for `render_file_name_template` to use its fallback.
    const auto first = out.find_first_not_of('_');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of('_') - first + 1);
}

/// A name that stays in its folder: the literal part of a template is the user's own.
bool is_plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

enum class Creation { made, taken, too_long, failed };

/// Writes what a new file holds; false when it could not.
using FileContent = std::function<bool(std::ofstream&)>;

FileContent bytes_content(std::string_view bytes) {
    // The view is captured, not the bytes, so they must live until the file is written. The
    // function may run more than once, as `create_new_file` tries again after a failure.
    return [bytes](std::ofstream& file) {
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(file);
    };
}

/// The file's bytes a buffer at a time, so that a copy of any size holds little memory.
FileContent copied_content(const Path& source) {
    // `source` is captured by reference and must outlive the function. Opening it inside gives
    // each new try a fresh read from the start.
    return [&source](std::ofstream& file) {
        std::ifstream in(source, std::ios::binary);
        if (!in) return false;
        std::vector<char> buffer(std::size_t{1} << 16);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            if (in.bad()) return false;
            // The last read usually comes up short and ends the loop, yet its bytes must still go
            // out: 100000 bytes are written as 65536 and then 34464.
            file.write(buffer.data(), in.gcount());
            if (!file) return false;
        }
        return true;
    };
}

/// A file that a copy can read from, with the reason when it cannot.
Result<> readable_file(const Path& source) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error))
        return fail(error ? error.message() : fmt::format("{} is not a file", to_text(source)));
    // Opening it finds a lack of permission early, before a dialog is shown or a target made, and
    // names the source; a failure during the copy is reported against the target.
    if (!std::ifstream(source, std::ios::binary)) return fail("cannot read {}", to_text(source));
    return {};
}

Result<Path> create_new_file(const Path& folder, std::string_view stem, std::string_view extension,
                             const FileContent& content);

/// Makes `path` with `bytes` unless something is there already. A name that the file system cannot hold
/// and a folder that cannot be searched are told apart from a name that is taken, so that no caller
/// mistakes them for a reason to try the next name.
Creation create_exclusively(const Path& path, const FileContent& content, std::string& cause) {
    // The test for an existing file and its creation are one step here, so two saves at once
    // cannot both take the name.
    std::ofstream file(path, std::ios::binary | std::ios::out | std::ios::noreplace);
    if (!file) {
        std::error_code error;
        // The open does not say why it failed, so the path is looked up afterwards. The link
        // itself is examined, not what it points to: a dangling link also holds the name and
        // counts as taken.
        const auto status = std::filesystem::symlink_status(path, error);
        if (error == std::errc::filename_too_long) return Creation::too_long;
        if (!error && std::filesystem::exists(status)) return Creation::taken;
        cause = error && error != std::errc::no_such_file_or_directory
                    ? error.message()
                    : fmt::format("cannot create {}", to_text(path));
        return Creation::failed;
    }
    const bool written = content(file);
    // Closing writes out what is still buffered, so success can be judged only after it. A
    // half-written file is then removed; the exclusive open above showed that it was made here.
    file.close();
    if (!written || !file) {
        cause = fmt::format("cannot write {}", to_text(path));
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return Creation::failed;
    }
    return Creation::made;
}

Result<std::string> copy_into_chosen_folder(Dialogs& dialogs, const std::vector<std::string>& files) {
    TRY_ASSIGN(const auto folder, dialogs.choose_folder());
    if (!folder) return std::string();
    std::vector<std::string> saved;
    for (const auto& file : files) {
        const auto source = to_path(file);
        const auto target = *folder / source.filename();
        std::error_code error;
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
        if (error) return fail(write_failed(error.message()));
        saved.push_back(to_text(target));
    }
    return join(saved, "\n");
}

Result<std::string> save_files(const FileOutput& output, const SaveFileConfig& config,
                               const std::optional<std::string>& default_folder,
                               const std::vector<std::string>& files) {
    if (config.save_mode == SaveMode::dialog && !output.dialogs) return fail(write_failed("no save dialog"));
    // Several files get one folder dialog instead of a dialog each, so below this point dialog
    // mode has at most one file.
    if (config.save_mode == SaveMode::dialog && files.size() > 1)
        return copy_into_chosen_folder(*output.dialogs, files);
    std::optional<Path> folder;
    if (config.save_mode == SaveMode::auto_folder) {
        TRY_ASSIGN(folder, save_folder(config, default_folder));
    }
    std::vector<std::string> saved;
    for (const auto& file : files) {
        const auto source = to_path(file);
        if (auto readable = readable_file(source); !readable) return fail(write_failed(readable.error()));
        if (!folder) {
            const auto extension = extension_of(source);
            TRY_ASSIGN(const auto chosen,
                       output.dialogs->choose_save_file(to_text(source.filename()), "File", extension));
            if (!chosen) return std::string();
            std::error_code error;
            std::filesystem::copy_file(source, *chosen, std::filesystem::copy_options::overwrite_existing,
                                       error);
            if (error) return fail(write_failed(error.message()));
            saved.push_back(to_text(*chosen));
            continue;
        }
        auto extension = extension_of(source);
        // `create_new_file` refuses an empty extension, so a file such as "README" is saved as
        // "README.bin".
        if (extension.empty()) extension = "bin";
        TRY_ASSIGN(const auto path,
                   create_new_file(*folder, to_text(source.stem()), extension, copied_content(source)));
        saved.push_back(to_text(path));
    }
    return join(saved, "\n");
}

Result<std::string> save_bytes(const FileOutput& output, const SaveFileConfig& config,
                               const std::optional<std::string>& default_folder, const std::string& stem,
                               std::string_view extension, std::string_view filter, std::string_view bytes) {
    // `write_new_file` tests the name again, but the dialog branch does not go through it.
    if (!is_plain_name(stem)) return fail(write_failed());
    if (config.save_mode == SaveMode::dialog) {
        if (!output.dialogs) return fail(write_failed("no save dialog"));
        TRY_ASSIGN(const auto chosen, output.dialogs->choose_save_file(fmt::format("{}.{}", stem, extension),
                                                                       filter, extension));
        if (!chosen) return std::string();
        if (auto written = write_file(*chosen, bytes); !written) return fail(write_failed(written.error()));
        return to_text(*chosen);
    }
    TRY_ASSIGN(const auto folder, save_folder(config, default_folder));
    TRY_ASSIGN(const auto path, write_new_file(folder, stem, extension, bytes));
    return to_text(path);
}

}  // namespace

std::string sanitize_file_name(std::string_view text) {
    std::string out;
    // Each character that is no letter, digit or hyphen gives one underscore, so "a.b c" becomes
    // "a_b_c" and a limit in characters set before this call still holds.
    while (!text.empty()) {
        const char32_t character = take_char(text);
        if (character == U'-' || is_letter_or_digit(character))
            append_char(out, character);
        else
            out += '_';
    }
    return out;
}

std::string render_file_name_template(const FileNameTemplate& params, const Path& data_dir,
                                      std::chrono::system_clock::time_point now) {
    const std::string pattern = is_blank(params.pattern) ? params.default_pattern : params.pattern;
    const auto date = format_local(now, "%Y-%m-%d");
    const auto time = format_local(now, "%H%M%S");
    const auto text =
        params.text.empty() ? std::string() : sanitize_file_name(first_chars(params.text, params.text_limit));
    const auto custom =
        params.custom_text ? sanitize_file_name(first_chars(*params.custom_text, 60)) : std::string();
    // The counter moves on for every rendered name, also when the pattern has no {seq} or the save
    // is cancelled later.
    const auto sequence = next_sequence(data_dir / params.sequence_file);
    const auto take = params.take ? std::to_string(*params.take) : std::string();

    // Values go in one key after another, so a later key would also be found inside an earlier
    // value. Sanitizing turns braces into underscores, so a clipboard text of "{date}" is not
    // filled in.
    std::string name = pattern;
    for (const auto& [key, value] :
         {std::pair<std::string_view, std::string>{"{name}", sanitize_file_name(params.name)},
          {"{text}", text},
          {"{date}", date},
          {"{time}", time},
          {"{take}", take},
          {"{seq}", fmt::format("{:05}", sequence)},
          {"{custom}", custom}})
        name = replace_all(name, key, value);
    // Must follow the replacements, as an empty value leaves its separators behind:
    // "{name}_{text}_{date}" with the name "Note" and no text gives "Note__2024-03-01", then
    // "Note_2024-03-01".
    name = collapse_underscores(name);
    if (name.empty())
        name = fmt::format("{}_{}", params.fallback_prefix, format_local(now, "%Y-%m-%d_%H%M%S"));
    return name;
}

std::string numbered_file_name(std::string_view stem, std::uint64_t number, std::string_view extension,
                               std::size_t budget) {
    // Number 0 gives "stem.png", 2 gives "stem_2.png". The budget covers the whole name and only
    // the stem is cut: of 24 bytes "_12.png" takes 7 and leaves 17. When not one byte is left for
    // the stem the result is empty, which the caller takes as too long.
    const auto suffix =
        number == 0 ? fmt::format(".{}", extension) : fmt::format("_{}.{}", number, extension);
    if (suffix.size() >= budget) return {};
    return fmt::format("{}{}", first_bytes(stem, budget - suffix.size()), suffix);
}

Result<Path> write_new_file(const Path& folder, std::string_view stem, std::string_view extension,
                            std::string_view bytes) {
    return create_new_file(folder, stem, extension, bytes_content(bytes));
}

namespace {

Result<Path> create_new_file(const Path& folder, std::string_view stem, std::string_view extension,
                             const FileContent& content) {
    if (!is_plain_name(stem) || !is_plain_name(extension)) return fail(write_failed());
    // Some file systems take fewer bytes than most (encrypted home folders, some network shares): each
    // refusal of a name's length cuts the budget by a quarter, down to a floor.
    constexpr std::size_t shortest_budget = 24;
    constexpr int tries_per_fault = 3;
    std::size_t budget = max_file_name_bytes;
    int failures = 0;
    std::uint64_t number = 0;
    // A taken name moves to the next number, a name too long keeps the number and shrinks the
    // budget, and a failure tries the same name again. Each of the three is bounded, so the loop
    // ends.
    while (number < max_file_name_candidates) {
        if (this_task::stop_requested()) return fail(write_failed("stopped"));
        const auto name = numbered_file_name(stem, number, extension, budget);
        if (name.empty()) return fail(write_failed("the file name is too long"));
        const auto path = folder / to_path(name);
        std::string cause;
        switch (create_exclusively(path, content, cause)) {
            case Creation::made: return path;
            case Creation::taken: ++number; break;
            case Creation::too_long:
                if (budget <= shortest_budget) return fail(write_failed("the file name is too long"));
                // From 100 bytes the budget goes 75, 56, 42, 31 and then 24, as 23 would pass the
                // floor. A refusal at the floor gives up.
                budget = std::max(shortest_budget, budget * 3 / 4);
                break;
            case Creation::failed:
                // Another save may have removed the name that it had just taken; that settles at once.
                if (++failures == tries_per_fault) return fail(write_failed(cause));
                break;
        }
    }
    return fail(write_failed("every free name is taken"));
}

}  // namespace

Result<Path> save_folder(const SaveFileConfig& config, const std::optional<std::string>& default_folder) {
    // An empty folder setting counts as none and gives way to the default. The folder must exist
    // already; it is not created here.
    const auto& chosen =
        config.folder_path && !config.folder_path->empty() ? config.folder_path : default_folder;
    std::error_code error;
    if (!chosen || chosen->empty() || !std::filesystem::is_directory(to_path(*chosen), error))
        return fail(translate_key(LocaleKey::error_save_to_file_folder_missing));
    return to_path(*chosen);
}

Result<std::string> decode_history_media(std::string_view text) {
    if (auto bytes = from_base64(text)) return std::move(*bytes);
    // The URL-safe alphabet differs in two characters, so "-_8=" is tried again as "+/8=".
    std::string url_safe(text);
    std::ranges::replace(url_safe, '-', '+');
    std::ranges::replace(url_safe, '_', '/');
    if (auto bytes = from_base64(url_safe)) return std::move(*bytes);
    return fail("Base64 decode failed: invalid Base64 text");
}

Result<std::string> save_file_as(Dialogs* dialogs, bool use_dialog,
                                 const std::optional<std::string>& default_folder, std::string_view stem,
                                 std::string_view extension, std::string_view bytes) {
    if (!use_dialog) {
        TRY_ASSIGN(const auto folder, save_folder({}, default_folder));
        TRY_ASSIGN(const auto path, write_new_file(folder, stem, extension, bytes));
        return to_text(path);
    }
    if (!dialogs) return fail(write_failed("no save dialog"));
    TRY_ASSIGN(const auto chosen,
               dialogs->choose_save_file(fmt::format("{}.{}", stem, extension), "File", extension));
    if (!chosen) return std::string();
    if (auto written = write_file(*chosen, bytes); !written) return fail(write_failed(written.error()));
    return to_text(*chosen);
}

Result<std::string> save_clipboard_to_file(const FileOutput& output, const SaveFileConfig& config,
                                           const std::optional<std::string>& default_folder,
                                           std::string_view action_name) {
    if (const auto files = output.clipboard.read_files(); !files.empty())
        return save_files(output, config, default_folder, files);

    FileNameTemplate params{.pattern = config.filename_template,
                            .name = std::string(action_name),
                            .text_limit = config.filename_text_max_chars,
                            .custom_text = config.filename_custom_text};
    if (const auto image = output.clipboard.read_image()) {
        if (!image->is_complete()) return fail(write_failed());
        // The image is encoded before the name is rendered, so a failed encoding uses up no
        // number. The text is not set yet, so {text} is empty for an image.
        auto png =
            output.images.encode_png({.width = image->width, .height = image->height, .pixels = image->rgba});
        if (!png) return fail(write_failed(png.error()));
        const auto stem = render_file_name_template(params, output.data_dir, output.now);
        return save_bytes(output, config, default_folder, stem, "png", "Image", *png);
    }
    const auto text = output.clipboard.read_text();
    // Tested before rendering, so an empty clipboard uses up no number either. Text that is not
    // blank is saved as it was read, with its white space.
    if (is_blank(text)) return fail(translate_key(LocaleKey::error_save_to_file_clipboard_empty));
    params.text = text;
    const auto stem = render_file_name_template(params, output.data_dir, output.now);
    return save_bytes(output, config, default_folder, stem, "txt", "Text", text);
}

}  // namespace bw
