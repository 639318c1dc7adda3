#include "base/json_codec.h"

#include "base/crypto.h"
#include "base/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <utility>

namespace bw {

namespace {

struct Frame {
    bool object = false;
    std::string step;  ///< the key or index of the value being read
    std::size_t index = 0;
    bool before_key = false;
};

/// Where the value at `path` begins in `text`, a JSON text that parses. Line and column from 1.
std::optional<std::pair<std::size_t, std::size_t>> position_of(std::string_view text,
                                                               const std::vector<std::string>& path) {
    std::vector<Frame> frames;
    std::size_t line = 1;
    std::size_t column = 1;
    bool expecting_value = true;
    const auto at_path = [&] {
        if (frames.size() != path.size()) return false;
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i].step != path[i]) return false;
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i, ++column) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            column = 0;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == ':') continue;
        if (c == ',') {
            auto& frame = frames.back();
            if (frame.object)
                frame.before_key = true;
            else
                frame.step = std::to_string(++frame.index);
            expecting_value = !frame.object;
            continue;
        }
        if (c == '}' || c == ']') {
            frames.pop_back();
            continue;
        }
        if (c == '"' && !frames.empty() && frames.back().before_key) {
            std::size_t close = i + 1;
            std::string key;
            for (; close < text.size() && text[close] != '"'; ++close) {
                if (text[close] == '\\') ++close;
                key += text[close];
            }
            column += close - i;
            i = close;
            frames.back().step = key;
            frames.back().before_key = false;
            expecting_value = true;
            continue;
        }
        if (expecting_value && at_path()) return std::pair{line, column};
        expecting_value = false;
        if (c == '{' || c == '[') {
            frames.push_back({.object = c == '{', .step = c == '[' ? "0" : "", .before_key = c == '{'});
            expecting_value = c == '[';
            continue;
        }
        if (c == '"')
            for (++i, ++column; i < text.size() && text[i] != '"'; ++i, ++column)
                if (text[i] == '\\') ++i, ++column;
    }
    return std::nullopt;
}

}  // namespace

std::string located_json_error(std::string_view text, const JsonError& error) {
    const auto position = position_of(text, error.path);
    if (!position) return error.text();
    return fmt::format("{}{}{} at line {} column {}", join(error.path, "."), error.path.empty() ? "" : ": ",
                       error.message, position->first, position->second);
}

std::string JsonError::text() const {
    return path.empty() ? message : fmt::format("{} at {}", message, join(path, "."));
}

namespace json_detail {
namespace {

/// A string's content is left out: it may be a secret.
std::string describe(const Json& json) {
    if (json.is_boolean()) return fmt::format("boolean `{}`", json.dump());
    if (json.is_number_float()) return fmt::format("floating point `{}`", json.dump());
    if (json.is_number()) return fmt::format("integer `{}`", json.dump());
    if (json.is_array()) return "sequence";
    if (json.is_object()) return "map";
    return json.type_name();
}

std::unexpected<JsonError> integer_error(const Json& json, char sign, int bits) {
    const auto expected = fmt::format("{}{}", sign, bits);
    if (!json.is_number_integer()) return invalid_type(json, expected);
    return error(fmt::format("invalid value: {}, expected {}", describe(json), expected));
}

std::uint64_t largest_unsigned(int bits) {
    return std::numeric_limits<std::uint64_t>::max() >> (64 - bits);
}

bool is_negative(const Json& integer) {
    return !integer.is_number_unsigned() && integer.get<std::int64_t>() < 0;
}

/// A variant is its name, or an object of one member: its name, with null.
const std::string* variant_name(const Json& json) {
    if (json.is_object() && json.size() == 1 && json.front().is_null()) return &json.begin().key();
    return json.get_ptr<const std::string*>();
}

}  // namespace

std::unexpected<JsonError> error(std::string message) {
    return std::unexpected(JsonError{std::move(message), {}});
}

std::unexpected<JsonError> invalid_type(const Json& json, std::string_view expected) {
    return error(fmt::format("invalid type: {}, expected {}", describe(json), expected));
}

JsonRead located_at(std::string_view step, JsonRead outcome) {
    if (!outcome) outcome.error().path.emplace(outcome.error().path.begin(), step);
    return outcome;
}

bool is_null(const Json& json) {
    return json.is_null();
}

JsonRead read(const Json& json, bool& value) {
    if (!json.is_boolean()) return invalid_type(json, "a boolean");
    json.get_to(value);
    return {};
}

JsonRead read(const Json& json, double& value) {
    if (!json.is_number()) return invalid_type(json, "f64");
    json.get_to(value);
    return {};
}

JsonRead read(const Json& json, std::string& value) {
    if (!json.is_string()) return invalid_type(json, "a string");
    json.get_to(value);
    return {};
}

JsonRead read(const Json& json, Bytes& value) {
    if (json.is_string()) {
        auto bytes = from_base64(json.get_ref<const std::string&>());
        if (!bytes) return error("invalid value: string, expected Base64");
        value.data = *std::move(bytes);
        return {};
    }
    std::vector<std::uint8_t> bytes;
    TRY(read_json(json, bytes));
    value.data.assign(bytes.begin(), bytes.end());
    return {};
}

JsonRead read(const Json& json, Json& value) {
    value = json;
    return {};
}

Result<std::int64_t, JsonError> read_signed(const Json& json, int bits) {
    if (json.is_number_integer()) {
        const auto raw = json.get<std::uint64_t>();
        const auto distance_from_zero = is_negative(json) ? ~raw : raw;
        if (distance_from_zero <= largest_unsigned(bits - 1)) return json.get<std::int64_t>();
    }
    return integer_error(json, 'i', bits);
}

Result<std::uint64_t, JsonError> read_unsigned(const Json& json, int bits) {
    if (json.is_number_integer() && !is_negative(json) && json.get<std::uint64_t>() <= largest_unsigned(bits))
        return json.get<std::uint64_t>();
    return integer_error(json, 'u', bits);
}

Result<std::size_t, JsonError> read_variant(const Json& json, std::span<const char* const> names) {
    const std::string* const name = variant_name(json);
    if (!name) return invalid_type(json, "a variant name");
    const auto found = std::ranges::find(names, *name);
    if (found != names.end()) return static_cast<std::size_t>(found - names.begin());
    const auto expected = names.size() == 2 ? fmt::format("`{}` or `{}`", names[0], names[1])
                                            : fmt::format("one of `{}`", join(names, "`, `"));
    return error(fmt::format("unknown variant `{}`, expected {}", first_chars(*name, 64), expected));
}

JsonRead read_elements(const Json& json, const std::function<JsonRead(const Json&)>& read_element) {
    if (!json.is_array()) return invalid_type(json, "a sequence");
    for (std::size_t i = 0; i < json.size(); ++i)
        if (auto outcome = read_element(json[i]); !outcome)
            return located_at(std::to_string(i), std::move(outcome));
    return {};
}

JsonRead read_members(const Json& json,
                      const std::function<JsonRead(const std::string&, const Json&)>& read_member) {
    if (!json.is_object()) return invalid_type(json, "a map");
    for (const auto& [key, member] : json.get_ref<const Json::object_t&>())
        TRY(located_at(key, read_member(key, member)));
    return {};
}

void write(bool value, Json& json) {
    json = value;
}

void write(double value, Json& json) {
    json = value;
}

void write(std::int64_t value, Json& json) {
    json = value;
}

void write(std::uint64_t value, Json& json) {
    json = value;
}

void write(std::string_view value, Json& json) {
    json = value;
}

void write(const std::string& value, Json& json) {
    json = value;
}

void write(const Bytes& value, Json& json) {
    json = to_base64(value.data);
}

void write(const Json& value, Json& json) {
    json = value;
}

void start_array(Json& json) {
    json = Json::array();
}

void start_object(Json& json, std::size_t capacity) {
    json = Json::object();
    json.get_ref<Json::object_t&>().reserve(capacity);
}

Json& add_element(Json& array) {
    return array.emplace_back();
}

Json& add_member(Json& object, std::string_view key) {
    return object.get_ref<Json::object_t&>().emplace_back(key, nullptr).second;
}

}  // namespace json_detail
}  // namespace bw
