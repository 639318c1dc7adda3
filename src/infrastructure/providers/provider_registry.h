#pragma once

#include "base/result.h"
#include "domain/provider.h"
#include "domain/provider_preset.h"
#include "locale/translate.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class HttpClient;
class OAuth2Tokens;
class WebSocket;
struct StoredModelCatalog;

using ProviderFactory = std::function<std::unique_ptr<AiProvider>()>;

/// The built-in providers in display order, each with its preset and a factory of new clients.
class ProviderRegistry {
public:
    void add(ProviderPreset preset, ProviderFactory factory);
    /// Replaces the factory of a registered provider, such as the custom API engine's.
    void set_factory(std::string_view provider_id, ProviderFactory factory);

    [[nodiscard]] const ProviderPreset* find_preset(std::string_view provider_id) const;
    [[nodiscard]] const std::vector<ProviderPreset>& presets() const { return presets_; }

    /// A new client, or the text of "error.provider_unknown".
    [[nodiscard]] Result<std::unique_ptr<AiProvider>> get_provider(std::string_view provider_id) const;

    /// Appends the stored models that each built-in preset lacks. Nothing built in changes.
    void merge_models(const StoredModelCatalog& catalog);

private:
    std::vector<ProviderPreset> presets_;
    std::map<std::string, ProviderFactory, std::less<>> factories_;
};

/// What the clients share: one HTTP client with its open connections, the OAuth2 token cache and the
/// WebSocket opener.
struct ProviderServices {
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<OAuth2Tokens> oauth2_tokens;
    std::shared_ptr<WebSocket> web_socket;
};

/// The built-in presets (resources/providers) with one client per wire protocol, and the models of
/// `catalog` merged in.
ProviderRegistry build_provider_registry(const ProviderServices& services, const StoredModelCatalog& catalog);

/// The built-in presets alone, in display order.
std::vector<ProviderPreset> builtin_presets();

/// The set-up tip of each built-in provider that has one, by provider id, worded from `texts`.
std::map<std::string, std::string, std::less<>> builtin_setup_hints(const TextTable& texts);

}  // namespace bw
