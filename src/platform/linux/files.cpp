#include "platform/files.h"

#include "base/log.h"
#include "platform/linux/descriptor.h"
#include "platform/native.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace bw::native {
namespace {

constexpr mode_t owner_only = 0600;

Result<> write_all(const Descriptor& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(file.get(), bytes.data(), bytes.size());
        if (written >= 0)
            bytes.remove_prefix(static_cast<std::size_t>(written));
        else if (errno != EINTR)
            return fail(last_system_error());
    }
    return {};
}

Result<> write_owner_only(const Path& path, std::string_view bytes, int flags) {
    const Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, owner_only));
    if (!file) return fail(last_system_error());
    // A file that was already there keeps its old mode otherwise.
    if (::fchmod(file.get(), owner_only) != 0)
        log::warn("Could not restrict file permissions on {}: {}. File may be readable by other users.",
                  to_text(path), last_system_error());
    TRY(write_all(file, bytes));
    if (::fsync(file.get()) != 0) return fail(last_system_error());
    return {};
}

class LinuxFiles final : public Files {
public:
    Result<> write_private(const Path& path, std::string_view bytes) override {
        return write_owner_only(path, bytes, O_TRUNC);
    }

    Result<> create_private(const Path& path, std::string_view bytes) override {
        return write_owner_only(path, bytes, O_EXCL | O_NOFOLLOW);
    }
};

}  // namespace

std::shared_ptr<Files> make_files() {
    return std::make_shared<LinuxFiles>();
}

}  // namespace bw::native
