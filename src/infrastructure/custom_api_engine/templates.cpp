/*
 * Fills text templates from a map of named values and looks up values in a JSON document by path.
 * Rendering takes two passes: the {{#if name}} blocks are settled first, then the {{name}}
 * placeholders in the text that is left are swapped for their values. Values go in last and are
 * not scanned again, so braces inside a value stay plain text. The names a template uses can also
 * be listed without rendering it, from the same patterns.
 */
#include "base/log.h"
#include "base/text.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"
#include "infrastructure/http/url.h"

#include <nlohmann/json.hpp>
#include <re2/re2.h>

#include <array>
#include <charconv>
#include <variant>

namespace bw {
namespace {

// Word characters and white space as Unicode counts them, not only ASCII's.
#define BW_WORD R"([\p{L}\p{M}\p{Nd}\p{Pc}\x{200C}\x{200D}])"
// A name starts with a word character, so {{#if x}} is not taken for a placeholder; dots may
// follow, as in steps.1.token.
#define BW_NAME "(" BW_WORD "(?:" BW_WORD "|\\.)*)"
// The body is matched lazily, so a block ends at the first {{/if}} after its tag and blocks do not
// nest. Group 1 is the name and group 2 the body, in the order replace_matches hands them on.
constexpr std::string_view block_pattern =
    R"(\{\{#if[\s\p{Z}\x{85}]+)" BW_NAME R"(\}\}((?s:.*?))\{\{/if\}\})";
constexpr std::string_view placeholder_pattern = R"(\{\{)" BW_NAME R"(\}\})";
constexpr std::string_view opening_tag_pattern = R"(\{\{#if[\s\p{Z}\x{85}]+)" BW_NAME R"(\}\})";
#undef BW_NAME
#undef BW_WORD

// The three expressions are built once, on the first call, and shared from then on. Whatever is
// neither the block nor the placeholder pattern gets the opening tag's expression, so a fourth
// pattern needs a branch of its own.
const RE2& compiled(std::string_view pattern) {
    static const RE2 block(block_pattern);
    static const RE2 placeholder(placeholder_pattern);
    static const RE2 opening_tag(opening_tag_pattern);
    if (pattern == block_pattern) return block;
    return pattern == placeholder_pattern ? placeholder : opening_tag;
}

std::vector<std::string> first_groups(std::string_view text, const RE2& pattern) {
    std::vector<std::string> found;
    re2::StringPiece input(text.data(), text.size());
    std::string name;
    while (RE2::FindAndConsume(&input, pattern, &name)) found.push_back(name);
    return found;
}

// Adds no surrounding quotes, so a placeholder must stand between quotes in the template to give a
// JSON string.
std::string json_escaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                    out += fmt::format("\\u{:04x}", static_cast<unsigned char>(c));
                else
                    out += c;
        }
    }
    return out;
}

bool holds_true(const VariableContext& context, std::string_view name) {
    const auto found = context.find(name);
    if (found == context.end()) return false;
    const auto& value = found->second;
    return !value.empty() && value != "0" && value != "null" && value != "false";
}

/// Calls `each` with the whole match and its groups, left to right and without overlap, and gives the text
/// with every match replaced by what `each` appended.
template <class Each>
std::string replace_matches(std::string_view text, const RE2& pattern, Each each) {
    std::string out;
    std::array<re2::StringPiece, 3> groups;
    // The placeholder pattern has one group, so two entries are filled and the third stays empty.
    // A match must not be empty, or `from` would stand still and the loop would not end.
    const int count = std::min(3, pattern.NumberOfCapturingGroups() + 1);
    std::size_t from = 0;
    while (from <= text.size() && pattern.Match(re2::StringPiece(text.data(), text.size()), from, text.size(),
                                                RE2::UNANCHORED, groups.data(), count)) {
        const auto start = static_cast<std::size_t>(groups[0].data() - text.data());
        out.append(text.substr(from, start - from));
        each(out, start, std::string_view(groups[1].data(), groups[1].size()),
             std::string_view(groups[2].data(), groups[2].size()));
        from = start + groups[0].size();
    }
    if (from < text.size()) out.append(text.substr(from));
    return out;
}

}  // namespace

std::string render_template(std::string_view text, const VariableContext& context, TemplateEscape escape) {
    if (!text.contains("{{")) return std::string(text);
    const std::string kept =
        replace_matches(text, compiled(block_pattern),
                        [&](std::string& out, std::size_t, std::string_view name, std::string_view content) {
                            if (holds_true(context, name)) out.append(content);
                        });
    // This offset and `position` both count in `kept`, before any value goes in, so a '?' inside a
    // value has no effect. In /{{m}}?q={{prompt}} the '?' is at 6 and the prompt at 9, so the
    // prompt is encoded; without a '?' the search gives npos and it is not.
    const auto query_start = kept.find('?');
    return replace_matches(
        kept, compiled(placeholder_pattern),
        [&](std::string& out, std::size_t position, std::string_view name, std::string_view) {
            const auto found = context.find(name);
            if (found == context.end()) {
                log::warn("[CustomAPI] Variable '{}' not found in context, using empty string", name);
                return;
            }
            const auto& value = found->second;
            if (escape == TemplateEscape::json)
                out += json_escaped(value);
            else if (escape == TemplateEscape::url && name == "prompt" && query_start < position)
                out += percent_encode(value);
            else
                out += value;
        });
}

TemplateReferences template_references(std::string_view text) {
    // Names inside a block are listed even if rendering would drop that block, and so is the name
    // of an opening tag that is never closed.
    return {first_groups(text, compiled(placeholder_pattern)),
            first_groups(text, compiled(opening_tag_pattern))};
}

// One leading '+' is allowed, and the rest must be digits whose value fits 64 bits: "+7" gives 7,
// while "", "-7" and "7a" give nothing.
std::optional<std::uint64_t> read_decimal(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    std::uint64_t number = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || failure != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// Trims first, unlike holds_true, so " 0 " is false here but true as the value behind a block's
// condition.
bool is_true_value(std::string_view rendered) {
    const auto value = trim(rendered);
    return !value.empty() && value != "0" && value != "null" && value != "false";
}

namespace {

using PathElement = std::variant<std::string, std::uint64_t>;

// Turns data[1].url into "data", 1, "url". Empty pieces are skipped, and a piece that opens with
// '[' adds no key before its index.
std::vector<PathElement> path_elements(std::string_view path) {
    std::vector<PathElement> elements;
    for (const auto piece : split(path, '.')) {
        if (piece.empty()) continue;
        const auto bracket = piece.find('[');
        if (bracket != 0) elements.emplace_back(std::string(piece.substr(0, bracket)));
        if (bracket == std::string_view::npos) continue;
        for (auto open = bracket; open != std::string_view::npos; open = piece.find('[', open + 1)) {
            const auto close = piece.find(']', open);
            if (close == std::string_view::npos) break;
            if (const auto index = read_decimal(piece.substr(open + 1, close - open - 1)))
                elements.emplace_back(*index);
            open = close;
        }
    }
    return elements;
}

}  // namespace

// The result points into `document` and lasts only as long as that does. An empty path gives the
// document itself; a missing step and a final JSON null both give nullptr.
const Json* extract_json_path(const Json& document, std::string_view path) {
    const Json* at = &document;
    for (const auto& element : path_elements(path)) {
        if (const auto* key = std::get_if<std::string>(&element)) {
            if (at->is_object()) {
                const auto found = at->find(*key);
                if (found == at->end()) return nullptr;
                at = &*found;
                continue;
            }
            // "choices.0.message" reads as "choices[0].message": a key of digits on a list is its index.
            const auto index = at->is_array() ? read_decimal(*key) : std::nullopt;
            if (!index || key->starts_with('+') || *index >= at->size()) return nullptr;
            at = &(*at)[*index];
        } else {
            const auto index = std::get<std::uint64_t>(element);
            if (!at->is_array() || index >= at->size()) return nullptr;
            at = &(*at)[index];
        }
    }
    return at->is_null() ? nullptr : at;
}

}  // namespace bw
