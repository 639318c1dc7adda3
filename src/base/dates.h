#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

using WallTime = std::chrono::system_clock::time_point;

std::int64_t unix_seconds(WallTime time);
std::int64_t unix_millis(WallTime time);

/// As in "2026-03-01T09:30:00.250000+00:00": the form of every stored time stamp.
std::string to_rfc3339(WallTime time);
std::optional<WallTime> parse_rfc3339(std::string_view text);

/// `pattern` is that of `strftime`. Day and month names are English whatever the user's locale.
std::string format_utc(WallTime time, const char* pattern);
std::string format_local(WallTime time, const char* pattern);

}  // namespace bw
