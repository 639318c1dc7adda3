#pragma once

#include "base/file_io.h"

#include <string>
#include <string_view>

namespace bw {

/// A fresh folder that is removed with its content. Names are relative to it.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    [[nodiscard]] const Path& path() const { return path_; }
    Path operator/(std::string_view name) const { return path_ / to_path(name); }

    /// Creates the folders on the way.
    Path write(std::string_view name, std::string_view bytes) const;
    /// The file's bytes, or "<unreadable>".
    [[nodiscard]] std::string read(std::string_view name) const;

private:
    Path path_;
};

}  // namespace bw
