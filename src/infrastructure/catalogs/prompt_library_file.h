#pragma once

#include "base/file_io.h"
#include "base/json.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class Files;

/// prompt_library.json, the older file that kept quick prompts and user prompts together. It is read only
/// to move its entries into their own catalogs, and loses them only once the new catalog is saved.
class PromptLibraryFile {
public:
    /// Reads and parses the file. `purpose` names the migration in the log when that fails.
    PromptLibraryFile(const Path& data_dir, std::string_view purpose);

    [[nodiscard]] bool exists() const { return exists_; }
    /// Null unless the file held one JSON value.
    [[nodiscard]] const Json* document() const { return document_ ? &**document_ : nullptr; }

    /// The entry objects whose "category" is exactly `category`, in file order.
    [[nodiscard]] std::vector<const Json*> entries_of(std::string_view category) const;
    /// The strings of "deleted_default_ids" that `take` accepts, in file order.
    [[nodiscard]] std::vector<std::string> deleted_ids(
        const std::function<bool(std::string_view)>& take) const;

    /// Writes the file back without the entries of `category` and the deleted ids that `drop_id` accepts.
    /// Answers false when nothing was to be removed, and nothing was written.
    Result<bool> strip(Files& files, std::string_view category,
                       const std::function<bool(std::string_view)>& drop_id) const;

private:
    Path path_;
    bool exists_ = false;
    std::optional<JsonBox> document_;
};

}  // namespace bw
