#pragma once

#include "base/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace bw {

/// Pixels of 8-bit red, green, blue and alpha, row by row.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string pixels;
};

/// Image decoding, scaling and PNG encoding. Callable from any thread.
class Images {
public:
    virtual ~Images() = default;

    /// Any format the system can read, told by the content.
    virtual Result<RgbaImage> decode(std::string_view bytes) = 0;
    /// Fails for pixels that do not cover width × height.
    virtual Result<std::string> encode_png(const RgbaImage& image) = 0;
    /// The image scaled, keeping its proportions, so that it fits within the box. A smaller one stays as it
    /// is.
    virtual RgbaImage fit_within(const RgbaImage& image, std::uint32_t max_width,
                                 std::uint32_t max_height) = 0;
};

namespace qt {
std::shared_ptr<Images> make_images();
}  // namespace qt

}  // namespace bw
