/*
 * Runs the HTTP client and the OAuth2 token store against a loopback HTTPS server that uses
 * certificates made for the test. One test checks that the server is accepted when the client
 * trusts its authority and refused otherwise; the other follows a token through caching, early
 * renewal, dropping and a refusal. Both register their handlers before they start the server, then
 * call it over a real connection.
 */
#include "fakes/fake_clock.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/providers/oauth2_tokens.h"
#include "support/checks.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace bw {
namespace {

// Members are initialised in the order of their declaration: the certificates are made with the
// folder, and the server takes its certificate and key paths from them. Another order would use a
// member before it exists.
class Tls : public testing::Test {
protected:
    TempDir folder_;
    TestCertificates certificates_ = TestCertificates::make(folder_);
    LoopbackServer<httplib::SSLServer> server_{certificates_.server.c_str(),
                                               certificates_.server_key.c_str()};
};

TEST_F(Tls, TrustedCertificateSucceedsAndUntrustedFails) {
    server_.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("hello over TLS", "text/plain");
    });
    server_.start();

    HttpClient trusting({.ca_file = certificates_.authority});
    const auto reply = trusting.send({.method = "GET", .url = server_.url("/hello", "https")});
    ASSERT_TRUE(reply) << reply.error().detail;
    EXPECT_EQ(reply->body, "hello over TLS");

    // Neither a foreign authority nor the default options may accept this certificate. The refusal
    // counts as a transport failure, not as an HTTP status.
    for (const auto& client :
         {std::make_unique<HttpClient>(HttpClientOptions{.ca_file = certificates_.stranger}),
          std::make_unique<HttpClient>()}) {
        const auto refused = client->send({.method = "GET", .url = server_.url("/hello", "https")});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, HttpFailureKind::transport);
    }
}

TEST_F(Tls, TokensAreCachedRenewedAndDropped) {
    // Atomic because the handler runs on a server thread. Granted tokens alone raise it, so the
    // refused request at the end leaves it at 3.
    std::atomic<int> requests = 0;
    server_.server().Post("/token", [&](const httplib::Request& request, httplib::Response& response) {
        EXPECT_EQ(request.body,
                  "grant_type=client_credentials&scope=https%3A%2F%2Fcognitiveservices.azure.com%2F.default");
        if (request.get_header_value("Authorization") != "Basic aWQ6c2VjcmV0") {  // id:secret
            response.status = 401;
            response.set_content(R"({"error":"invalid_client"})", "application/json");
            return;
        }
        response.set_content(fmt::format(R"({{"access_token":"token-{}","expires_in":600}})", ++requests),
                             "application/json");
    });
    server_.start();
    const auto clock = std::make_shared<FakeClock>();
    OAuth2Tokens tokens(std::make_shared<HttpClient>(HttpClientOptions{.ca_file = certificates_.authority}),
                        clock);
    ProviderConfig config{.connection_id = "child",
                          .parent_id = "parent",
                          .api_key = R"({"client_id":"id","client_secret":"secret"})",
                          .auth_method = "oauth2",
                          .token_url = server_.url("/token", "https")};

    EXPECT_EQ(tokens.token(config, "Azure").value_or(""), "token-1");
    EXPECT_EQ(tokens.token(config, "Azure").value_or(""), "token-1") << "from the cache";
    // The token lasts 600 seconds, so after six minutes 240 are left, less than the five minutes
    // at which it is renewed.
    clock->advance(std::chrono::minutes(6));
    tokens.refresh_expiring();
    EXPECT_EQ(tokens.token(config, "Azure").value_or(""), "token-2")
        << "renewed with under five minutes left";
    tokens.drop("parent", std::nullopt);
    EXPECT_EQ(tokens.token(config, "Azure").value_or(""), "token-3") << "the owner is the parent";
    // The connection ids stay the same, so a cache that went by them alone would still hand out
    // token-3.
    config.api_key = R"({"client_id":"id","client_secret":"other"})";
    const auto refused = tokens.token(config, "Azure");
    ASSERT_FALSE(refused) << "other credentials never get the cached token";
    EXPECT_EQ(refused.error().message, R"(OAuth2 token request failed (401): {"error":"invalid_client"})");
    EXPECT_EQ(refused.error().category, ErrorCategory::auth_missing);
    EXPECT_EQ(requests, 3);
}

}  // namespace
}  // namespace bw
