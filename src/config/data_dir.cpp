#include "config/data_dir.h"

#include "base/log.h"
#include "platform/folders.h"

#include <system_error>

namespace bw {
namespace {

Path home_folder(Folders& folders) {
    if (auto profile = folders.find(KnownFolder::profile)) return *std::move(profile);
    log::error("[settings] Could not determine home directory, falling back to current directory");
    std::error_code error;
    auto current = std::filesystem::current_path(error);
    return error ? Path(".") : current;
}

}  // namespace

Path get_data_dir(Folders& folders) {
    Path folder = home_folder(folders) / ".brindlewharf";
    if (const auto created = create_folders(folder); !created) {
        log::error("[settings] Failed to create data directory {}: {}", to_text(folder), created.error());
        return folder;
    }
    // Only the user may enter it, whatever the modes of the files inside, the log and the locales included.
    std::error_code error;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    if (error)
        log::warn("[settings] Could not restrict the data directory {}: {}", to_text(folder),
                  error.message());
    return folder;
}

}  // namespace bw
