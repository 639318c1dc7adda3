#pragma once

#include "domain/connection.h"
#include "domain/provider.h"

#include <optional>
#include <string>
#include <vector>

namespace bw {

class SecretStore;

/// The connection's extra request fields, with the values of secret ones from the credential store.
/// Fields without a name are left out.
std::vector<ProviderField> resolve_custom_fields(SecretStore& store, const ConnectionDefinition& connection);

/// The settings of one call: the trimmed key, the connection's endpoint else the preset's, 8192 tokens
/// unless the connection says otherwise. A custom API configuration travels as one more custom field.
/// Never fails.
ProviderConfig build_provider_config(const ConnectionDefinition& connection,
                                     const std::optional<std::string>& api_key,
                                     const std::optional<std::string>& default_endpoint,
                                     std::vector<ProviderField> custom_fields,
                                     const std::optional<std::string>& system_prompt);

}  // namespace bw
