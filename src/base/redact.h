#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

inline constexpr std::string_view redacted = "[REDACTED]";

/// The secrets that one call sends, in every form that they take on the wire, so that a service that
/// echoes the request cannot bring one back into an error, the history or the log.
class KnownSecrets {
public:
    KnownSecrets() = default;
    /// Each value as `add` takes it.
    KnownSecrets(std::initializer_list<std::string_view> secrets);

    /// A value sent as it is: in a header, an address, a JSON or a form body.
    void add(std::string_view secret);
    /// The pair of a Basic authorization: each part, and the Base64 of both as the header carries it.
    void add_basic(std::string_view user, std::string_view password);
    void add_all(const KnownSecrets& other);

    [[nodiscard]] bool empty() const { return forms_.empty(); }
    /// Every form of every secret, longest first.
    [[nodiscard]] const std::vector<std::string>& forms() const { return forms_; }
    /// Whether any form of any secret occurs in `text`, as a header's value may hold one.
    [[nodiscard]] bool occur_in(std::string_view text) const;
    /// `text` with every form replaced, then with whatever is shaped like a key.
    [[nodiscard]] std::string redact(std::string_view text) const;

private:
    void add_form(std::string form);

    std::vector<std::string> forms_;
};

/// Replaces each of `known` and whatever looks like a key, a token or a credential.
/// Redact before cutting a text: half a key no longer looks like one.
std::string redact_secrets(std::string_view text, const KnownSecrets& known = {});

/// Whether a header or a field of this name carries a credential: its name speaks of a key, a token, a secret
/// or authorization.
bool names_credential(std::string_view name);

/// Whether some part of `text` is shaped like a key, a token or a credential.
bool looks_like_secret(std::string_view text);

}  // namespace bw
