#include "base/crypto.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/model_catalog/model_catalog.h"
#include "infrastructure/providers/classify.h"
#include "infrastructure/providers/provider_registry.h"
#include "support/captured_log.h"
#include "support/checks.h"
#include "support/loopback_server.h"

#include <httplib.h>

#include <thread>

namespace bw {
namespace {

constexpr std::string_view key = "sk-proj-Secret1234567890abcdefghij";

/// A service that misbehaves in the way that the first part of the path names.
class MisbehavingService {
public:
    MisbehavingService() {
        service_.server().Post(
            R"(/(\w+)/chat/completions)", [](const httplib::Request& request, httplib::Response& response) {
                const std::string mode = request.matches[1];
                const std::string echoed = "the key was " + std::string(key);
                if (mode == "unauthorized") {
                    response.status = 401;
                    response.set_content(R"({"error":")" + echoed + R"("})", "application/json");
                } else if (mode == "limited") {
                    response.status = 429;
                    response.set_header("Retry-After", "7");
                    response.set_content("slow down", "text/plain");
                } else if (mode == "broken") {
                    response.status = 500;
                    response.set_content(echoed + std::string(2000, 'x'), "text/plain");
                } else if (mode == "slow") {
                    std::this_thread::sleep_for(2s);
                    response.set_content("{}", "application/json");
                } else if (mode == "cut") {
                    response.set_content_provider(1000, "application/json",
                                                  [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                                      sink.write(R"({"choices":)", 11);
                                                      return false;
                                                  });
                } else if (mode == "garbage") {
                    response.set_content("<html>not json</html>", "text/html");
                } else if (mode == "endless") {
                    response.set_chunked_content_provider(
                        "application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
                            // Random, so that compression cannot shrink it.
                            static const std::string block = random_bytes(64 * 1024);
                            return sink.write(block.data(), block.size());
                        });
                }
            });
        service_.start();
    }

    [[nodiscard]] std::string url(std::string_view mode) const {
        return service_.url(fmt::format("/{}", mode));
    }

private:
    LoopbackServer<> service_;
};

TEST(ProviderFailures, EachFailureHasItsCategoryAndTextAndNeverTheKey) {
    const MisbehavingService service;
    auto http = std::make_shared<HttpClient>(HttpClientOptions{.longest_call = 1s});
    const auto registry = build_provider_registry({.http = http}, {});
    CapturedLog log;

    struct Case {
        std::string endpoint;
        ErrorCategory category;
        std::string text_start;
    };
    const std::vector<Case> cases{
        {service.url("unauthorized"), ErrorCategory::auth_missing,
         "Authentication failed: OpenAI API Error (401): "},
        {service.url("limited"), ErrorCategory::api_limit_error,
         "Rate limited — try again in 7s.\n\nRaw error: OpenAI API Error (429): slow down (retry-after: 7)"},
        {service.url("broken"), ErrorCategory::provider_error, "OpenAI API Error (500): {\"error\""},
        {service.url("slow"), ErrorCategory::provider_error, "Request timed out — the server took too long"},
        {fmt::format("http://127.0.0.1:{}/v1", closed_port()), ErrorCategory::provider_error,
         "Connection refused — is the server running?"},
        {service.url("cut"), ErrorCategory::provider_error, "Stream processing error: "},
        {service.url("garbage"), ErrorCategory::provider_error,
         "Stream processing error: the reply is not JSON"},
        {service.url("endless"), ErrorCategory::provider_error, "Response exceeded maximum size (10MB)"},
    };
    // The 500 case's body is not JSON; its text is checked below.
    for (const auto& [endpoint, category, text_start] : cases) {
        auto provider = registry.get_provider("openai");
        ASSERT_OK(provider);
        const ProviderConfig config{.provider_id = "openai",
                                    .model = "gpt-5.2",
                                    .api_key = std::string(key),
                                    .endpoint_url = endpoint};
        const auto reply = (*provider)->chat({{.role = "user", .content = "Hello"}}, config);
        ASSERT_FALSE(reply) << endpoint;
        EXPECT_EQ(reply.error().category, category) << endpoint << ": " << reply.error().message;
        if (endpoint.ends_with("broken")) {
            EXPECT_THAT(reply.error().message,
                        testing::StartsWith("OpenAI API Error (500): the key was [REDACTED]xxx"));
            EXPECT_LE(reply.error().message.size(), 560U) << "the body is cut to 500 bytes";
        } else {
            EXPECT_THAT(reply.error().message, testing::StartsWith(text_start)) << endpoint;
        }
        EXPECT_EQ(reply.error().message.find("Secret123"), std::string::npos) << reply.error().message;
    }
    EXPECT_EQ(log.text().find("Secret123"), std::string::npos) << log.text();
}

TEST(ProviderFailures, NothingIsSentWithoutAKeyOrWithAKeyThatCouldAddHeaders) {
    std::atomic<int> requests = 0;
    LoopbackServer<> service;
    service.server().Post(".*", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content("{}", "application/json");
    });
    service.start();

    const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
    const std::string no_key = "Authentication failed";
    const std::string bad_key = "The API key contains a line break or a NUL character. Enter it again.";
    for (const auto& [provider_id, api_key, category, text] :
         std::vector<std::tuple<std::string, std::string, ErrorCategory, std::string>>{
             {"openai", "", ErrorCategory::auth_missing, no_key},
             {"anthropic", "  ", ErrorCategory::auth_missing, no_key},
             {"openai", "sk-good\r\nX-Injected: yes", ErrorCategory::missing_config, bad_key},
             {"google", std::string("key\0more", 8), ErrorCategory::missing_config, bad_key},
             {"azure-openai", "key\nHost: evil.example", ErrorCategory::missing_config, bad_key}}) {
        auto provider = registry.get_provider(provider_id);
        ASSERT_OK(provider);
        const ProviderConfig config{
            .provider_id = provider_id, .model = "m", .api_key = api_key, .endpoint_url = service.url("/v1")};
        const auto reply = (*provider)->chat({{.role = "user", .content = "Hello"}}, config);
        ASSERT_FALSE(reply) << provider_id;
        EXPECT_EQ(reply.error().category, category) << provider_id;
        EXPECT_EQ(reply.error().message, text) << provider_id;
    }
    EXPECT_EQ(requests, 0);
}

TEST(ProviderFailures, RateLimitsAreClassifiedWithTheirKind) {
    const auto classified = [](std::string message, ErrorCategory category = ErrorCategory::provider_error) {
        return classify_provider_error({std::move(message), "openai", category});
    };
    EXPECT_EQ(classified("OpenAI API Error (500): boom").category, ErrorCategory::provider_error);
    const auto retry = classified("OpenAI API Error (429): slow down (retry-after: 7)");
    EXPECT_EQ(retry.category, ErrorCategory::api_limit_error);
    EXPECT_THAT(retry.message, testing::StartsWith("Rate limited — try again in 7s."));
    EXPECT_THAT(classified("429: You exceeded your current quota").message,
                testing::StartsWith("API credits exhausted."));
    EXPECT_THAT(classified("429 Too Many Requests").message, testing::StartsWith("API rate limit hit."));
    EXPECT_EQ(classified("429 already", ErrorCategory::api_limit_error).message, "429 already");
}

TEST(ProviderFailures, AzureExplainsItsCommonRefusalsAndWrapsTransportFailures) {
    LoopbackServer<> service;
    service.server().Post(R"(/(\d+)/openai/.*)",
                          [](const httplib::Request& request, httplib::Response& response) {
                              response.status = std::stoi(request.matches[1]);
                              response.set_content("refused", "text/plain");
                          });
    service.start();
    const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
    const auto call = [&](std::string endpoint) {
        auto provider = registry.get_provider("azure-openai");
        return (*provider)->chat(
            {{.role = "user", .content = "Hi"}},
            {.provider_id = "azure-openai", .model = "gpt", .api_key = "k", .endpoint_url = endpoint});
    };
    for (const auto& [status, start, category] : std::vector<std::tuple<int, std::string, ErrorCategory>>{
             {403, "Access denied (HTTP 403).", ErrorCategory::provider_error},
             {404, "Azure returned 404 (Not Found).", ErrorCategory::provider_error},
             {429, "Rate limited (HTTP 429).", ErrorCategory::api_limit_error},
         }) {
        const auto reply = call(service.url(fmt::format("/{}", status)));
        ASSERT_FALSE(reply);
        EXPECT_THAT(reply.error().message, testing::StartsWith(start));
        EXPECT_THAT(
            reply.error().message,
            testing::EndsWith(fmt::format("Original error: Azure OpenAI API Error ({}): refused", status)));
        EXPECT_EQ(reply.error().category, category);
    }
    EXPECT_EQ(call(fmt::format("http://127.0.0.1:{}", closed_port())).error().message,
              "Azure OpenAI connection failed: Connection refused — is the server running?");
}

}  // namespace
}  // namespace bw
