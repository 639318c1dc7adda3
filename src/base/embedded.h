#pragma once

#include "base/result.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace bw {

/// A file carried inside the executable. `embed_folder` in CMake makes the tables.
struct EmbeddedFile {
    std::string_view path;        ///< below the embedded folder, with "/" between its parts
    std::string_view sha256_hex;  ///< of the unpacked bytes
    std::size_t size;             ///< of the unpacked bytes
    std::span<const unsigned char> packed;

    [[nodiscard]] Result<std::string> unpack() const;
};

/// Everything under resources/, in order of path.
std::span<const EmbeddedFile> embedded_resources();

/// The bytes of a file under resources/. Throws when the build has none of that name.
std::string read_resource(std::string_view path);

}  // namespace bw
