// base/text.cpp needs utf8proc, which has no MinGW build here. The few of its functions that the platform
// layer calls come from the system instead, for this test program only.
#include "base/text.h"
#include "platform/windows/win32.h"

namespace bw {

bool is_valid_utf8(std::string_view bytes) {
    return bytes.empty() || ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                                  static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

std::string to_ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

char32_t take_char(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || length > text.size() || !is_valid_utf8(text.substr(0, length))) {
        text.remove_prefix(1);
        return replacement_char;
    }
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t index = 1; index < length; ++index)
        character = (character << 6) | (static_cast<unsigned char>(text[index]) & 0x3F);
    text.remove_prefix(length);
    return character;
}

// The headers that this program reads have only ASCII blanks.
std::string_view trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const auto start = text.find_first_not_of(blanks);
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        auto line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

}  // namespace bw
