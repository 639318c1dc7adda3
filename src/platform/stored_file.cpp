#include "platform/stored_file.h"

#include "base/log.h"
#include "platform/files.h"

#include <system_error>
#include <utility>

namespace bw {
namespace {

/// A file that cannot be inspected may still be there, and must not be taken for a free place.
bool is_absent(const Path& path) {
    std::error_code ignored;
    return std::filesystem::status(path, ignored).type() == std::filesystem::file_type::not_found;
}

}  // namespace

StoredFile::StoredFile(Files& files, Path path, std::string display_name)
    : files_(&files), path_(std::move(path)), display_name_(std::move(display_name)) {}

Path StoredFile::backup_path() const {
    return Path(path_).replace_extension("json.bak");
}

LoadOutcome StoredFile::load(const Reader& read, std::uintmax_t size_limit) {
    if (is_absent(path_)) return LoadOutcome::absent;

    std::error_code size_error;
    const auto size = std::filesystem::file_size(path_, size_error);
    const bool oversized = !size_error && size > size_limit;
    if (const auto text = read_text_file(path_, size_limit); !text)
        log::warn("{}: failed to read {}: {}", display_name_, to_text(path_), text.error());
    else if (const auto parsed = read(*text); !parsed)
        log::warn("{}: failed to parse {}: {}", display_name_, to_text(path_), parsed.error());
    else
        return LoadOutcome::loaded;

    // A copy of a file far larger than any catalog would take as long and as much room as the file: it is
    // moved aside whole instead.
    if (oversized ? move_aside() : backup_corrupt_catalog()) return LoadOutcome::backed_up;
    log::error("{}: corrupt file preserved (backup failed). Manual recovery required.", display_name_);
    return LoadOutcome::preserved;
}

Result<> StoredFile::save(std::string_view text) {
    if (backup_owed_ && !is_absent(path_)) TRY(backup_corrupt_catalog());
    backup_owed_ = false;

    const auto written = write_file_atomic(*files_, path_, text);
    if (written) return {};
    const auto message = fmt::format("{}: write error: {}", display_name_, written.error());
    log::warn("{}", message);
    return fail(message);
}

Result<> StoredFile::move_aside() {
    std::error_code error;
    std::filesystem::rename(path_, backup_path(), error);
    if (!error) {
        log::info("{}: corrupted file moved to {}", display_name_, to_text(backup_path()));
        return {};
    }
    const auto message = fmt::format("{}: backup failed: {}", display_name_, error.message());
    log::warn("{}", message);
    return fail(message);
}

Result<> StoredFile::backup_corrupt_catalog() {
    std::error_code error;
    std::filesystem::copy_file(path_, backup_path(), std::filesystem::copy_options::overwrite_existing,
                               error);
    backup_owed_ = static_cast<bool>(error);
    if (!error) {
        log::info("{}: corrupted file backed up to {}", display_name_, to_text(backup_path()));
        return {};
    }
    const auto message = fmt::format("{}: backup failed: {}", display_name_, error.message());
    log::warn("{}", message);
    return fail(message);
}

}  // namespace bw
