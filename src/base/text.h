#pragma once

#include <charconv>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// All text is UTF-8. A "char" here is a code point, and white space is Unicode's.
/// The views that these functions answer point into their argument.
namespace bw {

inline constexpr char32_t replacement_char = 0xFFFD;

/// Removes the first char of a non-empty `text`. A byte that starts none gives `replacement_char`.
char32_t take_char(std::string_view& text);
void append_char(std::string& text, char32_t character);
bool is_space(char32_t character);
/// In any script.
bool is_letter_or_digit(char32_t character);

bool is_valid_utf8(std::string_view bytes);
std::string to_valid_utf8(std::string_view bytes);

std::size_t char_count(std::string_view text);
std::string_view first_chars(std::string_view text, std::size_t count);
/// At most `count` bytes, never splitting a char.
std::string_view first_bytes(std::string_view text, std::size_t count);

std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
bool is_blank(std::string_view text);

/// Lower case as a reader expects it, with the Greek final sigma at the end of a word ("ΟΔΟΣ" is "οδος").
std::string to_lower(std::string_view text);
/// Full Unicode case folding ("Straße" and "STRASSE" both give "strasse"): the form in which texts are
/// compared without regard to case. Not for showing.
std::string fold_case(std::string_view text);
/// The text with every occurrence of `phrase` removed, whatever the case of either; the rest stays as it was.
std::string remove_ignoring_case(std::string_view text, std::string_view phrase);
/// The text without accents and case, for putting names in the order in which a reader looks for them.
std::string sort_key(std::string_view text);
std::string to_ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

/// Keeps empty pieces; the empty text is one empty piece.
std::vector<std::string_view> split(std::string_view text, char separator);
/// Lines end in "\n" or "\r\n"; a final line break starts no further line.
std::vector<std::string_view> split_lines(std::string_view text);

template <class Texts>
std::string join(const Texts& texts, std::string_view separator) {
    std::string joined;
    std::string_view next_separator;
    for (const auto& text : texts) joined.append(std::exchange(next_separator, separator)).append(text);
    return joined;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

using Placeholders = std::initializer_list<std::pair<std::string_view, std::string_view>>;

/// Replaces each "{name}" that has a value. Inserted text is never searched again.
std::string fill_placeholders(std::string_view text, Placeholders values);

/// The number, when all of `text` is one and it fits.
template <class Number>
std::optional<Number> parse_number(std::string_view text) {
    Number number{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return number;
}

}  // namespace bw
