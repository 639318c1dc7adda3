#pragma once

#include "domain/connection.h"
#include "infrastructure/clipboard/clipboard_handle.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

class SecretStore;

/// What the connection editor sends to store. A missing or null key is a value not given.
struct SaveSecretRequest {
    /// The API key; "" counts as not given.
    std::optional<std::string> secret;
    std::optional<std::string> client_id;
    std::optional<std::string> client_secret;
    std::optional<std::string> app_key;
    /// By field name; "" removes that field's secret.
    std::optional<std::map<std::string, std::string>> custom_field_secrets;
};

Fields<SaveSecretRequest> json_fields(Tag<SaveSecretRequest>);

/// Stores what the request gives, in the "api_key" and "custom_fields" entries of the connection. OAuth2
/// client credentials replace a plain key and keep the other credentials stored before. Fails with
/// "Secret value required" when the request gives nothing.
Result<> save_connection_secrets(SecretStore& store, std::string_view connection_id,
                                 const SaveSecretRequest& request);

/// Moves the values of secret custom fields into the credential store, so that the record holds "" for each.
/// On failure the record is unchanged.
Result<> take_custom_field_secrets(SecretStore& store, ConnectionDefinition& connection);

void delete_connection_secrets(SecretStore& store, std::string_view connection_id);

/// Stores the connection's secrets under its new id and removes them from the old one. When one cannot be
/// stored, those already copied are taken back and the old id keeps them all.
Result<> move_connection_secrets(SecretStore& store, std::string_view from, std::string_view to);

}  // namespace bw
