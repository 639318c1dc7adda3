#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace bw {

/// Selects the overload of `enum_names` or `json_fields` that describes `T`.
template <class T>
struct Tag {};

/// An enumeration that counts from 0 and lists its stored names in the same order:
///
///     enum class Size { small, large };
///     constexpr auto enum_names(Tag<Size>) { return std::array{"small", "large"}; }
template <class E>
concept NamedEnum = requires { enum_names(Tag<E>{}); };

template <NamedEnum E>
constexpr std::string_view name_of(E value) {
    return enum_names(Tag<E>{}).at(static_cast<std::size_t>(value));
}

template <NamedEnum E>
constexpr auto enum_values() {
    std::array<E, enum_names(Tag<E>{}).size()> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<E>(i);
    return values;
}

template <NamedEnum E>
constexpr std::optional<E> parse_enum(std::string_view name) {
    for (const E value : enum_values<E>())
        if (name_of(value) == name) return value;
    return std::nullopt;
}

}  // namespace bw
