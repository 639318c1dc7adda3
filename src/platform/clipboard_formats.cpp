#include "platform/clipboard_formats.h"

#include "base/text.h"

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

}  // namespace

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
