#pragma once

#include <span>
#include <string>
#include <string_view>

namespace bw {

inline constexpr std::string_view redacted = "[REDACTED]";

/// Replaces each of `known_secrets`, and whatever looks like a key or a token.
/// Redact before cutting a text: half a key no longer looks like one.
std::string redact_secrets(std::string_view text, std::span<const std::string> known_secrets = {});

}  // namespace bw
