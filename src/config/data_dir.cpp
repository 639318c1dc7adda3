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
    if (const auto created = create_folders(folder); !created)
        log::error("[settings] Failed to create data directory {}: {}", to_text(folder), created.error());
    return folder;
}

}  // namespace bw
