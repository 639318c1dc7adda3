#pragma once

#include "base/record.h"
#include "domain/action_audio.h"
#include "domain/custom_api.h"
#include "domain/modes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

enum class AuthMethod { api_key, oauth2, none };

constexpr auto enum_names(Tag<AuthMethod>) {
    return std::array{"api_key", "oauth2", "none"};
}

/// Where an extra request field goes.
enum class CustomFieldTransport { header, query, body };

constexpr auto enum_names(Tag<CustomFieldTransport>) {
    return std::array{"header", "query", "body"};
}

/// An extra header, query parameter or body member sent with every request of a connection.
struct CustomRequestField {
    std::string name;
    /// Empty in every stored or answered form when `is_secret`: the value lives in the credential store.
    std::string value;
    CustomFieldTransport transport = CustomFieldTransport::header;
    bool is_secret = false;
};

Fields<CustomRequestField> json_fields(Tag<CustomRequestField>);

/// One configured AI service. Its secrets are never part of it.
struct ConnectionDefinition {
    /// A record read without one gets a fresh id.
    std::string connection_id = new_connection_id();
    std::string display_name;
    std::string provider_id;
    std::vector<Capability> capabilities;
    std::string model_id;
    /// The capabilities for which this connection is the routing default.
    std::vector<Capability> default_for;
    /// A child uses its parent's API key when it has none of its own.
    std::optional<std::string> parent_id;
    std::optional<std::string> endpoint_url;
    std::optional<AudioMode> audio_mode;
    AuthMethod auth_method = AuthMethod::api_key;
    std::optional<std::string> token_url;
    std::optional<std::string> api_version;
    std::optional<std::string> api_format;
    std::vector<CustomRequestField> custom_fields;
    /// The steps of a custom API connection.
    std::optional<CustomApiConfig> custom_api_config;
    std::optional<std::string> system_prompt;
    std::optional<std::string> system_prompt_transcribe;
    std::optional<std::string> system_prompt_promptbar;
    std::optional<std::string> system_prompt_chat;
    std::optional<std::string> transcription_hint;
    std::optional<std::uint32_t> max_completion_tokens;
    std::optional<std::uint32_t> keep_alive_minutes;

    [[nodiscard]] bool has(Capability capability) const;
    [[nodiscard]] bool is_default_for(Capability capability) const;

    /// A random version-4 UUID in lower case.
    static std::string new_connection_id();
};

Fields<ConnectionDefinition> json_fields(Tag<ConnectionDefinition>);

/// The content of connections.json.
struct ConnectionCatalog {
    std::int32_t catalog_version = 1;
    /// In the user's order.
    std::vector<ConnectionDefinition> connections;
};

Fields<ConnectionCatalog> json_fields(Tag<ConnectionCatalog>);

/// Only the exact lower-case names.
std::optional<Capability> capability_from_name(std::string_view name);

/// The form that `get_connections` and the data export give: keys in ascending order at every level.
Json connection_to_value(const ConnectionDefinition& connection);

/// Compact, keys in declared order: the answer of the commands that store a connection.
std::string write_connection_json(const ConnectionDefinition& connection);

const ConnectionDefinition* find_connection(const std::vector<ConnectionDefinition>& connections,
                                            std::string_view id);
ConnectionDefinition* find_connection(std::vector<ConnectionDefinition>& connections, std::string_view id);
std::optional<std::size_t> position_of_connection(const std::vector<ConnectionDefinition>& connections,
                                                  std::string_view id);

}  // namespace bw
