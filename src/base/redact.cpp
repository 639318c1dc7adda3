#include "base/redact.h"

#include "base/crypto.h"
#include "base/text.h"

#include <nlohmann/json.hpp>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace bw {
namespace {

/// A secret this short is replaced only where it stands alone, or it would cut up the words around it.
constexpr std::size_t short_secret = 8;

bool is_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/// Whether the match at `begin` to `end` of `text` is a secret and not ordinary text of that shape.
using ShapeCheck = bool (*)(std::string_view text, std::size_t begin, std::size_t end);

/// Each pattern has three groups: what is kept before the secret, the secret, and what is kept after it.
struct Shape {
    std::string_view pattern;
    ShapeCheck check = nullptr;
};

/// A Basic credential is the Base64 of "user:password"; the word alone, as in "Basic authentication", is not.
bool is_basic_credential(std::string_view text, std::size_t begin, std::size_t end) {
    const auto decoded = from_base64(text.substr(begin, end - begin));
    return decoded && decoded->contains(':');
}

/// Bare keys are 32 or 84 letters and digits, drawn at random: a word or a name of that length has no
/// digit and few capitals. A run inside Base64 data, or inside a longer name, is not one.
bool is_bare_key(std::string_view text, std::size_t begin, std::size_t end) {
    const auto length = end - begin;
    if (length != 32 && length != 84) return false;
    const auto joins = [](char c) { return is_alnum(c) || std::string_view("+/=_-").contains(c); };
    if ((begin > 0 && joins(text[begin - 1])) || (end < text.size() && joins(text[end]))) return false;
    std::size_t upper = 0;
    std::size_t lower = 0;
    std::size_t digits = 0;
    for (const char c : text.substr(begin, length)) {
        upper += c >= 'A' && c <= 'Z' ? 1 : 0;
        lower += c >= 'a' && c <= 'z' ? 1 : 0;
        digits += c >= '0' && c <= '9' ? 1 : 0;
    }
    return digits > 0 ? upper + lower > 0 : upper >= 11 && lower >= 11;
}

/// Names under which a service may carry a credential; `{credentials}` in a shape stands for them.
constexpr std::string_view credential_names =
    "access_token|refresh_token|id_token|client_secret|api_secret|api_key|apikey|secret|password|token|"
    "authorization|proxy-authorization|x-api-key|api-key|xi-api-key|x-goog-api-key|"
    "ocp-apim-subscription-key";
/// Headers that carry a credential; `{headers}` in a shape stands for them.
constexpr std::string_view header_names =
    "authorization|proxy-authorization|x-api-key|api-key|xi-api-key|x-goog-api-key|ocp-apim-subscription-key";

/// The one list of what a secret looks like, used by every redaction and by the clipboard history.
constexpr std::array shapes{
    // A signed web token.
    Shape{R"re(()(eyJ[\w-]+\.eyJ[\w-]+\.[\w.+/=-]*)())re"},
    // A credential named in JSON, or in the quoting of a script's dictionary.
    Shape{R"re((?i)("(?:{credentials})"\s*:\s*")((?:[^"\\]|\\.)*)("))re"},
    Shape{R"re((?i)('(?:{credentials})'\s*:\s*')([^'\r\n]*)('))re"},
    // A header line, as a service that echoes the request writes it.
    Shape{R"re((?i)(\b(?:{headers})\s*:\s*)([^\s"'][^\r\n]*)())re"},
    // A parameter of an address or of a form body.
    Shape{R"re((?i)((?:^|[?&;\s"'(])(?:{credentials}|key|sig|signature)=)([^&\s"'#<>]+)())re"},
    Shape{R"re((?i)(\bbearer\s+)([\w.~+/-]{16,}=*)())re"},
    Shape{R"re((?i)(\bbasic\s+)([A-Za-z0-9+/]{4,}={0,2})())re", is_basic_credential},
    // The vendors' published key prefixes.
    Shape{R"re(()(\b(?:sk-|sk_|gsk_|xai-|pplx-|hf_|r8_|nvapi-)[\w-]{16,})())re"},
    Shape{R"re(()(AIza[\w-]{35,})())re"},
    Shape{R"re(()([0-9a-fA-F]{32,})())re"},
    Shape{R"re(()(\b[A-Za-z0-9]{32,84}\b)())re", is_bare_key},
};

struct CompiledShape {
    CompiledShape(const std::string& text, ShapeCheck check_match) : pattern(text), check(check_match) {}
    RE2 pattern;
    ShapeCheck check;
};

const std::vector<std::unique_ptr<CompiledShape>>& compiled_shapes() {
    static const auto compiled = [] {
        std::vector<std::unique_ptr<CompiledShape>> list;
        for (const auto& shape : shapes) {
            const auto pattern = replace_all(replace_all(shape.pattern, "{credentials}", credential_names),
                                             "{headers}", header_names);
            list.push_back(std::make_unique<CompiledShape>(pattern, shape.check));
        }
        return list;
    }();
    return compiled;
}

/// Calls `found` with the position of each secret that `shape` finds, left to right, without overlap.
template <class Found>
void each_match(std::string_view text, const CompiledShape& shape, Found found) {
    std::array<re2::StringPiece, 4> groups;
    const re2::StringPiece whole(text.data(), text.size());
    std::size_t from = 0;
    while (from <= text.size() &&
           shape.pattern.Match(whole, from, text.size(), RE2::UNANCHORED, groups.data(), groups.size())) {
        const auto begin = static_cast<std::size_t>(groups[2].data() - text.data());
        const auto end = begin + groups[2].size();
        const auto match_end = static_cast<std::size_t>(groups[0].data() - text.data()) + groups[0].size();
        if (!shape.check || shape.check(text, begin, end))
            if (!found(begin, end)) return;
        // Resume after the secret, so that what followed it may begin the next match.
        from = std::max(end, match_end - groups[3].size());
        if (groups[0].empty()) ++from;
    }
}

std::string replace_shapes(std::string text) {
    for (const auto& shape : compiled_shapes()) {
        std::string out;
        std::size_t kept = 0;
        each_match(text, *shape, [&](std::size_t begin, std::size_t end) {
            if (begin == end) return true;
            out.append(text, kept, begin - kept);
            out += redacted;
            kept = end;
            return true;
        });
        if (kept == 0 && out.empty()) continue;
        out.append(text, kept);
        text = std::move(out);
    }
    return text;
}

bool stands_alone(std::string_view text, std::size_t at, std::size_t length) {
    return (at == 0 || !is_alnum(text[at - 1])) &&
           (at + length == text.size() || !is_alnum(text[at + length]));
}

/// Each occurrence of `secret` replaced; a short one only where it is not part of a longer word.
std::string replace_secret(std::string_view text, std::string_view secret) {
    std::string out;
    std::size_t kept = 0;
    for (auto at = text.find(secret); at != std::string_view::npos; at = text.find(secret, at + 1)) {
        if (at < kept) continue;
        if (secret.size() < short_secret && !stands_alone(text, at, secret.size())) continue;
        out.append(text.substr(kept, at - kept));
        out += redacted;
        kept = at + secret.size();
    }
    out.append(text.substr(kept));
    return out;
}

/// Percent-encoding, with `space` for a space: "%20" in an address, "+" in a form body.
std::string url_encoded(std::string_view text, std::string_view space) {
    static constexpr std::string_view hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else if (c == ' ') {
            out += space;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

/// The inside of a JSON string, as a service writes it: escaping only what it must, or all that is not
/// ASCII, or also the slash.
std::array<std::string, 3> json_escaped(std::string_view text) {
    const auto inside = [](const std::string& quoted) { return quoted.substr(1, quoted.size() - 2); };
    const nlohmann::json value = std::string(text);
    using Handler = nlohmann::json::error_handler_t;
    auto plain = inside(value.dump(-1, ' ', false, Handler::replace));
    auto ascii = inside(value.dump(-1, ' ', true, Handler::replace));
    return {plain, std::move(ascii), replace_all(plain, "/", "\\/")};
}

}  // namespace

KnownSecrets::KnownSecrets(std::initializer_list<std::string_view> secrets) {
    for (const auto secret : secrets) add(secret);
}

void KnownSecrets::add_form(std::string form) {
    if (form.empty() || std::ranges::find(forms_, form) != forms_.end()) return;
    // Longest first, or a secret that contains another would be left in part.
    const auto at =
        std::ranges::find_if(forms_, [&](const auto& other) { return other.size() < form.size(); });
    forms_.insert(at, std::move(form));
}

void KnownSecrets::add(std::string_view secret) {
    if (secret.empty()) return;
    add_form(std::string(secret));
    add_form(url_encoded(secret, "%20"));
    add_form(url_encoded(secret, "+"));
    for (auto& escaped : json_escaped(secret)) add_form(std::move(escaped));
}

void KnownSecrets::add_basic(std::string_view user, std::string_view password) {
    add(password);
    add_form(to_base64(std::string(user) + ":" + std::string(password)));
}

void KnownSecrets::add_all(const KnownSecrets& other) {
    for (const auto& form : other.forms_) add_form(form);
}

bool KnownSecrets::occur_in(std::string_view text) const {
    return std::ranges::any_of(forms_, [&](const auto& form) { return replace_secret(text, form) != text; });
}

std::string KnownSecrets::redact(std::string_view text) const {
    std::string result(text);
    for (const auto& form : forms_) result = replace_secret(result, form);
    return replace_shapes(std::move(result));
}

std::string redact_secrets(std::string_view text, const KnownSecrets& known) {
    return known.redact(text);
}

bool names_credential(std::string_view name) {
    const auto lower = to_ascii_lower(name);
    return std::ranges::any_of(std::array{"auth", "api-key", "api_key", "secret", "token", "credential"},
                               [&](std::string_view word) { return lower.contains(word); });
}

bool looks_like_secret(std::string_view text) {
    return std::ranges::any_of(compiled_shapes(), [&](const auto& shape) {
        bool found = false;
        each_match(text, *shape, [&](std::size_t begin, std::size_t end) {
            found = begin < end;
            return !found;
        });
        return found;
    });
}

}  // namespace bw
