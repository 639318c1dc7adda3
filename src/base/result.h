#pragma once

#include <fmt/core.h>

#include <expected>
#include <string>
#include <utility>

namespace bw {

/// A value, or why there is none. The default error is a text fit to show the user.
template <class T = void, class E = std::string>
using Result = std::expected<T, E>;

[[nodiscard]] inline std::unexpected<std::string> fail(std::string text) {
    return std::unexpected(std::move(text));
}

template <class First, class... Rest>
[[nodiscard]] std::unexpected<std::string> fail(fmt::format_string<First, Rest...> pattern, First&& first,
                                                Rest&&... rest) {
    return fail(fmt::format(pattern, std::forward<First>(first), std::forward<Rest>(rest)...));
}

}  // namespace bw

#define BW_PASTE(a, b) a##b
#define BW_JOIN(a, b) BW_PASTE(a, b)

/// Returns the error of a failed result to the caller.
#define TRY(...)                                                                                           \
    do {                                                                                                   \
        if (auto bw_tried = (__VA_ARGS__); !bw_tried) return std::unexpected(std::move(bw_tried).error()); \
    } while (false)

/// `TRY_ASSIGN(auto text, read_file(path));` is TRY that keeps the value. It is several statements,
/// so it needs braces under an `if` or a loop.
#define TRY_ASSIGN(target, ...) BW_TRY_ASSIGN(BW_JOIN(bw_tried_, __COUNTER__), target, __VA_ARGS__)
// NOLINTBEGIN(bugprone-macro-parentheses): `target` may be a declaration
#define BW_TRY_ASSIGN(tried, target, ...)                         \
    auto tried = (__VA_ARGS__);                                   \
    if (!tried) return std::unexpected(std::move(tried).error()); \
    target = *std::move(tried)
// NOLINTEND(bugprone-macro-parentheses)
