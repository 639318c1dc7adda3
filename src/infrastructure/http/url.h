#pragma once

#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>

/// Tests of addresses. Each host is the one that the HTTP client's own parser finds, so a text that reads
/// one way to a person and another way to the client cannot slip through.
namespace bw {

/// An address as the HTTP client reads it; scheme and host in lower case, an IPv6 host in brackets.
struct ParsedUrl {
    std::string scheme;
    std::string host;
    bool has_user = false;
};

/// Nothing for a text that the client cannot read as an address.
std::optional<ParsedUrl> parse_url(std::string_view text);

/// Where `reference`, such as a redirect's Location, leads from `base`; nothing when either cannot be read.
std::optional<std::string> resolve_url(std::string_view base, std::string_view reference);

/// An http or https address whose host is this machine: localhost, 127.0.0.1, 0.0.0.0 or [::1].
bool is_local_url(std::string_view url);

/// For an endpoint that a user stores: empty passes; else https, or http to this machine; never a user
/// name in the address. Fails with the English text of the rule that it breaks.
Result<> check_endpoint_url(std::string_view url);

/// The base to which a client appends its paths: checked as above, without trailing "/".
/// No endpoint at all fails with "Endpoint URL is required".
Result<std::string> endpoint_base(const std::optional<std::string>& endpoint_url);

/// Percent-encodes everything but the unreserved characters, for an id inside a path.
std::string percent_encode(std::string_view text);

/// `url` with "?" or "&" and the encoded pair appended.
std::string with_query(std::string_view url, std::string_view name, std::string_view value);

}  // namespace bw
