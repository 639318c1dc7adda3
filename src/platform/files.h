#pragma once

#include "base/file_io.h"

#include <memory>
#include <string_view>

namespace bw {

/// The file operations that the standard library lacks.
class Files {
public:
    virtual ~Files() = default;

    /// Creates or empties a file that only the current user may read, and has `bytes` on the disk before
    /// it returns. A file system that cannot restrict access is logged and is no error.
    virtual Result<> write_private(const Path& path, std::string_view bytes) = 0;
    /// Like `write_private`, but only as a new file: anything already at `path`, a link included, is an
    /// error and is left as it is.
    virtual Result<> create_private(const Path& path, std::string_view bytes) = 0;
};

/// Passes writes on to another `Files` until it is closed; from then on every write fails. Once the user's
/// data has been deleted, nothing that the program still holds in memory may find its way back to the disk.
class ClosableFiles final : public Files {
public:
    explicit ClosableFiles(std::shared_ptr<Files> files);
    ~ClosableFiles() override;
    ClosableFiles(const ClosableFiles&) = delete;
    ClosableFiles& operator=(const ClosableFiles&) = delete;

    Result<> write_private(const Path& path, std::string_view bytes) override;
    Result<> create_private(const Path& path, std::string_view bytes) override;
    /// Waits for the writes under way, then refuses every later one.
    void close();
    /// For what the program writes without these calls, such as downloads: whether it must not.
    [[nodiscard]] bool closed() const;

private:
    struct State;
    std::shared_ptr<Files> files_;
    std::unique_ptr<State> state_;
};

/// Replaces a file so that a crash or a full disk leaves the old content or the new, never a part.
/// Two writes of one path must not overlap. A link planted where the temporary file goes is removed, never
/// followed.
Result<> write_file_atomic(Files& files, const Path& path, std::string_view bytes);

}  // namespace bw
