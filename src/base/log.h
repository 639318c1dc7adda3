#pragma once

#include <fmt/core.h>

#include <functional>
#include <string_view>

/// Messages are English, begin with their component's tag, and hold no secret and no text of the user's.
namespace bw::log {

enum class Level { debug, info, warn, error };

using Writer = std::function<void(Level, std::string_view message)>;

/// Hands every message from `lowest` up to `writer`, one at a time. Until then messages are dropped.
void set_writer(Level lowest, Writer writer);

void write(Level level, fmt::string_view pattern, fmt::format_args args);

template <class... Args>
void debug(fmt::format_string<Args...> pattern, Args&&... args) {
    write(Level::debug, pattern, fmt::make_format_args(args...));
}

template <class... Args>
void info(fmt::format_string<Args...> pattern, Args&&... args) {
    write(Level::info, pattern, fmt::make_format_args(args...));
}

template <class... Args>
void warn(fmt::format_string<Args...> pattern, Args&&... args) {
    write(Level::warn, pattern, fmt::make_format_args(args...));
}

template <class... Args>
void error(fmt::format_string<Args...> pattern, Args&&... args) {
    write(Level::error, pattern, fmt::make_format_args(args...));
}

}  // namespace bw::log
