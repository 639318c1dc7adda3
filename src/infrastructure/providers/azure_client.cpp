#include "base/text.h"
#include "infrastructure/http/url.h"
#include "infrastructure/providers/chat_protocol.h"
#include "infrastructure/providers/clients.h"
#include "infrastructure/providers/oauth2_tokens.h"
#include "locale/translate.h"

namespace bw {
namespace {

using nlohmann::ordered_json;

constexpr std::string_view default_api_version = "2024-08-01-preview";

class AzureClient final : public AiProvider {
public:
    AzureClient(ProviderIdentity identity, std::shared_ptr<HttpClient> http,
                std::shared_ptr<OAuth2Tokens> tokens)
        : identity_(std::move(identity)), http_(std::move(http)), tokens_(std::move(tokens)) {}

    ProviderResult<ChatResponse> chat(const std::vector<ProviderMessage>& messages,
                                      const ProviderConfig& config) override {
        const auto call = service_call(config, identity_.display_name);
        TRY_ASSIGN(auto base, base_of(call, config));
        const bool v1 = config.api_format == "v1";
        auto body = chat_completions_body(messages, config,
                                          {.completion_tokens_name = true, .send_temperature = false});
        if (is_oauth2(config))
            if (const auto app_key = app_key_of(config); app_key && !app_key->empty())
                body["user"] = *app_key;
        HttpRequest request{.url = v1 ? base + "/openai/v1/chat/completions"
                                      : deployment_url(base, config, "/chat/completions")};
        request.headers.emplace_back("Content-Type", "application/json");
        TRY(add_auth(request, config, call));
        apply_custom_fields(request, &body, config.custom_fields);
        request.body = body.dump();
        TRY_ASSIGN(const auto response, send(request, config, call, "error.provider_connection"));
        return read_chat_completion(response, call);
    }

    ProviderResult<ChatResponse> transcribe(const TranscriptionRequest& transcription,
                                            const ProviderConfig& config) override {
        const auto call = service_call(config, identity_.display_name);
        TRY_ASSIGN(auto base, base_of(call, config));
        auto request = transcription_request(deployment_url(base, config, "/audio/transcriptions"),
                                             transcription, config, false);
        TRY(add_auth(request, config, call));
        apply_custom_fields(request, nullptr, config.custom_fields);
        TRY_ASSIGN(const auto response, send(request, config, call, "error.provider_transcription"));
        return read_transcription(response, call);
    }

    void on_connection_deleted(std::string_view connection_id,
                               const std::optional<std::string>& token_url) override {
        tokens_->drop(connection_id, token_url);
    }

private:
    static bool is_oauth2(const ProviderConfig& config) { return config.auth_method == "oauth2"; }

    static std::optional<std::string> app_key_of(const ProviderConfig& config) {
        const auto secret = parse_json(config.api_key);
        return secret ? string_member(*secret, "app_key") : std::nullopt;
    }

    ProviderResult<std::string> base_of(const ServiceCall& call, const ProviderConfig& config) const {
        if (!is_oauth2(config)) TRY(require_key(call, config, identity_.requires_auth));
        auto base = endpoint_base(config.endpoint_url);
        if (!base) return call.failure(ErrorCategory::missing_config, base.error());
        return *base;
    }

    static std::string deployment_url(const std::string& base, const ProviderConfig& config,
                                      std::string_view path) {
        const std::string version = config.api_version && !trim(*config.api_version).empty()
                                        ? std::string(trim(*config.api_version))
                                        : std::string(default_api_version);
        return with_query(fmt::format("{}/openai/deployments/{}{}", base, percent_encode(config.model), path),
                          "api-version", version);
    }

    ProviderResult<> add_auth(HttpRequest& request, const ProviderConfig& config, const ServiceCall& call) {
        if (is_oauth2(config)) {
            TRY_ASSIGN(const auto token, tokens_->token(config, identity_.display_name));
            TRY(check_header_value(call, token));
            request.headers.emplace_back("Authorization", "Bearer " + token);
        } else if (!config.api_key.empty() && config.auth_method != "none") {
            request.headers.emplace_back("api-key", config.api_key);
        }
        return {};
    }

    ProviderResult<HttpResponse> send(const HttpRequest& request, const ProviderConfig& config,
                                      const ServiceCall& call, std::string_view transport_key) {
        for (const auto& [name, value] : request.headers) TRY(check_header_value(call, value));
        auto response = http_->send(request);
        if (!response) {
            const auto cause = transport_error(response.error(), call);
            return call.failure(cause.category, translate(transport_key, {{"provider", call.display_name},
                                                                          {"error", cause.message}}));
        }
        if (response->ok()) return *std::move(response);
        if (response->status == 401 && is_oauth2(config))
            tokens_->drop(OAuth2Tokens::owner_of(config), config.token_url);
        const auto hint = [&](std::string_view key, ErrorCategory category) {
            return call.failure(category, translate(key, {{"detail", api_error_text(*response, call)}}));
        };
        switch (response->status) {
            case 403: return hint("error.provider.azure_403_hint", ErrorCategory::provider_error);
            case 404: return hint("error.provider.azure_404_hint", ErrorCategory::provider_error);
            case 429: return hint("error.provider.azure_429_hint", ErrorCategory::api_limit_error);
            default: return std::unexpected(status_error(*response, call));
        }
    }

    ProviderIdentity identity_;
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<OAuth2Tokens> tokens_;
};

}  // namespace

std::unique_ptr<AiProvider> make_azure_client(ProviderIdentity identity, std::shared_ptr<HttpClient> http,
                                              std::shared_ptr<OAuth2Tokens> tokens) {
    return std::make_unique<AzureClient>(std::move(identity), std::move(http), std::move(tokens));
}

}  // namespace bw
