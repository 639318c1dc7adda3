#include "base/embedded.h"

#include "base/lists.h"

#include <brotli/decode.h>

#include <cstdint>
#include <stdexcept>

namespace bw {

Result<std::string> EmbeddedFile::unpack() const {
    std::string bytes(size, '\0');
    std::size_t written = size;
    const auto outcome = BrotliDecoderDecompress(packed.size(), packed.data(), &written,
                                                 reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (outcome != BROTLI_DECODER_RESULT_SUCCESS || written != size)
        return fail("The embedded file {} is damaged", path);
    return bytes;
}

std::string read_resource(std::string_view path) {
    const auto files = embedded_resources();
    const auto* const file = find_by(files, path, &EmbeddedFile::path);
    auto bytes = file ? file->unpack() : fail("There is no embedded file {}", path);
    if (!bytes) throw std::logic_error(bytes.error());
    return *std::move(bytes);
}

}  // namespace bw
