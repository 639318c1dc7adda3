#include "base/scope_exit.h"
#include "base/text.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"

#include <nlohmann/json.hpp>
#include <yaml.h>

#include <array>
#include <charconv>
#include <deque>
#include <map>

namespace bw {
namespace {

constexpr std::size_t max_depth = 128;
constexpr std::size_t alias_factor = 100;
constexpr std::array number_keys{"version", "max_iterations", "timeout_secs"};
constexpr std::array list_keys{"variables", "steps", "headers", "extract"};
/// Where a null word means that nothing is given; under any other key it is the text it spells.
constexpr std::array optional_keys{"default_value",     "description",     "auth",         "body",
                                   "body_content_type", "stream_path",     "timeout_secs", "condition",
                                   "loop_config",       "multipart_parts", "break_when",   "filename",
                                   "content_type"};

/// The record that a key holds, alone or as the elements of its list; the root's key is empty. YAML gives a
/// record as a mapping only, never as the sequence of its values that JSON also accepts.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> record_keys{
    {{"", "struct CustomApiConfig"},
     {"auth", "struct CustomApiAuth"},
     {"loop_config", "struct CustomApiLoopConfig"},
     {"api_key_header", "struct variant CustomApiAuthType::ApiKeyHeader"},
     {"api_key_query", "struct variant CustomApiAuthType::ApiKeyQuery"}}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> record_list_keys{
    {{"variables", "struct CustomApiVariable"},
     {"steps", "struct CustomApiStep"},
     {"headers", "struct CustomApiKeyValue"},
     {"extract", "struct CustomApiExtraction"},
     {"multipart_parts", "struct CustomApiMultipartPart"}}};

template <std::size_t N>
std::optional<std::string_view> record_under(
    const std::array<std::pair<std::string_view, std::string_view>, N>& keys, std::string_view key) {
    const auto found = std::ranges::find(keys, key, &std::pair<std::string_view, std::string_view>::first);
    return found == keys.end() ? std::nullopt : std::optional(found->second);
}

struct Node {
    enum class Kind { scalar, mapping, sequence } kind = Kind::scalar;
    std::string text;
    std::string tag;
    bool plain = true;
    std::size_t line = 0;
    std::size_t column = 0;
    std::vector<const Node*> children;  ///< a mapping's keys and values alternate
};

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
    const ScopeExit release([&] { yaml_parser_delete(&parser); });
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());

    Document document;
    std::vector<Node*> open;
    std::map<std::string, const Node*, std::less<>> anchors;
    std::vector<std::string> open_anchors;
    int documents = 0;
    const auto attach = [&](const Node* node) -> Result<> {
        if (open.empty())
            document.root = node;
        else
            open.back()->children.push_back(node);
        return {};
    };
    for (;;) {
        yaml_event_t event;
        if (yaml_parser_parse(&parser, &event) == 0) return fail(syntax_error(parser));
        const ScopeExit free_event([&] { yaml_event_delete(&event); });
        const auto type = event.type;
        if (type == YAML_STREAM_END_EVENT) break;
        if (type == YAML_DOCUMENT_START_EVENT && ++documents > 1)
            return fail("deserializing from YAML containing more than one document is not supported");
        if (documents > 1 || type == YAML_STREAM_START_EVENT || type == YAML_DOCUMENT_START_EVENT ||
            type == YAML_DOCUMENT_END_EVENT)
            continue;
        ++document.events;
        const auto& mark = event.start_mark;
        if (type == YAML_ALIAS_EVENT) {
            const auto found = anchors.find(reinterpret_cast<const char*>(event.data.alias.anchor));
            if (found == anchors.end()) return fail("unknown anchor" + mark_text(mark));
            TRY(attach(found->second));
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
            node.plain = scalar.style == YAML_PLAIN_SCALAR_STYLE;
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
        TRY(attach(&node));
        const std::string anchor_name = anchor ? reinterpret_cast<const char*>(anchor) : "";
        if (node.kind == Node::Kind::scalar) {
            if (!anchor_name.empty()) anchors[anchor_name] = &node;
            continue;
        }
        if (open.size() >= max_depth) return fail("recursion limit exceeded" + mark_text(mark));
        open.push_back(&node);
        open_anchors.push_back(anchor_name);
    }
    if (!document.root) {
        document.nodes.emplace_back();
        document.root = &document.nodes.back();
    }
    return document;
}

bool is_null_word(std::string_view text) {
    return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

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

template <std::size_t N>
bool one_of(const std::array<const char*, N>& names, std::string_view name) {
    return std::ranges::find(names, name) != names.end();
}

struct Place {
    std::string path;  ///< as the user reads it: steps[0].auth
    std::size_t line = 0;
    std::size_t column = 0;
};

/// The tree as the JSON form of the records, with each value's place kept for the errors.
struct Converter {
    std::size_t budget;
    std::map<std::string, Place> places;  ///< by the record reader's path, its steps joined with "."

    Result<Json> convert(const Node& node, std::string_view key, const std::string& raw,
                         const std::string& shown) {
        if (budget-- == 0) return fail("repetition limit exceeded");
        places[raw] = {shown, node.line, node.column};
        const bool local_tag = node.tag.starts_with('!') && !node.tag.starts_with("!!");
        Json value;
        if (node.kind == Node::Kind::scalar) {
            value = scalar(node, key);
        } else if (node.kind == Node::Kind::sequence) {
            // A list element's key is empty too; its list checks it below.
            const bool is_element = key.empty() && !raw.empty();
            const auto record = local_tag    ? record_under(record_keys, std::string_view(node.tag).substr(1))
                                : is_element ? std::nullopt
                                             : record_under(record_keys, key);
            if (record)
                return fail(
                    located(shown, node, fmt::format("invalid type: sequence, expected {}", *record)));
            const auto element_record = record_under(record_list_keys, key);
            value = Json::array();
            for (std::size_t i = 0; i < node.children.size(); ++i) {
                const auto element_shown = fmt::format("{}[{}]", shown, i);
                if (element_record && node.children[i]->kind == Node::Kind::sequence)
                    return fail(located(element_shown, *node.children[i],
                                        fmt::format("invalid type: sequence, expected {}", *element_record)));
                TRY_ASSIGN(auto element,
                           convert(*node.children[i], "", join_raw(raw, std::to_string(i)), element_shown));
                value.push_back(std::move(element));
            }
        } else {
            if (key == "auth_type" && !local_tag)
                return fail(located(shown, node, "invalid type: map, expected a YAML tag starting with '!'"));
            value = Json::object();
            auto& members = value.get_ref<Json::object_t&>();
            for (std::size_t i = 0; i + 1 < node.children.size(); i += 2) {
                const Node& name = *node.children[i];
                if (name.kind != Node::Kind::scalar)
                    return fail(located(shown, name,
                                        fmt::format("invalid type: {}, expected field identifier",
                                                    name.kind == Node::Kind::mapping ? "map" : "sequence")));
                const auto child_shown = shown.empty() ? name.text : fmt::format("{}.{}", shown, name.text);
                TRY_ASSIGN(auto member,
                           convert(*node.children[i + 1], name.text, join_raw(raw, name.text), child_shown));
                members.emplace_back(name.text, std::move(member));
            }
        }
        if (!local_tag) return value;
        // A local tag names an enumeration's variant: !POST, !api_key_header with its field beneath.
        Json tagged = Json::object();
        const auto variant = node.tag.substr(1);
        const bool nothing_given = node.kind == Node::Kind::scalar && node.plain && is_null_word(node.text);
        // A variant with a field and nothing beneath its tag lacks that field.
        tagged[variant] = !nothing_given                       ? value
                          : record_under(record_keys, variant) ? Json::object()
                                                               : Json();
        return tagged;
    }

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

    static Json scalar(const Node& node, std::string_view key) {
        if (node.tag == "tag:yaml.org,2002:null" && is_null_word(node.text)) return nullptr;
        if (!node.plain || !node.tag.empty()) {
            if (node.plain && one_of(number_keys, key))
                if (const auto number = yaml_integer(node.text)) return *number;
            return node.text;
        }
        if (node.text.empty() && one_of(list_keys, key)) return Json::array();
        if (node.text.empty() && key.empty()) return Json::object();
        if (is_null_word(node.text) && (key.empty() || one_of(optional_keys, key) || one_of(list_keys, key)))
            return nullptr;
        if (one_of(number_keys, key))
            if (const auto number = yaml_integer(node.text)) return *number;
        return node.text;
    }
};

}  // namespace

Result<CustomApiConfig> parse_custom_api_config_yaml(std::string_view text) {
    TRY_ASSIGN(const auto document, read_document(text));
    Converter converter{alias_factor * std::max<std::size_t>(document.events, 1), {}};
    auto root = converter.convert(*document.root, "", "", "");
    if (!root) return std::unexpected(root.error());
    if (root->is_null() || (root->is_string() && root->get_ref<const std::string&>().empty()))
        *root = Json::object();
    CustomApiConfig config;
    const auto outcome = read_json(*root, config);
    if (outcome) return config;
    const auto& error = outcome.error();
    const auto place = converter.places.find(join(error.path, "."));
    if (place == converter.places.end()) return fail(error.text());
    const auto& [path, line, column] = place->second;
    const auto position =
        line <= 1 && column <= 1 ? std::string() : fmt::format(" at line {} column {}", line, column);
    return fail(path.empty() ? fmt::format("{}{}", error.message, position)
                             : fmt::format("{}: {}{}", path, error.message, position));
}

namespace {

bool reads_as_other(std::string_view text) {
    static constexpr std::array words{
        "~",    "null",  "Null",  "NULL",  "true",  "True", "TRUE", "false", "False", "FALSE", ".inf", ".Inf",
        ".INF", "-.inf", "-.Inf", "-.INF", "+.inf", ".nan", ".NaN", ".NAN",  "yes",   "Yes",   "YES",  "no",
        "No",   "NO",    "on",    "On",    "ON",    "off",  "Off",  "OFF",   "y",     "Y",     "n",    "N"};
    if (text.empty() || one_of(words, text)) return true;
    auto digits = text;
    if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
    if (!digits.empty() && std::isdigit(static_cast<unsigned char>(digits.front())) != 0) return true;
    if (digits.starts_with('.') && digits.size() > 1 &&
        std::isdigit(static_cast<unsigned char>(digits[1])) != 0)
        return true;
    return false;
}

struct Emitter {
    yaml_emitter_t emitter;
    std::string out;
    bool ok = true;

    static int write(void* self, unsigned char* buffer, std::size_t size) {
        static_cast<Emitter*>(self)->out.append(reinterpret_cast<const char*>(buffer), size);
        return 1;
    }

    void emit(yaml_event_t& event) {
        if (ok && yaml_emitter_emit(&emitter, &event) == 0) ok = false;
    }

    void scalar(std::string_view text, yaml_scalar_style_t style) {
        yaml_event_t event;
        yaml_scalar_event_initialize(&event, nullptr, nullptr,
                                     reinterpret_cast<yaml_char_t*>(const_cast<char*>(text.data())),
                                     static_cast<int>(text.size()), 1, 1, style);
        emit(event);
    }

    void text(const std::string& value) {
        if (value.contains('\n')) return scalar(value, YAML_LITERAL_SCALAR_STYLE);
        scalar(value, reads_as_other(value) ? YAML_SINGLE_QUOTED_SCALAR_STYLE : YAML_ANY_SCALAR_STYLE);
    }

    void mapping(const Json& object, const char* tag) {
        yaml_event_t event;
        yaml_mapping_start_event_initialize(&event, nullptr,
                                            reinterpret_cast<yaml_char_t*>(const_cast<char*>(tag)),
                                            tag ? 0 : 1, YAML_BLOCK_MAPPING_STYLE);
        emit(event);
        for (const auto& [key, member] : object.items()) {
            scalar(key, YAML_PLAIN_SCALAR_STYLE);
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
        scalar(json.is_null() ? "null" : json.dump(), YAML_PLAIN_SCALAR_STYLE);
    }
};

}  // namespace

std::string write_custom_api_config_yaml(const CustomApiConfig& config) {
    Emitter writer;
    yaml_emitter_initialize(&writer.emitter);
    const ScopeExit release([&] { yaml_emitter_delete(&writer.emitter); });
    yaml_emitter_set_output(&writer.emitter, &Emitter::write, &writer);
    yaml_emitter_set_unicode(&writer.emitter, 1);
    yaml_emitter_set_width(&writer.emitter, -1);
    yaml_emitter_set_indent(&writer.emitter, 2);
    yaml_event_t event;
    yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING);
    writer.emit(event);
    yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1);
    writer.emit(event);
    writer.value(to_json_value(config));
    yaml_document_end_event_initialize(&event, 1);
    writer.emit(event);
    yaml_stream_end_event_initialize(&event);
    writer.emit(event);
    return writer.out;
}

}  // namespace bw
