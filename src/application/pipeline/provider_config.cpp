/*
 * Turns a stored connection into the settings that a provider call takes. One function gathers the
 * extra request fields and fills in the secret ones; the other copies the connection's settings,
 * applies the fallbacks and takes those fields over. The custom API configuration shares the field
 * list under a reserved name, which the first function skips and the second appends last.
 */
#include "application/pipeline/provider_config.h"

#include "base/text.h"
#include "infrastructure/secrets/secret_store.h"

#include <algorithm>
#include <map>
#include <utility>

namespace bw {
namespace {

// The header case shares the return after the switch, so a value outside the enumerators becomes a
// header field too.
FieldTransport transport_of(CustomFieldTransport transport) {
    switch (transport) {
        case CustomFieldTransport::query: return FieldTransport::query;
        case CustomFieldTransport::body: return FieldTransport::body;
        case CustomFieldTransport::header: break;
    }
    return FieldTransport::header;
}

}  // namespace

std::vector<ProviderField> resolve_custom_fields(SecretStore& store, const ConnectionDefinition& connection) {
    using Secrets = std::map<std::string, std::string, std::less<>>;
    // One stored entry per connection holds its secret values as a JSON object from field name to
    // value. If it is missing or cannot be parsed, the map stays empty.
    Secrets secrets;
    if (std::ranges::any_of(connection.custom_fields, &CustomRequestField::is_secret))
        if (const auto stored = store.read_secret(connection.connection_id, custom_fields_secret))
            if (auto parsed = from_json_text<Secrets>(*stored)) secrets = *std::move(parsed);

    std::vector<ProviderField> fields;
    for (const auto& field : connection.custom_fields) {
        // A field under the reserved name would clash with the one that build_provider_config
        // adds.
        if (field.name.empty() || field.name == custom_api_config_field) continue;
        auto value = field.value;
        if (field.is_secret) {
            const auto secret = secrets.find(field.name);
            // A secret field never falls back to the value in the connection: without a stored
            // secret it goes on empty.
            value = secret == secrets.end() ? "" : secret->second;
        }
        fields.push_back({field.name, std::move(value), transport_of(field.transport), field.is_secret});
    }
    return fields;
}

ProviderConfig build_provider_config(const ConnectionDefinition& connection,
                                     const std::optional<std::string>& api_key,
                                     const std::optional<std::string>& default_endpoint,
                                     std::vector<ProviderField> custom_fields,
                                     const std::optional<std::string>& system_prompt) {
    ProviderConfig config;
    config.provider_id = connection.provider_id;
    config.connection_id = connection.connection_id;
    config.parent_id = connection.parent_id;
    config.model = connection.model_id;
    config.api_key = api_key ? std::string(trim(*api_key)) : "";
    // An empty endpoint counts as absent and gives way to the default.
    config.endpoint_url = connection.endpoint_url && !connection.endpoint_url->empty()
                              ? connection.endpoint_url
                              : default_endpoint;
    config.system_prompt = system_prompt;
    config.max_tokens = connection.max_completion_tokens.value_or(8192);
    config.temperature = 0.7;
    config.auth_method = name_of(connection.auth_method);
    config.token_url = connection.token_url;
    config.api_version = connection.api_version;
    config.api_format = connection.api_format;
    config.keep_alive_minutes = connection.keep_alive_minutes;
    config.custom_fields = std::move(custom_fields);
    // This must follow the assignment above, which would otherwise overwrite it.
    if (connection.custom_api_config)
        config.custom_fields.push_back({.name = std::string(custom_api_config_field),
                                        .value = write_custom_api_config_json(*connection.custom_api_config),
                                        .transport = FieldTransport::body});
    return config;
}

}  // namespace bw
