#include "config/data_dir.h"

#include "base/log.h"
#include "platform/folders.h"

namespace bw {

Path get_data_dir(Folders& folders) {
    Path folder = folders.find(KnownFolder::profile).value_or(".") / ".brindlewharf";
    if (const auto created = create_folders(folder); !created)
        log::error("Failed to create data directory {}: {}", to_text(folder), created.error());
    return folder;
}

}  // namespace bw
