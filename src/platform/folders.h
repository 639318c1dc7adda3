#pragma once

#include "base/file_io.h"

#include <optional>

namespace bw {

enum class KnownFolder {
    profile,
    desktop,
    local_app_data,
    roaming_app_data,
    temporary,
    program,  ///< holds the running program and the files installed with it
};

class Folders {
public:
    virtual ~Folders() = default;

    /// Nothing when the system cannot say. The folder need not exist.
    virtual std::optional<Path> find(KnownFolder folder) = 0;
};

}  // namespace bw
