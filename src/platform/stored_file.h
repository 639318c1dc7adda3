#pragma once

#include "base/file_io.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bw {

class Files;

/// The most that one of our catalogs may hold, far more than a real one: a larger file is refused at once.
inline constexpr std::uintmax_t catalog_size_limit = 16 << 20;

enum class LoadOutcome {
    absent,
    loaded,
    backed_up,  ///< unusable; its bytes are now in the backup file
    preserved,  ///< unusable, and no backup could be made
};

/// A JSON file in the data folder. One that cannot be used is never overwritten until a copy of it exists.
class StoredFile {
public:
    using Reader = std::function<Result<>(std::string_view text)>;

    /// `display_name` opens its log and error texts.
    StoredFile(Files& files, Path path, std::string display_name);

    /// Hands the file's text to `read`. When there is no such text or `read` fails, tries a backup.
    /// A file over `size_limit` counts as unusable, and is moved to the backup rather than copied.
    LoadOutcome load(const Reader& read, std::uintmax_t size_limit);

    Result<> save(std::string_view text);

    [[nodiscard]] const Path& path() const { return path_; }
    [[nodiscard]] Path backup_path() const;
    [[nodiscard]] const std::string& display_name() const { return display_name_; }

private:
    Result<> backup_corrupt_catalog();
    /// Makes the file the backup by renaming it, which costs nothing whatever its size.
    Result<> move_aside();

    Files* files_;
    Path path_;
    std::string display_name_;
    bool backup_owed_ = false;
};

}  // namespace bw
