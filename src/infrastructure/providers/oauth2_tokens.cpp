/*
 * Obtains OAuth2 client-credentials tokens and serves them from a cache until shortly before they
 * expire. A call for a token checks the configuration, looks in the cache and asks the token
 * server only on a miss, while a background loop renews entries ahead of time so that calls seldom
 * wait. Both paths share one request method and one locked map, and the lock is released before a
 * request goes out.
 */
#include "infrastructure/providers/oauth2_tokens.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/tasks.h"
#include "base/text.h"
#include "infrastructure/http/url.h"
#include "infrastructure/providers/service_call.h"
#include "locale/translate.h"

#include <vector>

namespace bw {
namespace {

// A token this close to its end is not handed out, since it could expire while the provider call
// is under way.
constexpr auto spare_time = std::chrono::seconds(60);
// This must stay well above spare_time plus renew_every. An entry becomes due at 300 s left and
// token() rejects it at 60 s, so a sweep every 60 s normally reaches it in between.
constexpr auto renew_within = std::chrono::seconds(300);
constexpr auto renew_every = std::chrono::seconds(60);
constexpr std::uint64_t default_lifetime_seconds = 3600;
/// Microsoft Entra issues client-credentials tokens only for a named resource.
constexpr std::string_view default_scope = "https://cognitiveservices.azure.com/.default";

}  // namespace

OAuth2Tokens::OAuth2Tokens(std::shared_ptr<HttpClient> http, std::shared_ptr<Clock> clock)
    : http_(std::move(http)), clock_(std::move(clock)) {}

ProviderResult<std::string> OAuth2Tokens::token(const ProviderConfig& config, std::string_view display_name) {
    const auto fail_with = [&](std::string_view key) {
        return provider_failure(ErrorCategory::auth_missing, translate(key), config.provider_id);
    };
    // The API key field holds a JSON object with the client's ID, secret and optional scope. Text
    // that is not JSON leaves them unset and ends in the credentials error.
    const auto secret = parse_json(config.api_key);
    const auto client_id = secret ? string_member(*secret, "client_id") : std::nullopt;
    const auto client_secret = secret ? string_member(*secret, "client_secret") : std::nullopt;
    if (!client_id || client_id->empty() || !client_secret || client_secret->empty())
        return fail_with("error.provider_oauth_credentials");
    if (!config.token_url || trim(*config.token_url).empty())
        return fail_with("error.provider_oauth_token_url");
    // The trimmed form is also the cache key, and drop() trims its URL in the same way, so stray
    // blanks do not hide an entry.
    const std::string token_url(trim(*config.token_url));
    if (!to_ascii_lower(token_url).starts_with("https://"))
        return fail_with("error.provider_oauth_https_required");

    auto scope = secret ? string_member(*secret, "scope") : std::nullopt;
    if (!scope || trim(*scope).empty()) scope = std::string(default_scope);
    const Credentials credentials{*client_id, *client_secret, std::string(trim(*scope))};
    const Key key{owner_of(config), token_url};
    const auto now = clock_->now();
    {
        const auto entries = entries_.lock();
        const auto found = entries->find(key);
        // A changed secret or scope makes the stored credentials differ, so the old token is not
        // served and the new one takes its place under the same key. With exactly 60 s left, a new
        // token is requested.
        if (found != entries->end() && found->second.credentials == credentials &&
            found->second.expires - now > spare_time)
            return found->second.token;
    }
    // No lock is held while the token server answers.
    TRY_ASSIGN(auto entry, request(token_url, credentials, config.provider_id, display_name));
    // The copy is made first because the next line moves the entry into the map.
    std::string token = entry.token;
    (*entries_.lock())[key] = std::move(entry);
    return token;
}

ProviderResult<OAuth2Tokens::Entry> OAuth2Tokens::request(const std::string& token_url,
                                                          const Credentials& credentials,
                                                          std::string_view provider_id,
                                                          std::string_view display_name) {
    ServiceCall call{std::string(provider_id), std::string(display_name), {credentials.client_id}};
    // The credentials are registered before sending so that redact() can remove them from failure
    // texts.
    call.secrets.add_basic(credentials.client_id, credentials.client_secret);
    const HttpRequest request{
        .url = token_url,
        .headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}},
        .body = "grant_type=client_credentials&scope=" + percent_encode(credentials.scope),
        .basic_auth = std::pair{credentials.client_id, credentials.client_secret},
        .timeout = std::chrono::seconds(30)};
    // The log receives only the status; the redacted detail goes to the caller.
    const auto failed = [&](const std::string& status, std::string_view detail) {
        const auto text = translate("error.provider_oauth_token_failed",
                                    {{"status_code", status}, {"detail", call.redact(detail)}});
        log::warn("[oauth2] Token request failed ({})", status);
        return provider_failure(ErrorCategory::auth_missing, call.redact(text), std::string(provider_id));
    };
    auto response = http_->send(request);
    if (!response) return failed("transport", transport_error(response.error(), call).message);
    // Redaction comes before the cut. Cutting first could split a secret at the limit and leave a
    // piece that redact() no longer recognises.
    if (!response->ok())
        return failed(std::to_string(response->status),
                      std::string(first_bytes(call.redact(response->body), 500)));
    const auto reply = parse_json(response->body);
    const auto token = reply ? string_member(*reply, "access_token") : std::nullopt;
    if (!token || token->empty())
        return failed(std::to_string(response->status), "the reply has no access_token");
    // The default stays when "expires_in" is missing or not an unsigned integer, for example the
    // string "3600".
    std::uint64_t lifetime = default_lifetime_seconds;
    if (const auto* expires_in = find_member(*reply, "expires_in");
        expires_in && expires_in->is_number_unsigned())
        lifetime = expires_in->get<std::uint64_t>();
    log::info("[oauth2] Token received, valid for {} s", lifetime);
    // The credentials stay with the token so that a renewal can run without the provider's
    // configuration.
    return Entry{credentials, *token, clock_->now() + std::chrono::seconds(lifetime)};
}

std::string OAuth2Tokens::owner_of(const ProviderConfig& config) {
    return config.parent_id && !config.parent_id->empty() ? *config.parent_id : config.connection_id;
}

void OAuth2Tokens::drop(std::string_view owner, const std::optional<std::string>& token_url) {
    auto entries = entries_.lock();
    std::erase_if(*entries, [&](const auto& entry) {
        return entry.first.first == owner && (!token_url || entry.first.second == trim(*token_url));
    });
}

void OAuth2Tokens::refresh_expiring() {
    // The due entries are copied out so that the map is not locked during the requests.
    std::vector<std::pair<Key, Credentials>> due;
    const auto now = clock_->now();
    entries_.if_sound([&](const auto& entries) {
        for (const auto& [key, entry] : entries)
            if (entry.expires - now < renew_within) due.emplace_back(key, entry.credentials);
    });
    for (const auto& [key, credentials] : due) {
        // The error of a failed renewal is not passed on; the next token() call misses the cache,
        // asks again and reports its own.
        auto renewed = request(key.second, credentials, "azure-openai", "Azure OpenAI");
        auto entries = entries_.lock();
        if (renewed)
            (*entries)[key] = *std::move(renewed);
        else
            entries->erase(key);
    }
}

// The first sweep comes after one full interval, and the loop ends when sleep() returns false.
void OAuth2Tokens::refresh_loop() {
    while (clock_->sleep(renew_every)) refresh_expiring();
}

}  // namespace bw
