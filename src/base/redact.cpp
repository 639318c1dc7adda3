#include "base/redact.h"

#include "base/text.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace bw {

std::string redact_secrets(std::string_view text, std::span<const std::string> known_secrets) {
    static const std::array<RE2, 7> secret_shapes{
        RE2(R"(eyJ[\w-]+\.eyJ[\w-]+\.[\w.+/=-]+)"),
        RE2(R"("access_token"\s*:\s*"[^"]*")"),
        RE2(R"((?i)(authorization|api-key)\s*:[^\r\n]+)"),
        RE2(R"((?i)bearer\s+[\w.~+/=-]{16,})"),
        RE2(R"(\b(sk-|gsk_|xai-)[\w-]{20,})"),
        RE2(R"(AIza[\w-]{35,})"),
        RE2(R"([0-9a-fA-F]{32,})"),
    };

    // Longest first, or a secret that contains another would be left in part.
    std::vector<std::string_view> secrets(known_secrets.begin(), known_secrets.end());
    std::ranges::sort(secrets, std::greater{}, [](std::string_view secret) { return secret.size(); });

    std::string result(text);
    for (const auto secret : secrets) result = replace_all(result, secret, redacted);
    for (const auto& shape : secret_shapes) RE2::GlobalReplace(&result, shape, redacted);
    return result;
}

}  // namespace bw
