#include "base/clock.h"
#include "base/redact.h"
#include "domain/custom_api.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/model_catalog/model_catalog.h"
#include "infrastructure/providers/oauth2_tokens.h"
#include "infrastructure/providers/provider_registry.h"
#include "support/captured_log.h"
#include "support/checks.h"
#include "support/echo_service.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

class EchoedSecrets : public testing::Test {
protected:
    EchoedSecrets() {
        registry_.set_factory("custom_api", [this] {
            return make_custom_api_provider(http_, [] { return ProviderResult<>{}; });
        });
        echo_everything(echo_.server());
        echo_.start();
        echo_everything(token_server_.server());
        token_server_.start();
    }

    /// The call's error and what it logged, in which none of `secrets` may show in any form.
    void expect_hidden(std::string_view provider_id, const ProviderConfig& config,
                       const std::vector<std::string>& secrets, std::string_view kind = "chat") {
        CapturedLog log;
        auto provider = registry_.get_provider(provider_id);
        ASSERT_OK(provider);
        std::string error;
        if (kind == "chat") {
            const auto reply = (*provider)->chat({{.role = "user", .content = "Say hello"}}, config);
            ASSERT_FALSE(reply) << provider_id;
            error = reply.error().message;
        } else {
            const auto reply = (*provider)->synthesize(
                {.text = "Hello", .voice_id = "v1", .output_format = "mp3_44100_128"}, config);
            ASSERT_FALSE(reply) << provider_id;
            error = reply.error().message;
        }
        // The echo did come back, or the test would prove nothing.
        EXPECT_THAT(error, testing::HasSubstr("visible-marker")) << provider_id;
        for (const auto& form : forms_of(secrets)) {
            EXPECT_EQ(error.find(form), std::string::npos)
                << provider_id << " shows " << form << " in " << error;
            EXPECT_EQ(log.text().find(form), std::string::npos) << provider_id << " logs " << form;
        }
    }

    static inline const std::vector<ProviderField> fields{
        {"X-Team-Token", "hdr-secret-1", FieldTransport::header, true},
        {"region_code", "qry secret/2", FieldTransport::query, true},
        {"account_ref", "body-secret-3", FieldTransport::body, true},
        {"pin", "739", FieldTransport::body, true},
        {"X-Plain", "visible-marker", FieldTransport::header, false},
    };
    static inline const std::vector<std::string> field_secrets{"hdr-secret-1", "qry secret/2",
                                                               "body-secret-3", "739"};

    TempDir folder_;
    TestCertificates certificates_ = TestCertificates::make(folder_);
    LoopbackServer<> echo_;
    LoopbackServer<httplib::SSLServer> token_server_{certificates_.server.c_str(),
                                                     certificates_.server_key.c_str()};
    std::shared_ptr<HttpClient> http_ =
        std::make_shared<HttpClient>(HttpClientOptions{.ca_file = certificates_.authority});
    std::shared_ptr<OAuth2Tokens> tokens_ =
        std::make_shared<OAuth2Tokens>(http_, std::make_shared<SystemClock>());
    ProviderRegistry registry_ = build_provider_registry({.http = http_, .oauth2_tokens = tokens_}, {});
};

TEST_F(EchoedSecrets, NoClientLetsAKeyOrASecretFieldComeBack) {
    for (const auto& [provider_id, key, path] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"openai", "sk-proj-Ab12cd34EF56gh78IJ90klMNopQR", "/v1"},
             {"mistral", "Xk9Qm2LpR7vT4bN8cW1zY6hJ3fD5sA0e", "/v1"},
             {"perplexity", "pplx-a1B2c3D4e5F6g7H8i9J0k1L2m3N4o5P6q7R8s9T0u1V2", "/v1"},
             {"anthropic", "sk-ant-api03-abcdefghijklmnopqrstuvwx", "/v1"},
             {"google", "AIzaSyA1234567890abcdefghijklmnopqrstuv", "/v1beta"},
             {"azure-openai", "0123456789abcdef0123456789abcdef", ""},
         }) {
        const ProviderConfig config{.provider_id = provider_id,
                                    .model = "m",
                                    .api_key = key,
                                    .endpoint_url = echo_.url(path),
                                    .custom_fields = fields};
        auto secrets = field_secrets;
        secrets.push_back(key);
        expect_hidden(provider_id, config, secrets);
    }
    const ProviderConfig voice{.provider_id = "elevenlabs",
                               .api_key = "sk_0123456789abcdef0123456789abcdef0123456789abcdef",
                               .endpoint_url = echo_.url(),
                               .custom_fields = fields};
    auto secrets = field_secrets;
    secrets.push_back(voice.api_key);
    expect_hidden("elevenlabs", voice, secrets, "speech");
}

TEST_F(EchoedSecrets, TheOAuth2ClientSecretStaysHiddenInItsBasicForm) {
    const ProviderConfig config{
        .provider_id = "azure-openai",
        .connection_id = "c",
        .model = "m",
        .api_key = R"({"client_id":"client-7","client_secret":"s3cret-value","app_key":"app"})",
        .endpoint_url = echo_.url(),
        .auth_method = "oauth2",
        .token_url = token_server_.url("/token", "https"),
        .custom_fields = {{"X-Plain", "visible-marker", FieldTransport::header, false}}};
    // The token server echoes too; the marker shows only in the chat's own echo, so look at the token
    // request's error apart.
    CapturedLog log;
    const auto token = tokens_->token(config, "Azure OpenAI");
    ASSERT_FALSE(token);
    for (const auto& form : forms_of({"s3cret-value", "client-7:s3cret-value"})) {
        EXPECT_EQ(token.error().message.find(form), std::string::npos) << token.error().message;
        EXPECT_EQ(log.text().find(form), std::string::npos);
    }
    EXPECT_THAT(token.error().message, testing::HasSubstr("[REDACTED]"));
}

TEST_F(EchoedSecrets, NoCustomApiAuthenticationComesBack) {
    const std::string key = "plain key/with+signs";
    for (const auto kind : {CustomApiAuthKind::bearer, CustomApiAuthKind::api_key_header,
                            CustomApiAuthKind::api_key_query, CustomApiAuthKind::basic}) {
        const CustomApiConfig api{
            .steps = {{.name = "send",
                       .method = CustomApiHttpMethod::post,
                       .url = echo_.url("/run"),
                       .auth =
                           CustomApiAuth{{kind, "X-Key"},
                                         kind == CustomApiAuthKind::basic ? "me:{{api_key}}" : "{{api_key}}"},
                       .headers = {{"X-Session-Token", "tok-{{api_key}}"}, {"X-Plain", "visible-marker"}},
                       .body = R"({"key":"{{api_key}}"})"}},
            .result_from = "steps.1.text"};
        const ProviderConfig config{
            .provider_id = "custom_api",
            .api_key = key,
            .custom_fields = {{std::string(custom_api_config_field), write_custom_api_config_json(api),
                               FieldTransport::body}}};
        expect_hidden("custom_api", config, {key, "me:" + key, "tok-" + key});
    }
}

}  // namespace
}  // namespace bw
