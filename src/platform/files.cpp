#include "platform/files.h"

#include "base/log.h"

#include <system_error>

namespace bw {

Result<> write_file_atomic(Files& files, const Path& path, std::string_view bytes) {
    const Path temporary = Path(path) += ".tmp";
    std::error_code error;
    if (auto written = files.write_private(temporary, bytes); !written) {
        std::filesystem::remove(temporary, error);
        return written;
    }

    std::filesystem::rename(temporary, path, error);
    if (!error) return {};

    log::warn("Atomic rename failed for {}: {} — falling back to direct write", to_text(path),
              error.message());
    // Until this write has succeeded, the temporary file is the only whole copy.
    TRY(files.write_private(path, bytes));
    std::filesystem::remove(temporary, error);
    return {};
}

}  // namespace bw
