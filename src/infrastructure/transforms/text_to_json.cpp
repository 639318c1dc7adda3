/*
 * Rewrites text of unknown form as indented JSON by trying one reader after another. Each from_
 * function returns nothing when the text does not fit its form, and control moves on to the next,
 * so the order decides what an ambiguous text becomes. from_lines stands last because it accepts
 * any text. Nesting that is too deep ends the search with an error instead of passing the text on.
 */
#include "infrastructure/transforms/text_to_json.h"

#include "base/json.h"
#include "base/text.h"
#include "infrastructure/transforms/limits.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace bw {
namespace {

// Thrown from any level of xml_value and caught in text_to_json. An empty optional would mean "not
// XML" and send the text on to the later readers.
struct TooDeep {};

// Builds an element's value by recursion: attributes go under "@name", child elements under their
// own name. `<a>hi</a>` gives the plain string "hi", while `<a x="1">hi</a>` gives {"@x": "1",
// "#text": "hi"}.
Json xml_value(const pugi::xml_node& element, std::size_t depth) {
    if (depth > max_document_depth) throw TooDeep{};
    Json object = Json::object();
    for (const auto& attribute : element.attributes())
        object[fmt::format("@{}", attribute.name())] = attribute.value();
    std::string text;
    // Names whose value is already an array. For three `<i>` children holding 1, 2 and 3, the
    // first is stored as "1", the second turns that into ["1", "2"], and the third is appended.
    std::set<std::string, std::less<>> repeated;
    for (const auto& child : element.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
            continue;
        }
        if (child.type() != pugi::node_element) continue;
        auto value = xml_value(child, depth + 1);
        const std::string name = child.name();
        if (!object.contains(name))
            object[name] = std::move(value);
        else if (repeated.contains(name))
            object[name].push_back(std::move(value));
        else {
            object[name] = Json::array({std::move(object[name]), std::move(value)});
            repeated.insert(name);
        }
    }
    const auto trimmed = trim(text);
    // Must run before "#text" is added: an object still empty here means no attributes and no
    // child elements, so the text alone is the value, "" for an empty element.
    if (object.empty()) return std::string(trimmed);
    if (!trimmed.empty()) object["#text"] = std::string(trimmed);
    return object;
}

std::optional<Json> from_xml(std::string_view text) {
    if (!trim(text).starts_with('<')) return std::nullopt;
    pugi::xml_document document;
    // No DOCTYPE processing: entities declared in the text are never expanded or fetched.
    const auto parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_doctype);
    if (!parsed) return std::nullopt;
    std::vector<pugi::xml_node> roots;
    for (const auto& child : document.children()) {
        if (child.type() == pugi::node_element) roots.push_back(child);
        if (child.type() == pugi::node_pcdata && !is_blank(child.value())) return std::nullopt;
    }
    // pugixml does not insist on a single root, so `<a/><b/>` parses, but is turned down here.
    if (roots.size() != 1) return std::nullopt;
    Json result = Json::object();
    result[roots.front().name()] = xml_value(roots.front(), 1);
    return result;
}

std::optional<Json> from_ini(std::string_view text) {
    Json result = Json::object();
    // Where pairs are stored: the top level until the first header. A header line adds its key and
    // resets this pointer in one step, so no later insertion into the top level can leave it
    // stale.
    Json* section = &result;
    bool has_pair = false;
    for (const auto raw_line : split_lines(text)) {
        const auto line = trim(raw_line);
        if (line.empty() || line.starts_with(';') || line.starts_with('#')) continue;
        if (line.starts_with('[') && line.ends_with(']') && line.size() > 2) {
            section = &result[std::string(trim(line.substr(1, line.size() - 2)))];
            // A new key starts as null, and making it an object lets a section without pairs come
            // out as {}. A section header met again keeps its object, and further pairs join it.
            if (!section->is_object()) *section = Json::object();
            continue;
        }
        // The first sign splits the line, so "k=a=b" gives the key "k" and the value "a=b". One
        // line without a key and a sign rejects the whole text. A repeated key keeps its last
        // value.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) return std::nullopt;
        (*section)[std::string(trim(line.substr(0, equals)))] = std::string(trim(line.substr(equals + 1)));
        has_pair = true;
    }
    // Headers or "#" lines alone are not enough to call a text INI.
    if (!has_pair) return std::nullopt;
    return result;
}

/// Fields by RFC 4180: a quoted field may hold the separator, line breaks and doubled quotes.
std::optional<std::vector<std::vector<std::string>>> split_records(std::string_view text, char separator) {
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    // Set from a field's opening quote until its separator or line break. It tells an empty quoted
    // field from no field at all, and bars anything else after the closing quote.
    bool was_quoted = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char next = text[at];
        if (quoted) {
            if (next != '"')
                field += next;
            else if (at + 1 < text.size() && text[at + 1] == '"')
                field += text[++at];
            else
                quoted = false;
        } else if (next == '"' && field.empty() && !was_quoted) {
            // A quote opens a quoted field only as its first character; elsewhere, as in 5", it is
            // kept as text.
            quoted = was_quoted = true;
        } else if (next == separator) {
            rows.back().push_back(std::exchange(field, {}));
            was_quoted = false;
        } else if (next == '\n' || next == '\r') {
            if (next == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
            rows.back().push_back(std::exchange(field, {}));
            was_quoted = false;
            rows.emplace_back();
        } else {
            if (was_quoted) return std::nullopt;
            field += next;
        }
    }
    if (quoted) return std::nullopt;
    // The last field has no separator after it. "a," still gets its empty second field, while
    // "a,b" with a final line break adds nothing.
    if (!field.empty() || was_quoted || !rows.back().empty()) rows.back().push_back(std::move(field));
    std::erase_if(rows, [](const auto& row) { return row.empty() || (row.size() == 1 && is_blank(row[0])); });
    return rows;
}

std::size_t word_count(std::string_view text) {
    std::size_t words = 0;
    bool in_word = false;
    for (const char next : text) {
        const bool space = next == ' ' || next == '\t' || next == '\n' || next == '\r';
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    return words;
}

/// Whether a first row names columns, rather than being the first line of prose that happens to hold
/// as many commas as the next: a name is a short label, never a sentence.
bool names_columns(const std::vector<std::string>& row) {
    constexpr std::size_t longest_name = 64;
    constexpr std::size_t most_words = 6;
    return std::ranges::none_of(row, [](const std::string& cell) {
        const auto name = trim(cell);
        const auto words = word_count(name);
        // A single word may end in a mark: "No." passes as a name, "It rained." does not.
        const bool ends_sentence = name.ends_with('.') || name.ends_with('!') || name.ends_with('?');
        return name.size() > longest_name || words > most_words || (ends_sentence && words > 1);
    });
}

/// The names of the columns as keys: a repeated name gets "_2", "_3" and so on, a blank one the
/// column's number, so that no column is lost.
std::vector<std::string> column_keys(const std::vector<std::string>& names) {
    std::vector<std::string> keys;
    std::set<std::string, std::less<>> taken;
    for (std::size_t column = 0; column < names.size(); ++column) {
        const std::string name =
            is_blank(names[column]) ? fmt::format("column_{}", column + 1) : names[column];
        std::string key = name;
        // Tries suffixes until one is free, also against names that already look numbered: a, a,
        // a_2 become a, a_2, a_2_2.
        for (int count = 2; taken.contains(key); ++count) key = fmt::format("{}_{}", name, count);
        taken.insert(key);
        keys.push_back(std::move(key));
    }
    return keys;
}

// Takes the first separator that gives at least two rows of equal width, two or more columns, and
// a first row fit for names. With "a;b" above "1,5;2,5", the comma gives a first row of one cell
// and is passed over, then the semicolon gives {"a": "1,5", "b": "2,5"}.
std::optional<Json> from_table(std::string_view text) {
    for (const char separator : {'\t', ',', ';'}) {
        const auto rows = split_records(text, separator);
        if (!rows || rows->size() < 2) continue;
        const auto width = rows->front().size();
        if (width < 2 ||
            std::ranges::any_of(
                *rows, [&](const auto& row) { return row.size() != width; }) ||
            !names_columns(rows->front()))
            continue;
        const auto keys = column_keys(rows->front());
        Json result = Json::array();
        for (std::size_t row = 1; row < rows->size(); ++row) {
            Json record = Json::object();
            for (std::size_t column = 0; column < width; ++column)
                record[keys[column]] = (*rows)[row][column];
            result.push_back(std::move(record));
        }
        return result;
    }
    return std::nullopt;
}

// Cannot fail: a blank text gives an empty array, and the lines kept are not trimmed.
Json from_lines(std::string_view text) {
    Json lines = Json::array();
    for (const auto line : split_lines(text))
        if (!is_blank(line)) lines.push_back(std::string(line));
    return lines;
}

}  // namespace

Result<std::string> text_to_json(std::string_view text) {
    // Excessive depth is recognised by the wording of parse_json's error, so the two must change
    // together. Any other parse error just means the text is not JSON.
    if (auto json = parse_json(text))
        return dump_json(*json, JsonStyle::pretty);
    else if (json.error().contains("recursion limit"))
        return fail("nesting deeper than {} levels", max_json_depth);
    try {
        if (auto xml = from_xml(text)) return dump_json(*xml, JsonStyle::pretty);
    } catch (const TooDeep&) {
        return fail("nesting deeper than {} levels", max_document_depth);
    }
    if (auto ini = from_ini(text)) return dump_json(*ini, JsonStyle::pretty);
    if (auto table = from_table(text)) return dump_json(*table, JsonStyle::pretty);
    return dump_json(from_lines(text), JsonStyle::pretty);
}

}  // namespace bw
