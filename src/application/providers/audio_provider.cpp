#include "application/providers/audio_provider.h"

#include "application/pipeline/provider_config.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/providers/provider_registry.h"
#include "infrastructure/secrets/secret_store.h"
#include "locale/translate.h"
#include "state/app_state.h"

namespace bw {

Result<AudioProvider> resolve_audio_provider(AppState& state, std::string_view connection_id) {
    std::optional<ConnectionDefinition> connection;
    {
        const auto catalog = state.connection_catalog->lock();
        if (const auto* found = find_connection(catalog->connections(), connection_id)) connection = *found;
    }
    if (!connection) return fail(translate("error.audio_gen.no_provider"));

    std::optional<std::string> api_key;
    std::vector<ProviderField> fields;
    {
        const auto secrets = state.secret_store->lock();
        api_key = resolve_api_key(*secrets, connection->connection_id, connection->parent_id);
        fields = resolve_custom_fields(*secrets, *connection);
    }
    std::optional<std::string> default_endpoint;
    std::unique_ptr<AiProvider> provider;
    {
        const auto registry = state.provider_registry->lock();
        const auto* preset = registry->find_preset(connection->provider_id);
        auto built = registry->get_provider(connection->provider_id);
        if (!preset || !built) return fail("Provider not found");
        default_endpoint = preset->default_endpoint_url;
        provider = *std::move(built);
    }
    return AudioProvider{std::move(provider), build_provider_config(*connection, api_key, default_endpoint,
                                                                    std::move(fields), std::nullopt)};
}

}  // namespace bw
