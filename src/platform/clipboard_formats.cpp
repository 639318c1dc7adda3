#include "platform/clipboard_formats.h"

#include "base/text.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>

namespace bw {
namespace {

/// The unsigned decimal after a header name; a "+" may lead.
std::optional<std::size_t> offset_after(std::string_view data, std::string_view name) {
    for (const auto line : split_lines(data)) {
        if (!line.starts_with(name)) continue;
        auto digits = trim(line.substr(name.size()));
        if (digits.starts_with('+')) digits.remove_prefix(1);
        std::size_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

void append_unit(std::string& bytes, std::uint16_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
}

void append_utf16(std::string& bytes, std::string_view text) {
    while (!text.empty()) {
        const char32_t character = take_char(text);
        if (character >= 0x10000) {
            const char32_t rest = character - 0x10000;
            append_unit(bytes, static_cast<std::uint16_t>(0xD800 + (rest >> 10)));
            append_unit(bytes, static_cast<std::uint16_t>(0xDC00 + (rest & 0x3FF)));
        } else {
            append_unit(bytes, static_cast<std::uint16_t>(character));
        }
    }
}

template <class Number>
void append_number(std::string& bytes, Number value) {
    const auto bits = static_cast<std::make_unsigned_t<Number>>(value);
    for (std::size_t shift = 0; shift < sizeof(Number) * 8; shift += 8)
        bytes += static_cast<char>((bits >> shift) & 0xFF);
}

/// A little-endian number at `offset`; the caller has checked that it is there.
template <class Number>
Number number_at(std::string_view bytes, std::size_t offset) {
    std::make_unsigned_t<Number> bits = 0;
    for (std::size_t index = 0; index < sizeof(Number); ++index)
        bits |= static_cast<decltype(bits)>(static_cast<unsigned char>(bytes[offset + index])) << (index * 8);
    return static_cast<Number>(bits);
}

constexpr std::uint32_t plain_rows = 0;              // BI_RGB
constexpr std::uint32_t masked_rows = 3;             // BI_BITFIELDS
constexpr std::uint32_t masked_rows_with_alpha = 6;  // BI_ALPHABITFIELDS
constexpr std::uint32_t info_header_size = 40;
constexpr std::uint32_t v5_header_size = 124;
/// Larger than any screen; it keeps a hostile header from asking for gigabytes.
constexpr std::int64_t largest_side = 1 << 15;

/// One colour channel of a pixel under its mask, scaled to 8 bits.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const auto shift = std::countr_zero(mask);
    const std::uint64_t most = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / most);
}

}  // namespace

std::string html_format_of(std::string_view fragment) {
    constexpr std::string_view before = "<html><body>\r\n<!--StartFragment-->";
    constexpr std::string_view after = "<!--EndFragment-->\r\n</body>\r\n</html>";
    const auto header = [](std::size_t start_html, std::size_t end_html, std::size_t start, std::size_t end) {
        return fmt::format(
            "Version:0.9\r\nStartHTML:{:010}\r\nEndHTML:{:010}\r\nStartFragment:{:010}\r\n"
            "EndFragment:{:010}\r\n",
            start_html, end_html, start, end);
    };
    const std::size_t start_html = header(0, 0, 0, 0).size();
    const std::size_t start = start_html + before.size();
    const std::size_t end = start + fragment.size();
    return fmt::format("{}{}{}{}", header(start_html, end + after.size(), start, end), before, fragment,
                       after);
}

std::optional<ClipboardImage> image_of_bitmap(std::string_view bitmap) {
    if (bitmap.size() < info_header_size) return std::nullopt;
    const auto header_size = number_at<std::uint32_t>(bitmap, 0);
    const auto width = std::int64_t{number_at<std::int32_t>(bitmap, 4)};
    const auto height = std::int64_t{number_at<std::int32_t>(bitmap, 8)};
    const auto bits = number_at<std::uint16_t>(bitmap, 14);
    const auto compression = number_at<std::uint32_t>(bitmap, 16);
    const auto palette_size = number_at<std::uint32_t>(bitmap, 32);
    const auto rows = height < 0 ? -height : height;
    if (header_size < info_header_size || header_size > bitmap.size() || width <= 0 || width > largest_side ||
        rows == 0 || rows > largest_side || (bits != 24 && bits != 32) || palette_size > 256)
        return std::nullopt;

    std::array<std::uint32_t, 4> masks{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    std::size_t offset = header_size;
    if (compression == masked_rows || compression == masked_rows_with_alpha) {
        if (bits != 32) return std::nullopt;
        // A short header keeps its masks after it; a longer one within.
        const std::size_t count = compression == masked_rows_with_alpha ? 4 : 3;
        const std::size_t at = header_size == info_header_size ? header_size : info_header_size;
        if (header_size == info_header_size) offset += count * 4;
        if (bitmap.size() < at + count * 4) return std::nullopt;
        for (std::size_t index = 0; index < count; ++index)
            masks[index] = number_at<std::uint32_t>(bitmap, at + index * 4);
        if (header_size >= 56) masks[3] = number_at<std::uint32_t>(bitmap, 52);
    } else if (compression != plain_rows) {
        return std::nullopt;
    }
    offset += std::size_t{palette_size} * 4;
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    if (offset > bitmap.size() || (bitmap.size() - offset) / stride < static_cast<std::size_t>(rows))
        return std::nullopt;

    ClipboardImage image{.width = static_cast<std::uint32_t>(width),
                         .height = static_cast<std::uint32_t>(rows)};
    image.rgba.resize(std::size_t{image.width} * image.height * 4);
    bool any_alpha = false;
    for (std::size_t y = 0; y < image.height; ++y) {
        // Rows run from the bottom unless the height is negative.
        const std::size_t source_row = height > 0 ? image.height - 1 - y : y;
        const std::string_view row = bitmap.substr(offset + source_row * stride, stride);
        for (std::size_t x = 0; x < image.width; ++x) {
            char* const out = image.rgba.data() + (y * image.width + x) * 4;
            if (bits == 24) {
                out[0] = row[x * 3 + 2];
                out[1] = row[x * 3 + 1];
                out[2] = row[x * 3];
                out[3] = static_cast<char>(0xFF);
                continue;
            }
            const auto pixel = number_at<std::uint32_t>(row, x * 4);
            const bool plain = compression == plain_rows;
            out[0] = static_cast<char>(channel(pixel, masks[0]));
            out[1] = static_cast<char>(channel(pixel, masks[1]));
            out[2] = static_cast<char>(channel(pixel, masks[2]));
            out[3] = static_cast<char>(plain ? pixel >> 24 : channel(pixel, masks[3]));
            any_alpha = any_alpha || out[3] != 0;
        }
    }
    // Most programs leave the fourth byte at zero when they mean no transparency at all.
    if (bits == 32 && (!any_alpha || (compression != plain_rows && masks[3] == 0)))
        for (std::size_t index = 3; index < image.rgba.size(); index += 4)
            image.rgba[index] = static_cast<char>(0xFF);
    return image;
}

std::string bitmap_of(const ClipboardImage& image) {
    std::string bitmap;
    const auto size = static_cast<std::uint32_t>(std::uint64_t{image.width} * image.height * 4);
    append_number(bitmap, v5_header_size);
    append_number(bitmap, static_cast<std::int32_t>(image.width));
    append_number(bitmap, static_cast<std::int32_t>(image.height));
    append_number(bitmap, std::uint16_t{1});   // planes
    append_number(bitmap, std::uint16_t{32});  // bits a pixel
    append_number(bitmap, masked_rows);
    append_number(bitmap, size);
    for (int unused = 0; unused < 4; ++unused)
        append_number(bitmap, std::uint32_t{0});  // resolution, palette
    for (const std::uint32_t mask : {0x00FF0000U, 0x0000FF00U, 0x000000FFU, 0xFF000000U})
        append_number(bitmap, mask);
    append_number(bitmap, std::uint32_t{0x73524742});  // the colour space is sRGB
    bitmap.append(36 + 12, '\0');                      // its end points and gamma, unused for sRGB
    append_number(bitmap, std::uint32_t{4});           // rendered as a picture
    bitmap.append(12, '\0');                           // no profile
    for (std::size_t y = image.height; y-- > 0;)
        for (std::size_t x = 0; x < image.width; ++x) {
            const char* const pixel = image.rgba.data() + (y * image.width + x) * 4;
            bitmap += pixel[2];
            bitmap += pixel[1];
            bitmap += pixel[0];
            bitmap += pixel[3];
        }
    return bitmap;
}

std::optional<std::string> html_fragment_of(std::string_view data) {
    if (!is_valid_utf8(data)) return std::nullopt;
    const auto start = offset_after(data, "StartFragment:");
    const auto end = offset_after(data, "EndFragment:");
    if (!start || !end || *start >= *end || *end > data.size()) return std::nullopt;
    const auto fragment = data.substr(*start, *end - *start);
    if (!is_valid_utf8(fragment)) return std::nullopt;
    return std::string(fragment);
}

std::string file_drop_block(const std::vector<std::string>& paths) {
    std::string block;
    for (const std::uint32_t field : {20U, 0U, 0U, 0U, 1U})
        for (int shift = 0; shift < 32; shift += 8) block += static_cast<char>((field >> shift) & 0xFF);
    for (const auto& path : paths) {
        append_utf16(block, path);
        append_unit(block, 0);
    }
    append_unit(block, 0);
    return block;
}

}  // namespace bw
