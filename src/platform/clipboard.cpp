#include "platform/clipboard.h"

#include <limits>

namespace bw {

bool ClipboardImage::is_complete() const {
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t row = std::uint64_t{width} * 4;
    if (height != 0 && row > most / height) return false;
    return rgba.size() >= row * height;
}

}  // namespace bw
