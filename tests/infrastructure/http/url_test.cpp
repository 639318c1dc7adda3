#include "infrastructure/http/url.h"

#include "support/checks.h"

namespace bw {
namespace {

TEST(Endpoint, PlainHttpOnlyReachesThisMachine) {
    const std::string invalid_scheme = "Invalid URL scheme. Only HTTPS (and HTTP for localhost) are allowed.";
    const std::string localhost_only =
        "HTTP endpoints are only allowed for localhost. Use HTTPS for remote servers.";
    for (const auto& [url, error] : std::vector<std::pair<std::string, std::string>>{
             {"", ""},
             {" HTTPS://API.OPENAI.COM/v1", ""},
             {"http://localhost:11434/v1", ""},
             {"http://127.0.0.1:8080", ""},
             {"http://[::1]:1234/v1", ""},
             {"http://localhost.evil.example", localhost_only},
             {"http://127.0.0.1@evil.example", invalid_scheme},
             {"http://user@localhost/v1", invalid_scheme},
             {"https://key@api.example.com", invalid_scheme},
             {"http://evil.example?localhost", localhost_only},
             {"http://evil.example#127.0.0.1", localhost_only},
             {"http://192.168.1.10/v1", localhost_only},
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
             {"ws://localhost", false},
             {"localhost:11434", false},
         })
        EXPECT_EQ(is_local_url(url), local) << url;
}

TEST(Endpoint, BaseDropsTrailingSlashesAndNeedsAnEndpoint) {
    EXPECT_EQ(endpoint_base("https://api.example.com/v1//").value_or("?"), "https://api.example.com/v1");
    EXPECT_EQ(error_of(endpoint_base(std::nullopt)), "Endpoint URL is required");
    EXPECT_EQ(error_of(endpoint_base("  ")), "Endpoint URL is required");
    EXPECT_EQ(percent_encode("gpt 5/x?"), "gpt%205%2Fx%3F");
}

}  // namespace
}  // namespace bw
