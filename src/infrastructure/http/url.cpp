#include "infrastructure/http/url.h"

#include "base/c_handle.h"
#include "base/text.h"
#include "locale/translate.h"

#include <curl/curl.h>

#include <array>

namespace bw {
namespace {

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
    if (!url || text.find('\0') != std::string_view::npos) return std::nullopt;
    if (curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK)
        return std::nullopt;
    auto scheme = url_part(url.get(), CURLUPART_SCHEME);
    auto host = url_part(url.get(), CURLUPART_HOST);
    if (!scheme || !host) return std::nullopt;
    const bool has_user = url_part(url.get(), CURLUPART_USER) || url_part(url.get(), CURLUPART_PASSWORD);
    return ParsedUrl{to_ascii_lower(*scheme), to_ascii_lower(*host), has_user};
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

bool is_local_host(std::string_view host) {
    static constexpr std::array local_hosts{"localhost", "127.0.0.1", "0.0.0.0", "[::1]",
                                            "[0000:0000:0000:0000:0000:0000:0000:0001]"};
    for (const std::string_view local : local_hosts)
        if (host == local) return true;
    return false;
}

}  // namespace

bool is_local_url(std::string_view url) {
    const auto parsed = parse_url(trim(url));
    return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && !parsed->has_user &&
           is_local_host(parsed->host);
}

Result<> check_endpoint_url(std::string_view url) {
    const auto text = trim(url);
    if (text.empty()) return {};
    const auto parsed = parse_url(text);
    if (!parsed || parsed->has_user || (parsed->scheme != "https" && parsed->scheme != "http"))
        return fail(translate("error.url.invalid_scheme"));
    if (parsed->scheme == "http" && !is_local_host(parsed->host))
        return fail(translate("error.url.http_localhost_only"));
    return {};
}

Result<std::string> endpoint_base(const std::optional<std::string>& endpoint_url) {
    const auto text = endpoint_url ? trim(*endpoint_url) : std::string_view();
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
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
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
