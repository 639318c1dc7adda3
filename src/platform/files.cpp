#include "platform/files.h"

#include "base/log.h"

#include <mutex>
#include <shared_mutex>
#include <system_error>

namespace bw {

namespace {

constexpr const char* closed_reason = "nothing is saved any more, since all data was deleted";

}  // namespace

struct ClosableFiles::State {
    std::shared_mutex writes;
    bool closed = false;
};

ClosableFiles::ClosableFiles(std::shared_ptr<Files> files)
    : files_(std::move(files)), state_(std::make_unique<State>()) {}

ClosableFiles::~ClosableFiles() = default;

Result<> ClosableFiles::write_private(const Path& path, std::string_view bytes) {
    const std::shared_lock writing(state_->writes);
    if (state_->closed) return fail(closed_reason);
    return files_->write_private(path, bytes);
}

Result<> ClosableFiles::create_private(const Path& path, std::string_view bytes) {
    const std::shared_lock writing(state_->writes);
    if (state_->closed) return fail(closed_reason);
    return files_->create_private(path, bytes);
}

void ClosableFiles::close() {
    const std::scoped_lock closing(state_->writes);
    state_->closed = true;
}

bool ClosableFiles::closed() const {
    const std::shared_lock reading(state_->writes);
    return state_->closed;
}

Result<> write_file_atomic(Files& files, const Path& path, std::string_view bytes) {
    const Path temporary = Path(path) += ".tmp";
    std::error_code error;
    // What an earlier crash left there, or what someone else put there; removing a link leaves its target.
    std::filesystem::remove(temporary, error);
    if (auto written = files.create_private(temporary, bytes); !written) {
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
