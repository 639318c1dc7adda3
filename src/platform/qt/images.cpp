/*
 * Converts between encoded pictures and plain RGBA pixels, and shrinks pictures, with QImage doing
 * the work. Pixels coming in are checked against their stated size and then viewed in place;
 * pixels going out are copied into a buffer of their own without gaps between rows. Nothing is
 * kept between calls.
 */
#include "platform/images.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstring>
#include <limits>

namespace bw {
namespace {

RgbaImage from_qimage(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    RgbaImage out{static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height()), {}};
    // QImage chooses its own row stride, so rows are copied singly. A picture 3 wide and 2 high
    // has 12 bytes a row and 24 in all, its second row starting at byte 12.
    const auto row_bytes = static_cast<std::size_t>(image.width()) * 4;
    out.pixels.resize(row_bytes * static_cast<std::size_t>(image.height()));
    for (int row = 0; row < image.height(); ++row)
        std::memcpy(out.pixels.data() + row_bytes * static_cast<std::size_t>(row), image.constScanLine(row),
                    row_bytes);
    return out;
}

/// A view of the pixels, or a null image when they do not cover the size.
QImage to_qimage(const RgbaImage& image) {
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    // This product may wrap for huge sizes, but the limits tested before it is used reject those:
    // width below 2^29 and height below 2^31 keep it under 2^62. A 2 by 2 picture needs 16 bytes;
    // spare bytes beyond that are accepted.
    const auto bytes = std::uint64_t{image.width} * image.height * 4;
    if (image.width == 0 || image.height == 0 || image.width > largest / 4 || image.height > largest ||
        bytes > image.pixels.size())
        return {};
    // The QImage borrows these pixels, so `image` must outlive it and stay unchanged meanwhile.
    return {reinterpret_cast<const uchar*>(image.pixels.data()), static_cast<int>(image.width),
            static_cast<int>(image.height), static_cast<qsizetype>(image.width) * 4, QImage::Format_RGBA8888};
}

class QtImages final : public Images {
public:
    Result<RgbaImage> decode(std::string_view bytes) override {
        QImage image;
        // No format is named, so Qt recognises it from the bytes.
        if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                static_cast<qsizetype>(bytes.size())))
            return fail("Not an image that can be read");
        return from_qimage(image);
    }

    Result<std::string> encode_png(const RgbaImage& image) override {
        const QImage view = to_qimage(image);
        if (view.isNull()) return fail("Image data does not match its size");
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !view.save(&buffer, "PNG"))
            return fail("PNG encoding failed");
        return png.toStdString();
    }

    RgbaImage fit_within(const RgbaImage& image, std::uint32_t max_width, std::uint32_t max_height) override {
        const QImage view = to_qimage(image);
        // A picture that already fits is never enlarged, and one whose pixels do not cover its
        // size comes back as it was, without an error.
        if (view.isNull() || (image.width <= max_width && image.height <= max_height)) return image;
        // The tighter side decides: 400 by 100 within 200 by 200 becomes 200 by 50.
        return from_qimage(view.scaled(static_cast<int>(max_width), static_cast<int>(max_height),
                                       Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
};

}  // namespace

namespace qt {
std::shared_ptr<Images> make_images() {
    return std::make_shared<QtImages>();
}
}  // namespace qt

}  // namespace bw
