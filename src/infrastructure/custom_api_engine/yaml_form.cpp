/*
 * Reads a configuration from YAML and writes one back, with JSON as the form in between. For
 * reading, libyaml's events become a tree of nodes, the tree becomes JSON guided by the shapes of
 * the target records, and the ordinary JSON reader fills the configuration. During the conversion
 * the place of each value is noted, so an error from the JSON reader can be reported with the YAML
 * line and column. For writing, the configuration's JSON is walked and sent to libyaml's emitter.
 * Limits on depth, on converted nodes and on the size reached through aliases keep a short text
 * from growing into a huge tree.
 */
#include "base/scope_exit.h"
#include "base/text.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"

#include <nlohmann/json.hpp>
#include <yaml.h>

#include <array>
#include <charconv>
#include <deque>
#include <map>
#include <optional>

namespace bw {
namespace {

// Counts mappings and sequences open at the same time: the 128th may still open, the 129th fails.
// Scalars do not count.
constexpr std::size_t max_depth = 128;
// Conversions allowed for each counted event. An alias has its whole target converted again, so
// the work can exceed the size of the text; a count of 50 events allows 5000 conversions.
constexpr std::size_t alias_factor = 100;
/// What the values reached through aliases may add up to: a few anchors used again now and then stay far
/// below it, while aliases of aliases of a long text, which double at each level, meet it early.
constexpr std::size_t max_alias_bytes = std::size_t{4} << 20;
/// What each node reached through an alias costs beyond its text, so that many small ones count too.
constexpr std::size_t alias_node_cost = 32;
// The long forms into which libyaml resolves the short tags !!null and !!int.
constexpr std::string_view null_tag = "tag:yaml.org,2002:null";
constexpr std::string_view int_tag = "tag:yaml.org,2002:int";

struct Node;

/// A value in its place: the node itself, or an alias that names it.
struct Child {
    // Points into Document::nodes and owns nothing. Through aliases, several children can share
    // one node.
    const Node* node = nullptr;
    bool alias = false;
};

// The defaults describe an empty plain scalar, which is what read_document relies on when the text
// holds no document.
struct Node {
    enum class Kind { scalar, mapping, sequence } kind = Kind::scalar;
    std::string text;
    std::string tag;
    yaml_scalar_style_t style = YAML_PLAIN_SCALAR_STYLE;
    // Line and column count from 1; 0 means the node did not come from the text.
    std::size_t line = 0;
    std::size_t column = 0;
    std::vector<Child> children;  ///< a mapping's keys and values alternate

    [[nodiscard]] bool plain() const { return style == YAML_PLAIN_SCALAR_STYLE; }
    /// A local tag names an enumeration's variant: !POST, !api_key_header.
    [[nodiscard]] bool has_local_tag() const { return tag.starts_with('!') && !tag.starts_with("!!"); }
    [[nodiscard]] std::string_view kind_name() const { return kind == Kind::mapping ? "map" : "sequence"; }
};

// Children, root and the reader's stacks hold plain pointers into `nodes`. A deque keeps its
// elements in place as it grows, which a vector would not. Move a Document rather than copy it: a
// copy's pointers would still lead into the old one.
struct Document {
    std::deque<Node> nodes;
    const Node* root = nullptr;
    std::size_t events = 0;
};

std::string mark_text(const yaml_mark_t& mark) {
    return fmt::format(" at line {} column {}", mark.line + 1, mark.column + 1);
}

std::string syntax_error(const yaml_parser_t& parser) {
    return fmt::format("{}{}", parser.problem ? parser.problem : "invalid YAML",
                       mark_text(parser.problem_mark));
}

/// The first document as a tree, its aliases pointing at the nodes they name.
Result<Document> read_document(std::string_view text) {
    yaml_parser_t parser;
    if (yaml_parser_initialize(&parser) == 0) return fail("the YAML reader could not start");
    // Set up only after the parser has started, and run on each way out, including the early
    // failures below.
    const ScopeExit release([&] { yaml_parser_delete(&parser); });
    // The parser reads straight from the caller's buffer, so `text` must stay alive until the loop
    // ends.
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());

    Document document;
    // The containers begun but not yet ended, innermost last, so the back is the parent of the
    // next node. `open_anchors` grows and shrinks in step with it and holds an empty string for a
    // container without an anchor.
    std::vector<Node*> open;
    std::map<std::string, const Node*, std::less<>> anchors;
    std::vector<std::string> open_anchors;
    int documents = 0;
    const auto attach = [&](Child child) {
        if (open.empty())
            document.root = child.node;
        else
            open.back()->children.push_back(child);
    };
    for (;;) {
        yaml_event_t event;
        if (yaml_parser_parse(&parser, &event) == 0) return fail(syntax_error(parser));
        // Each parsed event owns memory that must be released, also when the loop continues,
        // breaks or returns. Whatever is needed later is therefore copied into the node first.
        const ScopeExit free_event([&] { yaml_event_delete(&event); });
        const auto type = event.type;
        if (type == YAML_STREAM_END_EVENT) break;
        // A second document is refused instead of being dropped unnoticed.
        if (type == YAML_DOCUMENT_START_EVENT && ++documents > 1)
            return fail("deserializing from YAML containing more than one document is not supported");
        if (documents > 1 || type == YAML_STREAM_START_EVENT || type == YAML_DOCUMENT_START_EVENT ||
            type == YAML_DOCUMENT_END_EVENT)
            continue;
        ++document.events;
        const auto& mark = event.start_mark;
        if (type == YAML_ALIAS_EVENT) {
            const auto found = anchors.find(reinterpret_cast<const char*>(event.data.alias.anchor));
            // The sequence &a [*a] fails here, if no earlier node carries that anchor: the alias
            // comes before the sequence has ended, so `a` is not yet registered.
            if (found == anchors.end()) return fail("unknown anchor" + mark_text(mark));
            attach({found->second, true});
            continue;
        }
        if (type == YAML_MAPPING_END_EVENT || type == YAML_SEQUENCE_END_EVENT) {
            ++document.events;
            // An anchor names its node once the node is whole, so an alias can never reach into itself.
            if (!open_anchors.back().empty()) anchors[open_anchors.back()] = open.back();
            open.pop_back();
            open_anchors.pop_back();
            continue;
        }
        auto& node = document.nodes.emplace_back();
        node.line = mark.line + 1;
        node.column = mark.column + 1;
        const unsigned char* anchor = nullptr;
        const unsigned char* tag = nullptr;
        if (type == YAML_SCALAR_EVENT) {
            const auto& scalar = event.data.scalar;
            node.text.assign(reinterpret_cast<const char*>(scalar.value), scalar.length);
            node.style = scalar.style;
            anchor = scalar.anchor;
            tag = scalar.tag;
        } else if (type == YAML_MAPPING_START_EVENT || type == YAML_SEQUENCE_START_EVENT) {
            node.kind = type == YAML_MAPPING_START_EVENT ? Node::Kind::mapping : Node::Kind::sequence;
            anchor = type == YAML_MAPPING_START_EVENT ? event.data.mapping_start.anchor
                                                      : event.data.sequence_start.anchor;
            tag = type == YAML_MAPPING_START_EVENT ? event.data.mapping_start.tag
                                                   : event.data.sequence_start.tag;
        }
        if (tag) node.tag = reinterpret_cast<const char*>(tag);
        // Has to come before the node is pushed onto `open`; after that the node would be attached
        // to itself as its own child.
        attach({&node, false});
        const std::string anchor_name = anchor ? reinterpret_cast<const char*>(anchor) : "";
        if (node.kind == Node::Kind::scalar) {
            // A scalar is whole in one event, so its anchor can be registered at once; a
            // container's waits for its end event.
            if (!anchor_name.empty()) anchors[anchor_name] = &node;
            continue;
        }
        if (open.size() >= max_depth) return fail("recursion limit exceeded" + mark_text(mark));
        open.push_back(&node);
        open_anchors.push_back(anchor_name);
    }
    // Empty text, or text with comments only, has no document. The default node stands in, so the
    // converter has a root to start from.
    if (!document.root) {
        document.nodes.emplace_back();
        document.root = &document.nodes.back();
    }
    return document;
}

// Only these exact spellings count; "nULL" is ordinary text.
bool is_null_word(std::string_view text) {
    return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

// Accepts decimal, hexadecimal, octal and binary: "31", "0x1F", "0o37" and "0b11111" all give 31.
// A decimal with a leading zero, such as "010", gives nothing, though "0" alone is fine. So do
// negative numbers, digits with other characters after them and values beyond 64 bits.
std::optional<std::uint64_t> yaml_integer(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    int base = 10;
    for (const auto& [prefix, radix] : {std::pair{"0x", 16}, {"0o", 8}, {"0b", 2}})
        if (text.starts_with(prefix)) {
            text.remove_prefix(2);
            base = radix;
        }
    if (text.empty() || (base == 10 && text.size() > 1 && text.front() == '0')) return std::nullopt;
    if (text.front() == '+' || text.front() == '-') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (failure != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/// An optional value that is not given: nothing, a null word, or a null word under the null tag.
bool is_absent(const Node& node) {
    if (node.kind != Node::Kind::scalar || !node.plain() || !is_null_word(node.text)) return false;
    return node.tag.empty() || node.tag == null_tag;
}

/// A plain scalar that stands for nothing at all.
bool is_empty_plain(const Node& node) {
    return node.kind == Node::Kind::scalar && node.plain() && node.tag.empty() && node.text.empty();
}

struct Place {
    std::string path;  ///< as the user reads it: steps[0].auth
    std::size_t line = 0;
    std::size_t column = 0;
};

/// The tree as the JSON form of the records, shaped by the same tables that read JSON, with each value's
/// place kept for the errors. Only what a record reads is converted: an unknown key's value is never
/// looked at, nor is the inside of a value of the wrong kind, which its reader refuses whatever it holds.
class Converter {
public:
    // One converter serves one document, since the budget, the alias total and the places add up
    // over the whole recursion.
    explicit Converter(std::size_t node_budget) : node_budget_(node_budget) {}

    // Two paths travel down together: `raw` is the JSON reader's, such as steps.0.auth, and is the
    // key for places; `shown` is the user's, such as steps[0].auth, and goes into messages.
    Result<Json> convert(Child child, const ValueShape& shape, const std::string& raw,
                         const std::string& shown) {
        const Node& node = *child.node;
        // Tested before the node is looked at. At 0 the counter wraps around, but the failure ends
        // the conversion, so it is not read again.
        if (node_budget_-- == 0) return fail("repetition limit exceeded");
        // Counts the aliases on the way from the root to this node, so everything beneath an alias
        // is charged, not just the node it names. The scope exit takes the count back even on
        // failure.
        aliases_open_ += child.alias ? 1 : 0;
        const ScopeExit leave([&] { aliases_open_ -= child.alias ? 1 : 0; });
        // Charged anew on each visit. With a text of 1 MiB behind an anchor, each alias adds
        // 1048576 + 32; three add up to 3145824, and the fourth brings 4194432, past the limit of
        // 4194304.
        if (aliases_open_ > 0) alias_bytes_ += node.text.size() + alias_node_cost;
        if (alias_bytes_ > max_alias_bytes) return fail("repetition limit exceeded");
        // Noted before anything is converted, so a value that becomes null or is refused later
        // still has a place to report.
        places_[raw] = {shown, node.line, node.column};
        // Must come before the switch, which would turn a plain null for an optional text into the
        // word "null".
        if (shape.optional && is_absent(node)) return nullptr;
        using Kind = ValueShape::Kind;
        switch (shape.kind) {
            case Kind::text: return text_of(node);
            case Kind::number: return number_of(node);
            case Kind::enumeration: return variant_of(node, shape, raw, shown);
            case Kind::list: return list_of(node, shape.element(), raw, shown);
            case Kind::record: return record_of(node, shape.record(), raw, shown);
            case Kind::map:
            case Kind::any: break;
        }
        // Members of a map take its element shape; for a value of kind `any` they take the default
        // shape.
        return any_of(node, shape.kind == Kind::map ? shape.element() : ValueShape{}, raw, shown);
    }

    // Gives nullptr for a path that was not converted, for instance a field the YAML does not
    // have. The pointer is valid while the converter lives.
    [[nodiscard]] const Place* place(const std::string& raw) const {
        const auto found = places_.find(raw);
        return found == places_.end() ? nullptr : &found->second;
    }

private:
    // Must build the same string as the join over the reader's error path in
    // parse_custom_api_config_yaml, or places are no longer found.
    static std::string join_raw(const std::string& raw, std::string_view step) {
        return raw.empty() ? std::string(step) : fmt::format("{}.{}", raw, step);
    }

    static std::string located(std::string_view path, const Node& node, std::string_view problem) {
        const auto place = node.line == 1 && node.column == 1
                               ? std::string()
                               : fmt::format(" at line {} column {}", node.line, node.column);
        return path.empty() ? fmt::format("{}{}", problem, place)
                            : fmt::format("{}: {}{}", path, problem, place);
    }

    /// What a reader of a scalar is given for a mapping or a sequence: the kind alone, which it refuses.
    static Json container_stub(const Node& node) {
        return node.kind == Node::Kind::mapping ? Json::object() : Json::array();
    }

    // Hands over the characters as written, whatever they look like: 007 stays "007" and true
    // stays "true".
    static Json text_of(const Node& node) {
        if (node.kind != Node::Kind::scalar) return container_stub(node);
        return node.text;
    }

    static Json number_of(const Node& node) {
        if (node.kind != Node::Kind::scalar) return container_stub(node);
        const bool integer_form =
            node.plain() || (node.style == YAML_LITERAL_SCALAR_STYLE && node.tag == int_tag);
        // What is not a plain integer stays text for the record's reader to judge: 0x10 becomes
        // 16, but '5' in quotes and 1.5 remain strings.
        if (integer_form)
            if (const auto value = yaml_integer(node.text)) return *value;
        return node.text;
    }

    // A bare word such as POST stays a string. A tagged value becomes an object with one member
    // named after the tag: !POST with nothing beneath gives {"POST": null} if that variant has no
    // record.
    Result<Json> variant_of(const Node& node, const ValueShape& shape, const std::string& raw,
                            const std::string& shown) {
        if (!node.has_local_tag()) {
            if (node.kind == Node::Kind::scalar) return node.text;
            return fail(located(
                shown, node,
                fmt::format("invalid type: {}, expected a YAML tag starting with '!'", node.kind_name())));
        }
        const auto name = node.tag.substr(1);
        const RecordTable* const content = shape.variant_record ? shape.variant_record(name) : nullptr;
        Json tagged = Json::object();
        auto& value = tagged[name];
        if (node.kind == Node::Kind::scalar && node.plain() && is_null_word(node.text)) {
            // A variant with a field and nothing beneath its tag lacks that field.
            value = content ? Json::object() : Json();
        } else if (content) {
            // Both paths go on unchanged, without the variant's name, so a member is placed
            // directly under the tagged value.
            TRY_ASSIGN(value, record_of(node, *content, raw, shown));
        } else {
            value = text_of(node);
        }
        return tagged;
    }

    Result<Json> list_of(const Node& node, const ValueShape& element, const std::string& raw,
                         const std::string& shown) {
        if (node.kind == Node::Kind::mapping) return container_stub(node);
        if (node.kind == Node::Kind::scalar) {
            // A key with nothing after it gives an empty list, while a written-out null gives JSON
            // null. Other scalars go on as text.
            if (is_empty_plain(node)) return Json::array();
            return node.plain() && node.tag.empty() && is_null_word(node.text) ? Json() : Json(node.text);
        }
        Json value = Json::array();
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            // The same element is steps.0 in the reader's path and steps[0] in the user's.
            TRY_ASSIGN(auto item, convert(node.children[i], element, join_raw(raw, std::to_string(i)),
                                          fmt::format("{}[{}]", shown, i)));
            value.push_back(std::move(item));
        }
        return value;
    }

    /// A record is a mapping only, never the sequence of its values that JSON also accepts.
    Result<Json> record_of(const Node& node, const RecordTable& table, const std::string& raw,
                           const std::string& shown) {
        // Refused here because a sequence passed on as a JSON array could be taken as the record's
        // values in order.
        if (node.kind == Node::Kind::sequence)
            return fail(
                located(shown, node, fmt::format("invalid type: sequence, expected struct {}", table.name)));
        if (node.kind == Node::Kind::scalar) {
            if (is_empty_plain(node)) return Json::object();
            return node.plain() && node.tag.empty() && is_null_word(node.text) ? Json() : Json(node.text);
        }
        return members_of(node, raw, shown, [&](const std::string& key) -> std::optional<ValueShape> {
            // A key the table does not list gives no shape, which makes members_of skip it.
            const FieldRow* const row = table.find(key);
            if (!row) return std::nullopt;
            return row->shape ? row->shape() : ValueShape{};
        });
    }

    /// A value that its reader takes whole: texts stay texts, and a map's members share one shape.
    Result<Json> any_of(const Node& node, const ValueShape& member_shape, const std::string& raw,
                        const std::string& shown) {
        if (node.kind == Node::Kind::scalar) return text_of(node);
        if (node.kind == Node::Kind::sequence) return list_of(node, {}, raw, shown);
        return members_of(node, raw, shown,
                          [&](const std::string&) { return std::optional<ValueShape>(member_shape); });
    }

    /// The members of a mapping, each read in the shape that `shape_for` gives its key; a key without
    /// one is skipped unread.
    template <typename ShapeFor>
    Result<Json> members_of(const Node& node, const std::string& raw, const std::string& shown,
                            const ShapeFor& shape_for) {
        Json value = Json::object();
        // Members are appended to the underlying storage without a search, so they keep the YAML's
        // order, and a repeated key stays as a second entry instead of replacing the first.
        auto& entries = value.get_ref<Json::object_t&>();
        // Keys stand at even positions and their values right after them.
        for (std::size_t i = 0; i + 1 < node.children.size(); i += 2) {
            const Node& key = *node.children[i].node;
            if (key.kind != Node::Kind::scalar)
                return fail(located(
                    shown, key, fmt::format("invalid type: {}, expected field identifier", key.kind_name())));
            const std::optional<ValueShape> shape = shape_for(key.text);
            // A skipped value costs no budget and has no place, though its key was still required
            // to be a scalar.
            if (!shape) continue;
            TRY_ASSIGN(auto member,
                       convert(node.children[i + 1], *shape, join_raw(raw, key.text),
                               shown.empty() ? key.text : fmt::format("{}.{}", shown, key.text)));
            entries.emplace_back(key.text, std::move(member));
        }
        return value;
    }

    // Conversions left for the whole document; a node reached again through an alias spends again.
    std::size_t node_budget_;
    // Only grows. Leaving an alias lowers `aliases_open_`, not this total.
    std::size_t alias_bytes_ = 0;
    int aliases_open_ = 0;
    std::map<std::string, Place> places_;  ///< by the record reader's path, its steps joined with "."
};

}  // namespace

// Three stages can fail: reading the text, shaping it into JSON and filling the records. The first
// two bring their own positions in the message; only the last needs the places looked up.
Result<CustomApiConfig> parse_custom_api_config_yaml(std::string_view text) {
    TRY_ASSIGN(const auto document, read_document(text));
    Converter converter(alias_factor * std::max<std::size_t>(document.events, 1));
    TRY_ASSIGN(const auto root,
               converter.convert({document.root, false}, shape_of<CustomApiConfig>(), "", ""));
    CustomApiConfig config;
    const auto outcome = read_json(root, config);
    if (outcome) return config;
    const auto& error = outcome.error();
    const Place* const place = converter.place(join(error.path, "."));
    // Without a noted place the reader's own wording, with its own path, is the best there is.
    if (!place) return fail(error.text());
    const auto position = place->line <= 1 && place->column <= 1
                              ? std::string()
                              : fmt::format(" at line {} column {}", place->line, place->column);
    return fail(place->path.empty() ? fmt::format("{}{}", error.message, position)
                                    : fmt::format("{}: {}{}", place->path, error.message, position));
}

namespace {

// Tells whether a text written without quotes could be read back as null, a boolean, a number or
// nothing. It leans towards yes: any text that begins with a digit counts, even 12abc, since
// quotes leave its meaning unchanged. "-.5" counts too, by its digit after the sign and the point;
// "-x" does not.
bool reads_as_other(std::string_view text) {
    static constexpr std::array words{
        "~",    "null",  "Null",  "NULL",  "true",  "True", "TRUE", "false", "False", "FALSE", ".inf", ".Inf",
        ".INF", "-.inf", "-.Inf", "-.INF", "+.inf", ".nan", ".NaN", ".NAN",  "yes",   "Yes",   "YES",  "no",
        "No",   "NO",    "on",    "On",    "ON",    "off",  "Off",  "OFF",   "y",     "Y",     "n",    "N"};
    if (text.empty() || std::ranges::find(words, text) != words.end()) return true;
    auto digits = text;
    if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
    // The cast is needed because isdigit is undefined for negative values, which bytes above 0x7F
    // have where char is signed.
    if (!digits.empty() && std::isdigit(static_cast<unsigned char>(digits.front())) != 0) return true;
    if (digits.starts_with('.') && digits.size() > 1 &&
        std::isdigit(static_cast<unsigned char>(digits[1])) != 0)
        return true;
    return false;
}

// The function that writes a configuration sets up and releases `emitter`. libyaml keeps a pointer
// to this object for its output, so it must not move once that is registered.
struct Emitter {
    yaml_emitter_t emitter;
    std::string out;
    bool ok = true;

    // A plain function is what libyaml can call, so the object comes back through `self`.
    // Returning 1 reports success.
    static int write(void* self, unsigned char* buffer, std::size_t size) {
        static_cast<Emitter*>(self)->out.append(reinterpret_cast<const char*>(buffer), size);
        return 1;
    }

    /// After a first failure the events are dropped; the emitter would take none of them.
    void emit(yaml_event_t& event) {
        if (!ok) {
            yaml_event_delete(&event);
            return;
        }
        if (yaml_emitter_emit(&emitter, &event) == 0) ok = false;
    }

    void scalar(std::string_view text, yaml_scalar_style_t style) {
        yaml_event_t event;
        // libyaml copies the text, so the const_cast only satisfies the signature. The two 1s mark
        // the tag as implied, so none is written.
        yaml_scalar_event_initialize(&event, nullptr, nullptr,
                                     reinterpret_cast<yaml_char_t*>(const_cast<char*>(text.data())),
                                     static_cast<int>(text.size()), 1, 1, style);
        emit(event);
    }

    // Text with line breaks asks for a literal block, which is not plain and so cannot be mistaken
    // for another type. Otherwise libyaml may pick the style, unless a plain form would read as
    // something else.
    void text(const std::string& value) {
        if (value.contains('\n')) return scalar(value, YAML_LITERAL_SCALAR_STYLE);
        scalar(value, reads_as_other(value) ? YAML_SINGLE_QUOTED_SCALAR_STYLE : YAML_ANY_SCALAR_STYLE);
    }

    // Without a tag the mapping is marked implicit and nothing extra is written; with one the flag
    // is 0, which makes libyaml write it.
    void mapping(const Json& object, const char* tag) {
        yaml_event_t event;
        yaml_mapping_start_event_initialize(&event, nullptr,
                                            reinterpret_cast<yaml_char_t*>(const_cast<char*>(tag)),
                                            tag ? 0 : 1, YAML_BLOCK_MAPPING_STYLE);
        emit(event);
        for (const auto& [key, member] : object.items()) {
            scalar(key, YAML_PLAIN_SCALAR_STYLE);
            // Reverses what variant_of does on reading: {"auth_type": {"a": {"k": "v"}}} is
            // written as auth_type: !a with k: v beneath it. Only this key is treated so; under
            // any other key an object with one member is written as an ordinary mapping.
            if (key == "auth_type" && member.is_object() && member.size() == 1) {
                const auto tag_text = "!" + member.begin().key();
                mapping(member.front(), tag_text.c_str());
            } else {
                value(member);
            }
        }
        yaml_mapping_end_event_initialize(&event);
        emit(event);
    }

    // Calls itself for list elements and, through `mapping`, for members, so the start and end
    // events always pair up. An empty list is asked for in flow style and appears as [].
    void value(const Json& json) {
        if (json.is_object()) return mapping(json, nullptr);
        if (json.is_array()) {
            yaml_event_t event;
            yaml_sequence_start_event_initialize(
                &event, nullptr, nullptr, 1,
                json.empty() ? YAML_FLOW_SEQUENCE_STYLE : YAML_BLOCK_SEQUENCE_STYLE);
            emit(event);
            for (const auto& element : json) value(element);
            yaml_sequence_end_event_initialize(&event);
            emit(event);
            return;
        }
        if (json.is_string()) return text(json.get_ref<const std::string&>());
        // Numbers and booleans stay plain, so they read back as what they are; strings were dealt
        // with above and get quotes where needed.
        scalar(json.is_null() ? "null" : json.dump(), YAML_PLAIN_SCALAR_STYLE);
    }
};

}  // namespace

// The events must come in the order libyaml expects: stream start, document start, one value,
// document end, stream end. Failures in between are only remembered, and checked once at the end.
Result<std::string> write_custom_api_config_yaml(const CustomApiConfig& config) {
    Emitter writer;
    yaml_emitter_initialize(&writer.emitter);
    const ScopeExit release([&] { yaml_emitter_delete(&writer.emitter); });
    yaml_emitter_set_output(&writer.emitter, &Emitter::write, &writer);
    // Characters beyond ASCII are written as they are instead of as escapes, and a width of -1
    // stops libyaml from folding long lines.
    yaml_emitter_set_unicode(&writer.emitter, 1);
    yaml_emitter_set_width(&writer.emitter, -1);
    yaml_emitter_set_indent(&writer.emitter, 2);
    yaml_event_t event;
    yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING);
    writer.emit(event);
    // The last argument marks the start as implicit, so no --- line is written; the end event
    // below does the same for the closing marker.
    yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1);
    writer.emit(event);
    writer.value(to_json_value(config));
    yaml_document_end_event_initialize(&event, 1);
    writer.emit(event);
    yaml_stream_end_event_initialize(&event);
    writer.emit(event);
    // Checked only after the stream end, because the emitter holds events and bytes back and `out`
    // is complete only then.
    if (!writer.ok) return fail(writer.emitter.problem ? writer.emitter.problem : "the YAML writer failed");
    return writer.out;
}

}  // namespace bw
