#include "infrastructure/transforms/word_boundaries.h"

#include "base/text.h"

#include <utf8proc.h>

#include <cctype>
#include <optional>
#include <vector>

namespace bw {
namespace {

/// What an atom of a pattern can begin or end with.
enum class Side { word, other, unknown };

/// One atom of a pattern, without its repetition; `optional` when the repetition allows none.
struct Atom {
    std::string_view text;
    bool optional = false;
};

bool is_word_char(char32_t character) {
    if (is_letter_or_digit(character)) return true;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(character))) {
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_MC:
        case UTF8PROC_CATEGORY_ME:
        case UTF8PROC_CATEGORY_PC: return true;
        default: return false;
    }
}

Side side_of_char(std::string_view text) {
    return is_word_char(take_char(text)) ? Side::word : Side::other;
}

Side both(Side first, Side second) {
    return first == second ? first : Side::unknown;
}

/// The length of the escape at the start of `text` ("\w", "\p{L}", "\x{41}"), or 0 for one that is
/// too rare to take apart here.
std::size_t escape_length(std::string_view text) {
    if (text.size() < 2 || text[1] == 'Q') return 0;
    if ((text[1] == 'p' || text[1] == 'P' || text[1] == 'x') && text.size() > 2 && text[2] == '{') {
        const auto end = text.find('}');
        return end == std::string_view::npos ? 0 : end + 1;
    }
    std::string_view rest = text.substr(1);
    take_char(rest);
    return text.size() - rest.size();
}

/// The length of the class at the start of `text`, its closing bracket included, or 0.
std::size_t class_length(std::string_view text) {
    std::size_t at = 1;
    if (at < text.size() && text[at] == '^') ++at;
    if (at < text.size() && text[at] == ']') ++at;
    while (at < text.size()) {
        if (text[at] == '\\') {
            const auto length = escape_length(text.substr(at));
            if (length == 0) return 0;
            at += length;
        } else if (text.substr(at).starts_with("[:")) {
            const auto end = text.find(":]", at);
            if (end == std::string_view::npos) return 0;
            at = end + 2;
        } else if (text[at] == ']') {
            return at + 1;
        } else {
            ++at;
        }
    }
    return 0;
}

/// The length of the group at the start of `text`, its closing parenthesis included, or 0.
std::size_t group_length(std::string_view text) {
    int depth = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char next = text[at];
        if (next == '\\') {
            const auto length = escape_length(text.substr(at));
            if (length == 0) return 0;
            at += length;
        } else if (next == '[') {
            const auto length = class_length(text.substr(at));
            if (length == 0) return 0;
            at += length;
        } else {
            if (next == '(') ++depth;
            if (next == ')' && --depth == 0) return at + 1;
            ++at;
        }
    }
    return 0;
}

/// The length of a repetition at the start of `text` ("+", "*?", "{2,3}"), or 0 for none.
std::size_t repetition_length(std::string_view text, bool& optional) {
    std::size_t length = 0;
    if (text.starts_with('*') || text.starts_with('?')) {
        optional = true;
        length = 1;
    } else if (text.starts_with('+')) {
        length = 1;
    } else if (text.starts_with('{')) {
        const auto end = text.find('}');
        const auto inside = text.substr(1, end == std::string_view::npos ? 0 : end - 1);
        if (inside.empty() || inside.find_first_not_of("0123456789,") != std::string_view::npos ||
            inside.front() == ',')
            return 0;
        optional = inside.find_first_not_of('0') == std::string_view::npos ||
                   inside.find_first_not_of('0') == inside.find(',');
        length = end + 1;
    }
    if (length > 0 && text.substr(length).starts_with('?')) ++length;
    return length;
}

/// The atoms of a pattern without alternatives at its top, or nothing when it has some or is beyond
/// what is taken apart here.
std::optional<std::vector<Atom>> atoms_of(std::string_view pattern) {
    std::vector<Atom> atoms;
    for (std::size_t at = 0; at < pattern.size();) {
        const char next = pattern[at];
        std::size_t length = 1;
        if (next == '|' || next == ')') return std::nullopt;
        if (next == '\\') length = escape_length(pattern.substr(at));
        if (next == '[') length = class_length(pattern.substr(at));
        if (next == '(') length = group_length(pattern.substr(at));
        if (next != '\\' && next != '[' && next != '(') {
            std::string_view rest = pattern.substr(at);
            take_char(rest);
            length = pattern.size() - at - rest.size();
        }
        if (length == 0) return std::nullopt;
        Atom atom{.text = pattern.substr(at, length), .optional = false};
        at += length;
        at += repetition_length(pattern.substr(at), atom.optional);
        atoms.push_back(atom);
    }
    return atoms;
}

/// What the first or last character of an atom or a pattern can be: `side` is nothing where it
/// matches no character at all.
struct Edge {
    std::optional<Side> side;
    bool can_be_empty = false;
};

Edge edge_of_atom(const Atom& atom, bool first);

/// The first or last character of a sequence of atoms: an atom that can match nothing lets the next
/// one's character through.
Edge edge_of_atoms(const std::vector<Atom>& atoms, bool first) {
    Edge edge{.side = std::nullopt, .can_be_empty = true};
    for (std::size_t index = 0; index < atoms.size(); ++index) {
        const auto here = edge_of_atom(atoms[first ? index : atoms.size() - 1 - index], first);
        if (here.side) edge.side = edge.side ? both(*edge.side, *here.side) : *here.side;
        if (edge.side == Side::unknown || !here.can_be_empty)
            return {.side = edge.side, .can_be_empty = false};
    }
    return edge;
}

/// The edge of each alternative of a group's content, taken together.
Edge edge_of_alternatives(std::string_view content, bool first) {
    Edge edge{.side = std::nullopt, .can_be_empty = false};
    for (std::size_t start = 0;;) {
        // Alternatives end at a bar outside any group or class.
        std::size_t end = start;
        while (end < content.size() && content[end] != '|') {
            std::size_t length = 1;
            if (content[end] == '\\') length = escape_length(content.substr(end));
            if (content[end] == '[') length = class_length(content.substr(end));
            if (content[end] == '(') length = group_length(content.substr(end));
            if (length == 0) return {.side = Side::unknown, .can_be_empty = false};
            end += length;
        }
        const auto atoms = atoms_of(content.substr(start, end - start));
        if (!atoms) return {.side = Side::unknown, .can_be_empty = false};
        const auto here = edge_of_atoms(*atoms, first);
        if (here.side) edge.side = edge.side ? both(*edge.side, *here.side) : *here.side;
        edge.can_be_empty = edge.can_be_empty || here.can_be_empty;
        if (end >= content.size()) break;
        start = end + 1;
    }
    return edge;
}

Side side_of_escape(std::string_view escape) {
    const char kind = escape[1];
    if (kind == 'w' || kind == 'd') return Side::word;
    if (kind == 'W' || kind == 's') return Side::other;
    if (kind == 'p') {
        const auto name = escape.size() > 2 && escape[2] == '{' ? escape.substr(3) : escape.substr(2);
        return name.starts_with('L') || name.starts_with('N') || name.starts_with('M') ? Side::word
                                                                                       : Side::unknown;
    }
    if (std::string_view("tnrfv").contains(kind)) return Side::other;
    // An escaped punctuation mark stands for itself.
    const auto byte = static_cast<unsigned char>(kind);
    return byte < 0x80 && std::ispunct(byte) ? Side::other : Side::unknown;
}

Side side_of_class(std::string_view text) {
    auto inside = text.substr(1, text.size() - 2);
    if (inside.starts_with('^')) return Side::unknown;
    std::optional<Side> side;
    while (!inside.empty()) {
        Side here = Side::unknown;
        if (inside.front() == '\\') {
            const auto length = escape_length(inside);
            here = side_of_escape(inside.substr(0, length));
            inside.remove_prefix(length);
        } else if (inside.starts_with("[:")) {
            const auto end = inside.find(":]");
            const auto name = inside.substr(2, end - 2);
            here = name == "alpha" || name == "alnum" || name == "digit" || name == "upper" ||
                           name == "lower" || name == "word"
                       ? Side::word
                       : Side::unknown;
            inside.remove_prefix(end + 2);
        } else {
            const auto from = take_char(inside);
            here = is_word_char(from) ? Side::word : Side::other;
            if (inside.size() > 1 && inside.front() == '-') {
                // A range keeps to one side when both its ends are letters or digits of one kind.
                inside.remove_prefix(1);
                const auto to = take_char(inside);
                const bool same_block = (from >= 'a' && to <= 'z') || (from >= 'A' && to <= 'Z') ||
                                        (from >= '0' && to <= '9') || (from >= 0x80 && to >= 0x80);
                here = here == Side::word && is_word_char(to) && same_block ? Side::word : Side::unknown;
            }
        }
        side = side ? both(*side, here) : here;
        if (side == Side::unknown) return Side::unknown;
    }
    return side.value_or(Side::unknown);
}

Side side_of_group(std::string_view text, bool first, bool& can_be_empty) {
    auto content = text.substr(1, text.size() - 2);
    if (content.starts_with("?P<") || content.starts_with("?<")) {
        content.remove_prefix(content.find('>') + 1);
    } else if (content.starts_with('?')) {
        const auto colon = content.find(':');
        // A group of flags alone, or a kind of group that RE2 lacks.
        if (colon == std::string_view::npos ||
            content.substr(1, colon - 1).find_first_not_of("imsU-") != std::string_view::npos)
            return Side::unknown;
        content.remove_prefix(colon + 1);
    }
    const auto edge = edge_of_alternatives(content, first);
    can_be_empty = edge.can_be_empty;
    return edge.side.value_or(Side::unknown);
}

Edge edge_of_atom(const Atom& atom, bool first) {
    const auto text = atom.text;
    bool can_be_empty = atom.optional;
    Side side = Side::unknown;
    if (text.starts_with('\\'))
        side = side_of_escape(text);
    else if (text.starts_with('['))
        side = side_of_class(text);
    else if (text.starts_with('(')) {
        bool group_can_be_empty = false;
        side = side_of_group(text, first, group_can_be_empty);
        can_be_empty = can_be_empty || group_can_be_empty;
    } else if (text != "." && text != "^" && text != "$")
        side = side_of_char(text);
    return {.side = side, .can_be_empty = can_be_empty};
}

/// The side of a pattern's first or last character, known only where it never matches nothing.
Side side_of_edge(const std::vector<Atom>& atoms, bool first) {
    const auto edge = edge_of_atoms(atoms, first);
    return edge.can_be_empty ? Side::unknown : edge.side.value_or(Side::unknown);
}

/// Whether the backslash at `at` opens an escape, rather than being escaped itself.
bool opens_escape(std::string_view text, std::size_t at) {
    std::size_t count = 0;
    while (at > count && text[at - count - 1] == '\\') ++count;
    return count % 2 == 0;
}

/// Whether a group of flags anywhere in the pattern sets x, under which spaces and comments are no
/// part of what is matched.
bool sets_extended(std::string_view pattern) {
    for (auto at = pattern.find("(?"); at != std::string_view::npos; at = pattern.find("(?", at + 2)) {
        const auto flags = pattern.substr(at + 2, pattern.find_first_of(":)", at + 2) - at - 2);
        if (flags.find_first_not_of("imsxU-") == std::string_view::npos && flags.contains('x')) return true;
    }
    return false;
}

}  // namespace

WordBoundaries take_word_boundaries(std::string_view pattern) {
    WordBoundaries unchanged{.pattern = std::string(pattern), .before = false, .after = false};
    // Flags at the start stay at the start. With x, spaces and comments could follow the boundary.
    std::size_t flags_end = 0;
    while (pattern.substr(flags_end).starts_with("(?")) {
        const auto close = pattern.find(')', flags_end);
        if (close == std::string_view::npos) return unchanged;
        const auto flags = pattern.substr(flags_end + 2, close - flags_end - 2);
        if (flags.empty() || flags.find_first_not_of("imsU-") != std::string_view::npos) break;
        flags_end = close + 1;
    }
    if (sets_extended(pattern)) return unchanged;
    const auto flags = pattern.substr(0, flags_end);
    auto body = pattern.substr(flags_end);
    const bool leading = body.starts_with("\\b");
    if (leading) body.remove_prefix(2);
    const bool trailing = body.size() >= 2 && body.ends_with("\\b") && opens_escape(body, body.size() - 2);
    if (trailing) body.remove_suffix(2);
    if ((!leading && !trailing) || body.empty()) return unchanged;
    const auto atoms = atoms_of(body);
    if (!atoms || atoms->empty()) return unchanged;

    const auto first = leading ? side_of_edge(*atoms, true) : Side::unknown;
    const auto last = trailing ? side_of_edge(*atoms, false) : Side::unknown;
    WordBoundaries result{
        .pattern = std::string(flags), .before = first != Side::unknown, .after = last != Side::unknown};
    if (!result.before && !result.after) return unchanged;
    if (first == Side::word) result.pattern += R"((?:\A|([^\w])))";
    if (first == Side::other) result.pattern += R"(([\w]))";
    if (leading && first == Side::unknown) result.pattern += R"(\b)";
    result.pattern += "(?:";
    result.pattern += body;
    result.pattern += ")";
    if (last == Side::word) result.pattern += R"((?:\z|([^\w])))";
    if (last == Side::other) result.pattern += R"(([\w]))";
    if (trailing && last == Side::unknown) result.pattern += R"(\b)";
    return result;
}

}  // namespace bw
