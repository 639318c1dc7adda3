#include "base/clock.h"
#include "base/crypto.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/model_catalog/model_catalog.h"
#include "infrastructure/providers/oauth2_tokens.h"
#include "infrastructure/providers/provider_registry.h"
#include "support/checks.h"
#include "support/node_service.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

/// The "scope" claim of a token that the mock token server signed.
std::string token_scope(const std::string& token) {
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    std::string payload = token.substr(first + 1, second - first - 1);
    std::ranges::replace(payload, '-', '+');
    std::ranges::replace(payload, '_', '/');
    while (payload.size() % 4 != 0) payload += '=';
    const auto claims = parse_json(from_base64(payload).value_or(""));
    return claims ? string_member(*claims, "scope").value_or("") : "";
}

/// The independent mock of the AI services, and a mock OAuth2 token server over HTTPS.
class MockServices : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempDir;
        certificates_ = new TestCertificates(TestCertificates::make(*folder_));
        service_ = new NodeService("tests/infrastructure/providers/mock_services.mjs",
                                   {certificates_->server_key.string(), certificates_->server.string()});
        addresses_ = new Json(parse_json(service_->ready_line()).value_or(Json()));
    }
    static void TearDownTestSuite() {
        delete addresses_;
        delete service_;
        delete certificates_;
        delete folder_;
    }
    void SetUp() override { ASSERT_TRUE(addresses_->is_object()) << "the mock services did not start"; }

    static std::string address(std::string_view name) {
        return string_member(*addresses_, name).value_or("");
    }

    ProviderResult<ChatResponse> chat(std::string_view provider_id, ProviderConfig config) {
        config.provider_id = provider_id;
        auto provider = registry_.get_provider(provider_id);
        if (!provider) return provider_failure(ErrorCategory::missing_config, provider.error());
        return (*provider)->chat({{.role = "user", .content = "Say hello"}}, config);
    }

    std::shared_ptr<HttpClient> http_ =
        std::make_shared<HttpClient>(HttpClientOptions{.ca_file = certificates_->authority});
    std::shared_ptr<OAuth2Tokens> tokens_ =
        std::make_shared<OAuth2Tokens>(http_, std::make_shared<SystemClock>());
    ProviderRegistry registry_ = build_provider_registry({.http = http_, .oauth2_tokens = tokens_}, {});

    static inline TempDir* folder_ = nullptr;
    static inline TestCertificates* certificates_ = nullptr;
    static inline NodeService* service_ = nullptr;
    static inline Json* addresses_ = nullptr;
};

TEST_F(MockServices, ChatSucceedsThroughEachClient) {
    const std::string ai = address("ai");
    for (const auto& [provider_id, endpoint, model] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"openai", ai + "/v1", "gpt-5.2"},
             {"mistral", ai + "/v1", "mistral-medium-latest"},
             {"azure-openai", ai, "my-deployment"},
             {"anthropic", ai + "/v1", "claude-sonnet-4-6"},
             {"google", ai + "/v1beta", "gemini-flash-latest"},
         }) {
        const auto reply =
            chat(provider_id, {.model = model, .api_key = "mock-key", .endpoint_url = endpoint});
        ASSERT_TRUE(reply) << provider_id << ": " << reply.error().message;
        EXPECT_EQ(reply->text, "Hello from the mock") << provider_id;
        EXPECT_TRUE(reply->usage) << provider_id;
    }
}

TEST_F(MockServices, AzureSpeaksItsNewerFormatToo) {
    const auto reply =
        chat("azure-openai",
             {.model = "gpt-5.2", .api_key = "mock-key", .endpoint_url = address("ai"), .api_format = "v1"});
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(reply->text, "Hello from the mock");
}

TEST_F(MockServices, AzureTakesItsTokenFromTheTokenServer) {
    const ProviderConfig config{
        .connection_id = "conn-1",
        .model = "gpt-5.2",
        .api_key = R"({"client_id":"brindlewharf","client_secret":"s3cret-value","app_key":"app"})",
        .endpoint_url = address("ai"),
        .auth_method = "oauth2",
        .token_url = address("token")};
    const auto reply = chat("azure-openai", config);
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(reply->text, "Hello from the mock");

    const auto token = tokens_->token(config, "Azure OpenAI");
    ASSERT_TRUE(token) << token.error().message;
    EXPECT_EQ(std::ranges::count(*token, '.'), 2) << "a signed token";
    EXPECT_EQ(token_scope(*token), "https://cognitiveservices.azure.com/.default");

    auto scoped = config;
    scoped.connection_id = "conn-2";
    scoped.api_key =
        R"({"client_id":"brindlewharf","client_secret":"s3cret-value","scope":"api://gateway/.default"})";
    const auto own = tokens_->token(scoped, "Azure OpenAI");
    ASSERT_TRUE(own) << own.error().message;
    EXPECT_EQ(token_scope(*own), "api://gateway/.default") << "the scope that the connection names";

    auto plain = config;
    plain.token_url = "http" + address("token").substr(5);
    const auto refused = chat("azure-openai", plain);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "OAuth2 token URL must use HTTPS");
    EXPECT_EQ(refused.error().category, ErrorCategory::auth_missing);
    plain.api_key = "just-a-key";
    EXPECT_THAT(chat("azure-openai", plain).error().message,
                testing::StartsWith("Invalid OAuth2 credentials format"));
}

TEST_F(MockServices, TranscriptionAndSpeechSucceed) {
    auto openai = registry_.get_provider("openai");
    ASSERT_OK(openai);
    const auto text = (*openai)->transcribe({.audio = "RIFF....WAVEfmt ", .format = "wav", .language = "en"},
                                            {.provider_id = "openai",
                                             .model = "gpt-transcribe",
                                             .api_key = "mock-key",
                                             .endpoint_url = address("ai") + "/v1"});
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(text->text, "Transcribed by the mock");

    auto voice = registry_.get_provider("elevenlabs");
    ASSERT_OK(voice);
    const auto audio = (*voice)->synthesize(
        {.text = "Read this aloud",
         .model = "eleven_multilingual_v2",
         .voice_id = "voice 1",
         .output_format = "pcm_22050"},
        {.provider_id = "elevenlabs", .api_key = "mock-key", .endpoint_url = address("ai")});
    ASSERT_TRUE(audio) << audio.error().message;
    EXPECT_EQ(audio->audio, "RIFF-mock-audio");
    EXPECT_EQ(audio->sample_rate, 22050U);
    EXPECT_EQ((*openai)->synthesize({.text = "x"}, {}).error().message,
              "Audio generation not supported by this provider");
}

}  // namespace
}  // namespace bw
