/*
 * Writes an image as an 8-byte signature, 4 bytes of width, 4 of height and then the raw pixels,
 * and decode() takes the same layout apart. Nothing is compressed, so tests can compare pixels
 * after a round trip.
 */
#pragma once

#include "platform/images.h"

#include <algorithm>
#include <cstring>

namespace bw {

/// "Encodes" an image as its size and pixels behind a PNG signature, and reads that form back.
class FakeImages final : public Images {
public:
    Result<RgbaImage> decode(std::string_view bytes) override {
        // At least 16 bytes are needed, which keeps both copies below within the input; the pixels
        // after them may be empty.
        if (!bytes.starts_with(signature) || bytes.size() < signature.size() + 8) return fail("Not an image");
        RgbaImage image;
        bytes.remove_prefix(signature.size());
        std::memcpy(&image.width, bytes.data(), 4);
        std::memcpy(&image.height, bytes.data() + 4, 4);
        image.pixels = bytes.substr(8);
        return image;
    }

    Result<std::string> encode_png(const RgbaImage& image) override {
        // Widened to 64 bits before multiplying, as 65536 x 65536 would wrap to 0 in 32 bits. At 4
        // bytes a pixel, a 2 x 3 image needs 24 bytes.
        if (std::uint64_t{image.width} * image.height * 4 > image.pixels.size())
            return fail("Image data too short");
        std::string bytes(signature);
        bytes.append(reinterpret_cast<const char*>(&image.width), 4);
        bytes.append(reinterpret_cast<const char*>(&image.height), 4);
        return bytes += image.pixels;
    }

    /// Only the size changes; the pixels are not resampled.
    RgbaImage fit_within(const RgbaImage& image, std::uint32_t max_width, std::uint32_t max_height) override {
        if (image.width <= max_width && image.height <= max_height) return image;
        // The smaller ratio keeps the proportions: 400 x 200 into 100 x 100 gives 0.25, so 100 x
        // 50 with 20,000 zero bytes.
        const double scale = std::min(double(max_width) / image.width, double(max_height) / image.height);
        RgbaImage scaled{static_cast<std::uint32_t>(image.width * scale),
                         static_cast<std::uint32_t>(image.height * scale),
                         {}};
        scaled.pixels.assign(std::size_t{scaled.width} * scaled.height * 4, '\0');
        return scaled;
    }

private:
    static constexpr std::string_view signature = "\x89PNG\r\n\x1a\n";
};

}  // namespace bw
