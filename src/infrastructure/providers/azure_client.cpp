/*
 * Talks to Azure's chat completion and audio transcription routes, authorized by an API key or an
 * OAuth2 bearer token. Each call checks the key and endpoint, builds the request, adds the
 * authorization, applies the custom fields, sends, and hands the reply to the readers shared with
 * the chat client. The shared token store is asked for a token while the headers are built, and
 * told to drop one after a 401 or when a connection is deleted. Authorization has to precede
 * sending for a second reason too: it registers the token as a secret of the call.
 */
#include "base/text.h"
#include "infrastructure/http/url.h"
#include "infrastructure/providers/chat_protocol.h"
#include "infrastructure/providers/clients.h"
#include "infrastructure/providers/oauth2_tokens.h"
#include "locale/translate.h"

#include <algorithm>

namespace bw {
namespace {

using nlohmann::ordered_json;

/// A generally available version that Azure serves and that knows `max_completion_tokens`.
constexpr std::string_view default_api_version = "2024-10-21";
/// Versions before this one know only `max_tokens`, and refuse the newer name with a 400.
constexpr std::string_view first_completion_tokens_version = "2024-09-01-preview";

class AzureClient final : public AiProvider {
public:
    AzureClient(ProviderIdentity identity, std::shared_ptr<HttpClient> http,
                std::shared_ptr<OAuth2Tokens> tokens)
        : identity_(std::move(identity)), http_(std::move(http)), tokens_(std::move(tokens)) {}

    ProviderResult<ChatResponse> chat(const std::vector<ProviderMessage>& messages,
                                      const ProviderConfig& config) override {
        // Not const, because `add_auth` adds a fetched token to its secrets before `send` builds
        // error texts from it.
        auto call = service_call(config, identity_.display_name);
        TRY_ASSIGN(auto base, base_of(call, config));
        // The v1 route has no api-version and names the model in the body alone, so it takes the
        // newer limit name whatever version is configured. The other route carries the deployment
        // and the version in its URL.
        const bool v1 = config.api_format == "v1";
        auto body = chat_completions_body(
            messages, config,
            {.completion_tokens_name = v1 || knows_completion_tokens(api_version_of(config)),
             .send_temperature = false});
        // With OAuth2 the key field holds a JSON secret, whose `app_key` is passed on as the
        // body's `user`. If the field is not JSON, or the member is missing or empty, `user` is
        // left out.
        if (is_oauth2(config))
            if (const auto app_key = app_key_of(config); app_key && !app_key->empty())
                body["user"] = *app_key;
        HttpRequest request{.url = v1 ? base + "/openai/v1/chat/completions"
                                      : deployment_url(base, config, "/chat/completions")};
        request.headers.emplace_back("Content-Type", "application/json");
        TRY(add_auth(request, config, call));
        // Custom fields work on the JSON body, so they must be applied before `dump` turns it into
        // text.
        apply_custom_fields(request, &body, config.custom_fields);
        request.body = body.dump();
        TRY_ASSIGN(const auto response, send(request, config, call, "error.provider_connection"));
        return read_chat_completion(response, call);
    }

    ProviderResult<ChatResponse> transcribe(const TranscriptionRequest& transcription,
                                            const ProviderConfig& config) override {
        auto call = service_call(config, identity_.display_name);
        TRY_ASSIGN(auto base, base_of(call, config));
        auto request = transcription_request(deployment_url(base, config, "/audio/transcriptions"),
                                             transcription, config, false);
        TRY(add_auth(request, config, call));
        // The audio goes out as a multipart form, so there is no JSON body to give the custom
        // fields.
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

    // The key check is skipped for OAuth2, where the key field is a JSON secret that never becomes
    // a header itself; `add_auth` checks the token instead. For the other methods this is where
    // the key is checked, so it has to run before `add_auth`.
    ProviderResult<std::string> base_of(const ServiceCall& call, const ProviderConfig& config) const {
        if (!is_oauth2(config)) TRY(require_key(call, config, identity_.requires_auth));
        auto base = endpoint_base(config.endpoint_url);
        if (!base) return call.failure(ErrorCategory::missing_config, base.error());
        return *base;
    }

    // A version of nothing but spaces counts as unset and gives the default.
    static std::string api_version_of(const ProviderConfig& config) {
        return config.api_version && !trim(*config.api_version).empty()
                   ? std::string(trim(*config.api_version))
                   : std::string(default_api_version);
    }

    /// Versions are days, "2024-10-21" or "2024-09-01-preview", so the day's text orders them.
    static bool knows_completion_tokens(std::string_view version) {
        // Cutting to ten characters drops "-preview". Without that, "2024-09-01" would sort before
        // the longer "2024-09-01-preview" and be taken for an older version. So "2024-10-21" and
        // "2024-09-01" pass, while "2024-06-01" does not.
        const auto day = [](std::string_view text) {
            return text.substr(0, std::min<std::size_t>(10, text.size()));
        };
        return day(version) >= day(first_completion_tokens_version);
    }

    // The configured model is the deployment's name here. It is encoded so that a slash or a space
    // in it stays within its own path segment.
    static std::string deployment_url(const std::string& base, const ProviderConfig& config,
                                      std::string_view path) {
        return with_query(fmt::format("{}/openai/deployments/{}{}", base, percent_encode(config.model), path),
                          "api-version", api_version_of(config));
    }

    // Sends the token as a bearer header, or the key as `api-key`. With the method "none", or with
    // no key, the request goes out without either.
    ProviderResult<> add_auth(HttpRequest& request, const ProviderConfig& config, ServiceCall& call) {
        if (is_oauth2(config)) {
            TRY_ASSIGN(const auto token, tokens_->token(config, identity_.display_name));
            TRY(check_header_value(call, token));
            call.secrets.add(token);
            request.headers.emplace_back("Authorization", "Bearer " + token);
        } else if (!config.api_key.empty() && config.auth_method != "none") {
            request.headers.emplace_back("api-key", config.api_key);
        }
        return {};
    }

    ProviderResult<HttpResponse> send(const HttpRequest& request, const ProviderConfig& config,
                                      const ServiceCall& call, std::string_view transport_key) {
        FailureRules rules;
        // Keeps the category of the transport failure but wraps its message in the caller's text,
        // so chat and transcription can word a lost connection differently.
        rules.transport = [&](const HttpFailure& failure) -> std::optional<ProviderCallError> {
            const auto cause = transport_error(failure, call, request.max_reply_bytes);
            return call
                .failure(cause.category, translate(transport_key, {{"provider", call.display_name},
                                                                   {"error", cause.message}}))
                .error();
        };
        rules.status = [&](const HttpResponse& response) -> std::optional<ProviderCallError> {
            // Drops the refused token so that it is not kept for later calls. The failed call is
            // not repeated; 401 then reaches the default case below.
            if (response.status == 401 && is_oauth2(config))
                tokens_->drop(OAuth2Tokens::owner_of(config), config.token_url);
            const auto hint = [&](std::string_view key, ErrorCategory category) {
                return call.failure(category, translate(key, {{"detail", api_error_text(response, call)}}))
                    .error();
            };
            // These statuses get a hint along with the service's own error text. Returning nothing
            // leaves the status to `send_request`.
            switch (response.status) {
                case 403: return hint("error.provider.azure_403_hint", ErrorCategory::provider_error);
                case 404: return hint("error.provider.azure_404_hint", ErrorCategory::provider_error);
                case 429: return hint("error.provider.azure_429_hint", ErrorCategory::api_limit_error);
                default: return std::nullopt;
            }
        };
        return send_request(*http_, request, call, rules);
    }

    ProviderIdentity identity_;
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<OAuth2Tokens> tokens_;
};

}  // namespace

// `tokens` must not be null: a deleted connection reaches it whatever authorization method is in
// use.
std::unique_ptr<AiProvider> make_azure_client(ProviderIdentity identity, std::shared_ptr<HttpClient> http,
                                              std::shared_ptr<OAuth2Tokens> tokens) {
    return std::make_unique<AzureClient>(std::move(identity), std::move(http), std::move(tokens));
}

}  // namespace bw
