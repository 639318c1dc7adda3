#pragma once

#include "base/guarded.h"
#include "domain/provider.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace bw {

class Clock;
class HttpClient;

/// OAuth2 client-credentials tokens, kept in memory for the whole process and never written anywhere.
/// An entry belongs to a connection (a child's parent) and a token URL, and serves while its credentials
/// are unchanged and more than a minute remains.
class OAuth2Tokens {
public:
    OAuth2Tokens(std::shared_ptr<HttpClient> http, std::shared_ptr<Clock> clock);

    /// A token for the configuration's client credentials, asking the token URL when none serves.
    ProviderResult<std::string> token(const ProviderConfig& config, std::string_view display_name);

    /// The connection whose tokens a call uses: a child's parent, else the connection itself.
    static std::string owner_of(const ProviderConfig& config);

    /// Forgets the tokens of a connection, of one token URL or of all of them.
    void drop(std::string_view owner, const std::optional<std::string>& token_url);

    /// Renews the entries with under five minutes left; a failed renewal drops its entry.
    void refresh_expiring();

    /// Renews every minute until the task is stopped.
    void refresh_loop();

private:
    struct Credentials {
        std::string client_id;
        std::string client_secret;
        /// The secret's "scope", else the one that Azure OpenAI's tokens need.
        std::string scope;
        bool operator==(const Credentials&) const = default;
    };
    struct Entry {
        Credentials credentials;
        std::string token;
        std::chrono::steady_clock::time_point expires;
    };
    using Key = std::pair<std::string, std::string>;  // owner, token URL

    ProviderResult<Entry> request(const std::string& token_url, const Credentials& credentials,
                                  std::string_view provider_id, std::string_view display_name);

    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<Clock> clock_;
    Guarded<std::map<Key, Entry>> entries_{"OAuth2 token cache"};
};

}  // namespace bw
