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
    /// As written, or the scheme's own port when none is.
    std::string port;
    bool has_user = false;
};

/// Nothing for a text that the client cannot read as an address.
std::optional<ParsedUrl> parse_url(std::string_view text);

/// Where `reference`, such as a redirect's Location, leads from `base`; nothing when either cannot be read.
std::optional<std::string> resolve_url(std::string_view base, std::string_view reference);

/// A host of this machine: localhost, 127.0.0.0/8, 0.0.0.0, ::1, ::, or an IPv4 loopback address in IPv6
/// form. The host as `parse_url` gives it; IPv6 with or without brackets.
bool is_loopback_host(std::string_view host);

/// A host on a private or link-local network (10/8, 172.16/12, 192.168/16, 169.254/16, fc00::/7,
/// fe80::/10), or the clouds' instance-metadata service, which hands out credentials to whoever asks.
bool is_private_host(std::string_view host);

/// Scheme, host and port: equal for two addresses exactly when a browser counts them as one origin.
/// Empty for a text that is no address.
std::string origin_of(std::string_view url);

/// Where a redirect from `from` may lead when the caller names no rule of its own: https to a host that is
/// neither private nor this machine, or, for a call that began on this machine, anywhere on it. Never an
/// address with a user name in it. Fails with the English reason.
Result<> check_redirect_target(std::string_view from, std::string_view target);

/// An http or https address whose host is this machine, as `is_loopback_host` reads it.
bool is_local_url(std::string_view url);

/// For an endpoint that a user stores: empty passes; else https, or http to this machine; never a user
/// name in the address, nor a private host. Fails with the text of the rule that it breaks.
Result<> check_endpoint_url(std::string_view url);

/// The base to which a client appends its paths: checked as above, without trailing "/".
/// No endpoint at all fails with "Endpoint URL is required".
Result<std::string> endpoint_base(const std::optional<std::string>& endpoint_url);

/// Percent-encodes everything but the unreserved characters, for an id inside a path.
std::string percent_encode(std::string_view text);

/// `url` with "?" or "&" and the encoded pair appended.
std::string with_query(std::string_view url, std::string_view name, std::string_view value);

}  // namespace bw
