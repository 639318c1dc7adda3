/*
 * Handles UTF-8 text, mostly by decoding one code point at a time. `take_char` cuts a code point
 * off the front of a view, and the loops built on it run until the view is empty, so it has to
 * advance even over broken bytes. Functions that answer views narrow their argument, while those
 * that change characters build a new string, largely through `append_char`. Categories and case
 * mappings come from utf8proc; splitting and replacing compare plain bytes.
 */
#include "base/text.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace bw {
namespace {

// Bytes of the form 10xxxxxx continue a code point, and any other byte counts as the start of one.
bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

bool is_letter(char32_t character) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(character))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO: return true;
        default: return false;
    }
}

char ascii_lower(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

template <class Map>
std::string map_chars(std::string_view text, Map map) {
    std::string mapped;
    // A broken byte comes back as U+FFFD, which takes three bytes, so the result can outgrow the
    // space reserved.
    mapped.reserve(text.size());
    while (!text.empty()) append_char(mapped, map(take_char(text)));
    return mapped;
}

}  // namespace

char32_t take_char(std::string_view& text) {
    utf8proc_int32_t character = 0;
    const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                         std::ssize(text), &character);
    // A failed decode uses up just one byte, so decoding resumes at the next: the byte FF followed
    // by "a" gives `replacement_char`, then 'a'. An empty view must not come here, since there
    // would be nothing to remove.
    text.remove_prefix(length > 0 ? static_cast<std::size_t>(length) : 1);
    return length > 0 ? static_cast<char32_t>(character) : replacement_char;
}

void append_char(std::string& text, char32_t character) {
    // Four bytes hold the longest UTF-8 encoding of a code point.
    std::array<utf8proc_uint8_t, 4> bytes{};
    const auto length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(character), bytes.data());
    text.append(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(length));
}

bool is_space(char32_t character) {
    // Tab to carriage return and U+0085 are control characters by category, so the separator
    // categories below would miss them. The no-break space, U+00A0, is the first one left to those
    // categories.
    if (character < 0xA0)
        return character == ' ' || (character >= '\t' && character <= '\r') || character == 0x85;
    const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(character));
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
           category == UTF8PROC_CATEGORY_ZP;
}

bool is_letter_or_digit(char32_t character) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(character))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO: return true;
        default: return false;
    }
}

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto before = bytes.size();
        // A genuine U+FFFD in the text takes three bytes, so the replacement character with only
        // one byte consumed can only mean a failed decode.
        if (take_char(bytes) == replacement_char && before - bytes.size() == 1) return false;
    }
    return true;
}

std::string to_valid_utf8(std::string_view bytes) {
    return map_chars(bytes, [](char32_t character) { return character; });
}

std::size_t char_count(std::string_view text) {
    // Counts the bytes that start a character: "é" has two bytes, one of them a continuation, and
    // counts as 1. Nothing is decoded, so in broken text a stray continuation byte adds nothing
    // here, although `take_char` would give a character for it.
    return text.size() - static_cast<std::size_t>(std::ranges::count_if(text, is_continuation));
}

std::string_view first_chars(std::string_view text, std::size_t count) {
    auto rest = text;
    // Skips the characters in a copy; the bytes that the copy lost are the length of the prefix. A
    // text with fewer characters comes back whole.
    for (; count > 0 && !rest.empty(); --count) take_char(rest);
    return text.substr(0, text.size() - rest.size());
}

// Moves the cut back while the byte just after it continues a character. For "aé", which is three
// bytes, a count of 2 would split the "é", so it drops to 1 and leaves "a". A count at or above
// the size gives the whole text.
std::string_view first_bytes(std::string_view text, std::size_t count) {
    while (count > 0 && count < text.size() && is_continuation(text[count])) --count;
    return text.substr(0, count);
}

std::string_view trim_start(std::string_view text) {
    // `rest` runs one character ahead of `text`, which follows only after a space, so the first
    // character that is no space is kept.
    for (auto rest = text; !rest.empty() && is_space(take_char(rest));) text = rest;
    return text;
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty()) {
        // Asking for one byte less makes `first_bytes` back up to the start of the last character,
        // so a space of several bytes is tested and dropped whole.
        const auto before_last = first_bytes(text, text.size() - 1);
        if (!is_blank(text.substr(before_last.size()))) break;
        text = before_last;
    }
    return text;
}

std::string_view trim(std::string_view text) {
    return trim_end(trim_start(text));
}

bool is_blank(std::string_view text) {
    return trim_start(text).empty();
}

std::string to_lower(std::string_view text) {
    constexpr char32_t capital_sigma = 0x03A3;
    constexpr char32_t final_sigma = 0x03C2;
    std::string lowered;
    lowered.reserve(text.size());
    bool after_letter = false;
    while (!text.empty()) {
        const char32_t character = take_char(text);
        char32_t lower = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(character)));
        // Only a capital sigma depends on its neighbours: it takes the final form after a letter
        // when no letter follows. One that stands alone becomes the ordinary small sigma.
        if (character == capital_sigma && after_letter) {
            auto rest = text;
            if (rest.empty() || !is_letter(take_char(rest))) lower = final_sigma;
        }
        append_char(lowered, lower);
        after_letter = is_letter(character);
    }
    return lowered;
}

namespace {

/// The full case folding of one character, appended to `folded`.
void append_folded(std::string& folded, char32_t character) {
    std::array<utf8proc_int32_t, 4> mapped{};
    int boundclass = 0;
    const auto length = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(character), mapped.data(),
                                                std::ssize(mapped), UTF8PROC_CASEFOLD, &boundclass);
    // A negative length is an error, and one above the array's size tells how much room was
    // needed. Either way the character goes in unfolded.
    if (length <= 0 || length > std::ssize(mapped)) return append_char(folded, character);
    for (std::ptrdiff_t at = 0; at < length; ++at)
        append_char(folded, static_cast<char32_t>(mapped[static_cast<std::size_t>(at)]));
}

}  // namespace

std::string fold_case(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    while (!text.empty()) append_folded(folded, take_char(text));
    return folded;
}

std::string sort_key(std::string_view text) {
    utf8proc_uint8_t* mapped = nullptr;
    // Decomposing parts a letter from its accents so that these can be stripped: "É" and "e" both
    // give "e".
    const auto length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(text.data()), std::ssize(text), &mapped,
        static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK | UTF8PROC_CASEFOLD));
    // Invalid UTF-8 makes the mapping fail. `fold_case` copes with it, but that key keeps its
    // accents.
    if (length < 0) return fold_case(text);
    std::string key(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
    // utf8proc allocates the result with malloc and leaves it to the caller to free.
    std::free(mapped);
    return key;
}

std::string remove_ignoring_case(std::string_view text, std::string_view phrase) {
    const auto wanted = fold_case(phrase);
    // An empty phrase would match without moving on, and the search below would not end.
    if (wanted.empty()) return std::string(text);
    // The folded text, and for each character the offsets where it starts in both texts.
    std::string folded;
    std::vector<std::pair<std::size_t, std::size_t>> starts;
    for (auto rest = text; !rest.empty();) {
        starts.emplace_back(text.size() - rest.size(), folded.size());
        append_folded(folded, take_char(rest));
    }
    // An entry for the end of the text, so that a match reaching the very end also finds its
    // boundary.
    starts.emplace_back(text.size(), folded.size());
    std::string kept;
    std::size_t copied = 0;
    std::size_t from = 0;
    // A match counts only where it starts and ends at whole characters of the text.
    const auto character_at = [&](std::size_t folded_offset) {
        // Binary search works because the folded offsets grow in text order.
        const auto found =
            std::ranges::lower_bound(starts, folded_offset, {}, &std::pair<std::size_t, std::size_t>::second);
        return found != starts.end() && found->second == folded_offset ? found : starts.end();
    };
    for (auto at = folded.find(wanted); at != std::string::npos; at = folded.find(wanted, from)) {
        // Folding changes lengths, so a match is mapped back to offsets in the original. "Xßy"
        // folds to "xssy": "SS" matches folded bytes 1 to 3, which are bytes 1 to 3 of the
        // original, and leaves "Xy". "S" would end inside the folded "ß", so it removes nothing.
        const auto begin = character_at(at);
        const auto end = character_at(at + wanted.size());
        if (begin == starts.end() || end == starts.end()) {
            // Goes on one byte later, since an overlapping match may still fall on whole
            // characters.
            from = at + 1;
            continue;
        }
        kept.append(text.substr(copied, begin->first - copied));
        copied = end->first;
        from = at + wanted.size();
    }
    kept.append(text.substr(copied));
    return kept;
}

std::string to_ascii_lower(std::string_view text) {
    std::string lowered(text);
    // Bytes outside A to Z stay as they are, so characters of several bytes are not damaged.
    std::ranges::transform(lowered, lowered.begin(), ascii_lower);
    return lowered;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (auto end = text.find(separator); end != std::string_view::npos; end = text.find(separator)) {
        pieces.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    // Added even when empty, so the result has at least one piece, which `split_lines` relies on
    // when it calls `back`.
    pieces.push_back(text);
    return pieces;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    auto lines = split(text, '\n');
    // "a\r\n" splits into "a\r" and an empty piece, which goes; the loop then strips the "\r". An
    // empty text gives no lines.
    if (lines.back().empty()) lines.pop_back();
    for (auto& line : lines)
        if (line.ends_with('\r')) line.remove_suffix(1);
    return lines;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` is found at offset 0 each time, so the loop would not end.
    if (from.empty()) return std::string(text);
    std::string replaced;
    for (auto at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
        replaced.append(text.substr(0, at)).append(to);
        // The search goes on behind the match in the source, so inserted text is not searched:
        // replacing "a" by "aa" ends.
        text.remove_prefix(at + from.size());
    }
    return replaced.append(text);
}

std::string fill_placeholders(std::string_view text, Placeholders values) {
    std::string filled;
    for (auto open = text.find('{'); open != std::string_view::npos; open = text.find('{')) {
        filled.append(text.substr(0, open));
        text.remove_prefix(open + 1);
        const auto* const named = std::ranges::find_if(values, [&](const auto& value) {
            return text.starts_with(value.first) && text.substr(value.first.size()).starts_with('}');
        });
        if (named == values.end()) {
            // Only the brace is copied, and the search resumes right behind it. With a value x for
            // "name", "{{name}" therefore becomes "{x".
            filled += '{';
        } else {
            filled.append(named->second);
            text.remove_prefix(named->first.size() + 1);
        }
    }
    return filled.append(text);
}

}  // namespace bw
