/*
 * Pins the rules by which URLs are accepted, using tables of inputs and expected results without
 * any network traffic. The tests cover the endpoints a user may enter, the test for a local
 * address, the trimming of a base URL, and the redirects that may be followed. The checks return
 * an error text, which the tables write as an empty string where the URL is accepted.
 */
#include "infrastructure/http/url.h"

#include "support/checks.h"

namespace bw {
namespace {

TEST(Endpoint, PlainHttpOnlyReachesThisMachine) {
    const std::string invalid_scheme = "Invalid URL scheme. Only HTTPS (and HTTP for localhost) are allowed.";
    const std::string private_host =
        "This endpoint points at a private network or a cloud metadata address, which is not allowed. Use "
        "the service’s own address, or a proxy on this computer.";
    const std::string localhost_only =
        "HTTP endpoints are only allowed for localhost. Use HTTPS for remote servers.";
    for (const auto& [url, error] : std::vector<std::pair<std::string, std::string>>{
             {"", ""},
             {" HTTPS://API.OPENAI.COM/v1", ""},
             {"http://localhost:11434/v1", ""},
             {"http://127.0.0.1:8080", ""},
             {"http://[::1]:1234/v1", ""},
             {"http://127.0.0.2:8080/v1", ""},
             {"http://[::ffff:127.0.0.1]:8080/v1", ""},
             {"http://localhost.evil.example", localhost_only},
             {"http://127.0.0.1@evil.example", invalid_scheme},
             {"http://user@localhost/v1", invalid_scheme},
             {"https://key@api.example.com", invalid_scheme},
             {"http://evil.example?localhost", localhost_only},
             {"http://evil.example#127.0.0.1", localhost_only},
             {"http://192.168.1.10/v1", localhost_only},
             {"https://192.168.1.10/v1", private_host},
             {"https://169.254.169.254/latest", private_host},
             {"https://metadata.google.internal/", private_host},
             {"https://[fd00::1]/v1", private_host},
             {"https://127.0.0.1:8443/v1", ""},
             {"wss://iat-api.xfyun.cn/v2/iat", invalid_scheme},
             {"ftp://localhost", invalid_scheme},
             {"http://", invalid_scheme},
         }) {
        const auto checked = check_endpoint_url(url);
        EXPECT_EQ(checked ? "" : checked.error(), error) << url;
    }
}

TEST(Endpoint, LocalUrlsAreThoseWhoseParsedHostIsThisMachine) {
    for (const auto& [url, local] : std::vector<std::pair<std::string, bool>>{
             {"http://localhost:11434", true},
             {"HTTPS://127.0.0.1/x", true},
             {"http://0.0.0.0:8000/v1", true},
             {"http://[::1]/v1", true},
             {"http://[0000:0000:0000:0000:0000:0000:0000:0001]:80", true},
             {"http://localhost.evil.example", false},
             {"http://127.0.0.1@evil.example", false},
             {"http://127.0.0.1.nip.io", false},
             {"http://127.1.2.3:9000", true},
             {"ws://localhost", false},
             {"localhost:11434", false},
         })
        EXPECT_EQ(is_local_url(url), local) << url;
}

TEST(Endpoint, BaseDropsTrailingSlashesAndNeedsAnEndpoint) {
    EXPECT_EQ(endpoint_base("https://api.example.com/v1//").value_or("?"), "https://api.example.com/v1");
    EXPECT_EQ(error_of(endpoint_base(std::nullopt)), "Endpoint URL is required");
    // Blank text counts as missing, just as an absent value does.
    EXPECT_EQ(error_of(endpoint_base("  ")), "Endpoint URL is required");
    EXPECT_EQ(percent_encode("gpt 5/x?"), "gpt%205%2Fx%3F");
}

TEST(Redirect, ThisMachineAndPrivateNetworksAreReachedOnlyFromThisMachine) {
    const std::string refused_local = "a redirect to this machine";
    const std::string refused_private = "a redirect to a private network address";
    for (const auto& [from, target, error] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"https://hub.example/m", "https://cdn.example/m?sig=1", ""},
             {"https://hub.example/m", "HTTPS://CDN.EXAMPLE/m", ""},
             {"https://hub.example/m", "https://127.0.0.1/m", refused_local},
             {"https://hub.example/m", "https://2130706433/m", refused_local},
             {"https://hub.example/m", "http://localhost:8080/m", refused_local},
             {"https://hub.example/m", "https://[::1]/m", refused_local},
             {"https://hub.example/m", "https://[::]/m", refused_local},
             {"https://hub.example/m", "https://[::ffff:127.0.0.2]/m", refused_local},
             {"https://hub.example/m", "https://192.168.1.1/m", refused_private},
             {"https://hub.example/m", "https://172.20.0.1/m", refused_private},
             {"https://hub.example/m", "https://0xa000001/m", refused_private},
             {"https://hub.example/m", "https://[fe80::1]/m", refused_private},
             {"https://hub.example/m", "https://metadata.google.internal/m", refused_private},
             {"https://hub.example/m", "https://172.32.0.1/m", ""},
             {"http://127.0.0.1:9000/m", "http://localhost:9001/m", ""},
             {"http://127.0.0.1:9000/m", "http://cdn.example/m", "a redirect to a plain-HTTP address"},
         }) {
        const auto checked = check_redirect_target(from, target);
        EXPECT_EQ(checked ? "" : checked.error(), error) << from << " -> " << target;
    }
    // An origin is scheme, host and port. Host case and path do not matter, and a missing port
    // equals the default of the scheme, here 443.
    EXPECT_EQ(origin_of("HTTPS://Hub.Example/a?b"), origin_of("https://hub.example:443/c"));
    EXPECT_NE(origin_of("https://hub.example/"), origin_of("http://hub.example/"));
    EXPECT_NE(origin_of("https://hub.example/"), origin_of("https://hub.example:8443/"));
}

}  // namespace
}  // namespace bw
