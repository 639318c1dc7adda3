/*
 * Reads addresses with libcurl's own URL parser and decides which ones a call, a redirect or a
 * stored endpoint may use. `parse_url` produces the normalized scheme, host and port on which the
 * checks rest, and the host tests compare text without looking up any name. The redirect and
 * endpoint checks combine those tests in a fixed order, which decides both what passes and which
 * reason is reported. The remaining functions build addresses from parts.
 */
#include "infrastructure/http/url.h"

#include "base/c_handle.h"
#include "base/text.h"
#include "locale/translate.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>

namespace bw {
namespace {

// libcurl allocates the text and the caller has to free it with `curl_free`, so it is copied into
// a string first. A part that the address lacks is reported as an error and becomes nothing.
std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return std::nullopt;
    std::string copy(text);
    curl_free(text);
    return copy;
}

}  // namespace

std::optional<ParsedUrl> parse_url(std::string_view text) {
    const CHandle<CURLU, curl_url_cleanup> url(curl_url());
    // The text goes on as a C string. With a NUL inside, libcurl would read just the front part,
    // and the checks would judge a different address from the one given.
    if (!url || text.find('\0') != std::string_view::npos) return std::nullopt;
    // Schemes that libcurl does not support are still parsed, so callers can refuse them by name.
    // A text without a scheme fails.
    if (curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK)
        return std::nullopt;
    auto scheme = url_part(url.get(), CURLUPART_SCHEME);
    auto host = url_part(url.get(), CURLUPART_HOST);
    if (!scheme || !host) return std::nullopt;
    char* port = nullptr;
    std::string port_text;
    if (curl_url_get(url.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        port_text = port;
        curl_free(port);
    }
    const bool has_user = url_part(url.get(), CURLUPART_USER) || url_part(url.get(), CURLUPART_PASSWORD);
    return ParsedUrl{to_ascii_lower(*scheme), to_ascii_lower(*host), std::move(port_text), has_user};
}

std::optional<std::string> resolve_url(std::string_view base, std::string_view reference) {
    const CHandle<CURLU, curl_url_cleanup> url(curl_url());
    if (!url || base.find('\0') != std::string_view::npos || reference.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (curl_url_set(url.get(), CURLUPART_URL, std::string(base).c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, std::string(reference).c_str(), CURLU_NON_SUPPORT_SCHEME) !=
            CURLUE_OK)
        return std::nullopt;
    return url_part(url.get(), CURLUPART_URL);
}

namespace {

std::string_view without_brackets(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

// Accepts exactly four numbers from 0 to 255. Anything else, such as a host name or an IPv6
// address, gives nothing, which callers take as not IPv4.
std::optional<std::array<int, 4>> ipv4_octets(std::string_view host) {
    const auto parts = split(host, '.');
    if (parts.size() != 4) return std::nullopt;
    std::array<int, 4> octets{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto octet = parse_number<int>(parts[i]);
        if (!octet || *octet < 0 || *octet > 255) return std::nullopt;
        octets[i] = *octet;
    }
    return octets;
}

bool is_private_ipv4(std::string_view host) {
    const auto octets = ipv4_octets(host);
    if (!octets) return false;
    const auto [a, b, c, d] = *octets;
    return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) || (a == 169 && b == 254);
}

/// An IPv4 address written as IPv6, "::ffff:a.b.c.d": its IPv4 part.
std::optional<std::string_view> mapped_ipv4(std::string_view host) {
    constexpr std::string_view prefix = "::ffff:";
    if (!host.starts_with(prefix) || !host.contains('.')) return std::nullopt;
    return host.substr(prefix.size());
}

// Compared exactly and in lower case, so hosts have to come in the form that `parse_url` gives.
constexpr std::array metadata_hosts{"metadata.google.internal", "metadata.internal"};

}  // namespace

bool is_loopback_host(std::string_view host) {
    host = without_brackets(host);
    // The unspecified addresses reach this machine too.
    if (host == "localhost" || host == "::1" || host == "::" || host == "0.0.0.0" ||
        host == "0000:0000:0000:0000:0000:0000:0000:0001")
        return true;
    const auto octets = ipv4_octets(mapped_ipv4(host).value_or(host));
    return octets && (*octets)[0] == 127;
}

bool is_private_host(std::string_view host) {
    host = without_brackets(host);
    if (std::ranges::find(metadata_hosts, host) != metadata_hosts.end()) return true;
    if (is_private_ipv4(mapped_ipv4(host).value_or(host))) return true;
    // From here on only IPv6 matters; a host without a colon is a name or an IPv4 address already
    // tested.
    if (!host.contains(':')) return false;
    // In "fd12:3456::1" the first group is "fd12", which is unique-local. In "fd::1" it is "fd",
    // which means 00fd and lies outside the range.
    const auto first = host.substr(0, host.find(':'));
    // fc00::/7 is unique-local, fe80::/10 link-local; a group written short has its leading zeros left out.
    if (first.size() != 4) return false;
    const auto lower = to_ascii_lower(first);
    // A /7 leaves the last bit of the first byte open, hence fc and fd. A /10 fixes the top two
    // bits of the third digit to 10, hence 8, 9, a and b.
    return lower.starts_with("fc") || lower.starts_with("fd") || lower.starts_with("fe8") ||
           lower.starts_with("fe9") || lower.starts_with("fea") || lower.starts_with("feb");
}

std::string origin_of(std::string_view url) {
    const auto parsed = parse_url(url);
    if (!parsed) return {};
    return fmt::format("{}://{}:{}", parsed->scheme, parsed->host, parsed->port);
}

Result<> check_redirect_target(std::string_view from, std::string_view target) {
    const auto parsed = parse_url(target);
    if (!parsed || (parsed->scheme != "https" && parsed->scheme != "http"))
        return fail("a redirect to an address that is not HTTP");
    if (parsed->has_user) return fail("a redirect to an address with a user name in it");
    // Tested ahead of the https rule, so that a call begun on this machine may be redirected to
    // plain http on it. A start that cannot be parsed does not count as local.
    if (is_loopback_host(parsed->host)) {
        const auto start = parse_url(from);
        if (start && is_loopback_host(start->host)) return {};
        return fail("a redirect to this machine");
    }
    if (is_private_host(parsed->host)) return fail("a redirect to a private network address");
    if (parsed->scheme != "https") return fail("a redirect to a plain-HTTP address");
    return {};
}

bool is_local_url(std::string_view url) {
    const auto parsed = parse_url(trim(url));
    return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && !parsed->has_user &&
           is_loopback_host(parsed->host);
}

Result<> check_endpoint_url(std::string_view url) {
    const auto text = trim(url);
    // Empty means that no endpoint is stored; a caller that needs one must test for that itself,
    // as `endpoint_base` does.
    if (text.empty()) return {};
    const auto parsed = parse_url(text);
    if (!parsed || parsed->has_user || (parsed->scheme != "https" && parsed->scheme != "http"))
        return fail(translate("error.url.invalid_scheme"));
    if (parsed->scheme == "http" && !is_loopback_host(parsed->host))
        return fail(translate("error.url.http_localhost_only"));
    if (is_private_host(parsed->host)) return fail(translate("error.url.private_host"));
    return {};
}

Result<std::string> endpoint_base(const std::optional<std::string>& endpoint_url) {
    const auto text = endpoint_url ? trim(*endpoint_url) : std::string_view();
    // Has to be caught here, because `check_endpoint_url` lets an empty text pass.
    if (text.empty()) return fail("Endpoint URL is required");
    TRY(check_endpoint_url(text));
    std::string base(text);
    while (base.ends_with('/')) base.pop_back();
    return base;
}

std::string percent_encode(std::string_view text) {
    static constexpr std::string_view hex = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Where char is signed, a byte above 127 would be negative and its shifted value no valid
        // index into `hex`.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            // High half first: a space is 0x20 and becomes "%20", and a "/" is 0x2F and becomes
            // "%2F". A UTF-8 character is encoded byte by byte.
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string with_query(std::string_view url, std::string_view name, std::string_view value) {
    const char separator = url.find('?') == std::string_view::npos ? '?' : '&';
    return fmt::format("{}{}{}={}", url, separator, percent_encode(name), percent_encode(value));
}

}  // namespace bw
