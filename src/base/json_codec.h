#pragma once

#include "base/enum_names.h"
#include "base/json.h"
#include "base/value_shape.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

/// How plain values, lists, maps and enumerations become JSON and back. Records are in record.h.
namespace bw {

struct JsonError {
    std::string message;
    std::vector<std::string> path;  ///< keys and list indexes, from the root to the value at fault

    [[nodiscard]] std::string text() const;
};

using JsonRead = Result<void, JsonError>;

/// Specialise it, with a static `read(const Json&, T&)` and `write(const T&, Json&)`, for a type whose
/// form is none of the usual ones.
template <class T>
struct JsonCodec;

/// The shape that `JsonCodec<T>` reads; a codec without a `shape()` of its own reads any value.
template <class T>
ValueShape shape_of() {
    if constexpr (requires { JsonCodec<T>::shape(); })
        return JsonCodec<T>::shape();
    else
        return {};
}

template <class T>
JsonRead read_json(const Json& json, T& value) {
    return JsonCodec<T>::read(json, value);
}

template <class T>
void write_json(const T& value, Json& json) {
    JsonCodec<T>::write(value, json);
}

/// Binary data. Written as Base64; read from Base64 or from a list of byte values.
struct Bytes {
    std::string data;
};

/// What the codecs need of the JSON library, compiled once.
namespace json_detail {

std::unexpected<JsonError> error(std::string message);
std::unexpected<JsonError> invalid_type(const Json& json, std::string_view expected);
JsonRead located_at(std::string_view step, JsonRead outcome);

bool is_null(const Json& json);
JsonRead read(const Json& json, bool& value);
JsonRead read(const Json& json, double& value);
JsonRead read(const Json& json, std::string& value);
JsonRead read(const Json& json, Bytes& value);
JsonRead read(const Json& json, Json& value);
Result<std::int64_t, JsonError> read_signed(const Json& json, int bits);
Result<std::uint64_t, JsonError> read_unsigned(const Json& json, int bits);
Result<std::size_t, JsonError> read_variant(const Json& json, std::span<const char* const> names);
JsonRead read_elements(const Json& json, const std::function<JsonRead(const Json&)>& read_element);
JsonRead read_members(const Json& json,
                      const std::function<JsonRead(const std::string&, const Json&)>& read_member);

void write(bool value, Json& json);
void write(double value, Json& json);
void write(std::int64_t value, Json& json);
void write(std::uint64_t value, Json& json);
void write(std::string_view value, Json& json);
void write(const std::string& value, Json& json);
void write(const Bytes& value, Json& json);
void write(const Json& value, Json& json);
void start_array(Json& json);
void start_object(Json& json, std::size_t capacity);
Json& add_element(Json& array);
Json& add_member(Json& object, std::string_view key);

template <class T, class... Choices>
concept OneOf = (std::same_as<T, Choices> || ...);

}  // namespace json_detail

template <json_detail::OneOf<bool, double, std::string, Bytes, Json> T>
struct JsonCodec<T> {
    static ValueShape shape() {
        return {.kind = std::same_as<T, std::string> ? ValueShape::Kind::text : ValueShape::Kind::any};
    }
    static JsonRead read(const Json& json, T& value) { return json_detail::read(json, value); }
    static void write(const T& value, Json& json) { json_detail::write(value, json); }
};

template <class T>
    requires(std::integral<T> && !std::same_as<T, bool>)
struct JsonCodec<T> {
    static ValueShape shape() { return {.kind = ValueShape::Kind::number}; }
    static JsonRead read(const Json& json, T& value) {
        const auto number = [&] {
            constexpr int bits = std::numeric_limits<std::make_unsigned_t<T>>::digits;
            if constexpr (std::is_signed_v<T>)
                return json_detail::read_signed(json, bits);
            else
                return json_detail::read_unsigned(json, bits);
        }();
        if (!number) return std::unexpected(number.error());
        value = static_cast<T>(*number);
        return {};
    }
    static void write(T value, Json& json) {
        json_detail::write(std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>{value}, json);
    }
};

template <NamedEnum E>
struct JsonCodec<E> {
    static ValueShape shape() { return {.kind = ValueShape::Kind::enumeration}; }
    static JsonRead read(const Json& json, E& value) {
        TRY_ASSIGN(const auto index, json_detail::read_variant(json, enum_names(Tag<E>{})));
        value = static_cast<E>(index);
        return {};
    }
    static void write(E value, Json& json) { json_detail::write(name_of(value), json); }
};

template <class T>
struct JsonCodec<std::optional<T>> {
    static ValueShape shape() {
        auto shape = shape_of<T>();
        shape.optional = true;
        return shape;
    }
    static JsonRead read(const Json& json, std::optional<T>& value) {
        value.reset();
        return json_detail::is_null(json) ? JsonRead{} : read_json(json, value.emplace());
    }
    static void write(const std::optional<T>& value, Json& json) {
        if (value) write_json(*value, json);
    }
};

template <class T>
struct JsonCodec<std::vector<T>> {
    static ValueShape shape() { return {.kind = ValueShape::Kind::list, .element = &shape_of<T>}; }
    static JsonRead read(const Json& json, std::vector<T>& list) {
        list.clear();
        return json_detail::read_elements(
            json, [&](const Json& item) { return read_json(item, list.emplace_back()); });
    }
    static void write(const std::vector<T>& list, Json& json) {
        json_detail::start_array(json);
        for (const auto& item : list) write_json(item, json_detail::add_element(json));
    }
};

template <class T, class Less>
struct JsonCodec<std::map<std::string, T, Less>> {
    static ValueShape shape() { return {.kind = ValueShape::Kind::map, .element = &shape_of<T>}; }
    static JsonRead read(const Json& json, std::map<std::string, T, Less>& map) {
        map.clear();
        return json_detail::read_members(
            json, [&](const std::string& key, const Json& item) { return read_json(item, map[key] = T{}); });
    }
    static void write(const std::map<std::string, T, Less>& map, Json& json) {
        json_detail::start_object(json, map.size());
        for (const auto& [key, item] : map) write_json(item, json_detail::add_member(json, key));
    }
};

template <class T>
Result<T> from_json_value(const Json& json) {
    T value{};
    if (const auto outcome = read_json(json, value); !outcome) return fail(outcome.error().text());
    return value;
}

template <class T>
Result<T> from_json_text(std::string_view text) {
    TRY_ASSIGN(const auto json, JsonBox::parse(text, DuplicateKeys::keep, shape_of<T>()));
    return from_json_value<T>(*json);
}

/// The failure of reading `text`, a JSON text that parses, with the line and column where the value at
/// fault begins: "steps.0: missing field `url` at line 3 column 5".
std::string located_json_error(std::string_view text, const JsonError& error);

/// As `from_json_text`, for a text that a person wrote: a failure says where in it the fault lies.
template <class T>
Result<T> from_located_json_text(std::string_view text) {
    TRY_ASSIGN(const auto json, JsonBox::parse(text, DuplicateKeys::keep, shape_of<T>()));
    T value{};
    if (const auto outcome = read_json(*json, value); !outcome)
        return fail(located_json_error(text, outcome.error()));
    return value;
}

/// The caller includes <nlohmann/json.hpp>.
template <class T, class Value = Json>
Value to_json_value(const T& value) {
    Value json;
    write_json(value, json);
    return json;
}

template <class T>
std::string to_json_text(const T& value, JsonStyle style = JsonStyle::compact) {
    const JsonBox json;
    write_json(value, *json);
    return dump_json(*json, style);
}

}  // namespace bw
