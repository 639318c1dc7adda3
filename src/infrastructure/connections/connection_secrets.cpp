/*
 * Keeps a connection's credentials in the secret store under two entries, one for the API key or
 * client credentials and one for all secret custom fields together. A save request and a record's
 * secret fields both end in the same merge, which reads the stored map, applies the changes and
 * writes it back. Moving and deleting work on the raw entries, whatever their format.
 */
#include "infrastructure/connections/connection_secrets.h"

#include "infrastructure/secrets/secret_store.h"
#include "locale/translate.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace bw {
namespace {

using SecretMap = std::map<std::string, std::string>;

/// A stored entry that is no JSON object of texts counts as empty.
SecretMap read_custom_field_secrets(SecretStore& store, std::string_view connection_id) {
    const auto text = store.read_secret(connection_id, custom_fields_secret);
    if (!text) return {};
    auto map = from_json_text<SecretMap>(*text);
    return map ? *std::move(map) : SecretMap{};
}

// Names absent from the changes keep their stored value. With {a:1, b:2} stored, the changes
// {a:"", c:3} leave {b:2, c:3}.
Result<> merge_custom_field_secrets(SecretStore& store, std::string_view connection_id,
                                    const SecretMap& changes) {
    auto secrets = read_custom_field_secrets(store, connection_id);
    for (const auto& [name, value] : changes)
        if (value.empty())
            secrets.erase(name);
        else
            secrets[name] = value;
    // An emptied map removes the entry, so no empty object stays behind in the store.
    if (secrets.empty()) {
        store.delete_secret(connection_id, custom_fields_secret);
        return {};
    }
    return store.store_secret(connection_id, custom_fields_secret, to_json_text(secrets));
}

Result<> store_client_credentials(SecretStore& store, std::string_view connection_id,
                                  const SaveSecretRequest& request) {
    Json credentials = Json::object();
    // Starting from the stored object lets a request with only a new client_secret keep the
    // client_id. A plain key does not parse as an object, so it is dropped here.
    if (const auto stored = store.read_secret(connection_id, api_key_secret))
        if (auto parsed = parse_json(*stored); parsed && parsed->is_object())
            credentials = *std::move(parsed);
    for (const auto& [key, value] : {std::pair{"client_id", &request.client_id},
                                     {"client_secret", &request.client_secret},
                                     {"app_key", &request.app_key}})
        if (*value) credentials[key] = **value;
    return store.store_secret(connection_id, api_key_secret, dump_json(with_sorted_keys(credentials)));
}

}  // namespace

Fields<SaveSecretRequest> json_fields(Tag<SaveSecretRequest>) {
    return {"SaveSecretRequest",
            field("secret", &SaveSecretRequest::secret),
            field("client_id", &SaveSecretRequest::client_id),
            field("client_secret", &SaveSecretRequest::client_secret),
            field("app_key", &SaveSecretRequest::app_key),
            field("custom_field_secrets", &SaveSecretRequest::custom_field_secrets)};
}

// Client credentials win over a plain key when a request has both. Custom fields may come with
// either or alone.
Result<> save_connection_secrets(SecretStore& store, std::string_view connection_id,
                                 const SaveSecretRequest& request) {
    const bool has_custom = request.custom_field_secrets && !request.custom_field_secrets->empty();
    if (request.client_id || request.client_secret || request.app_key)
        TRY(store_client_credentials(store, connection_id, request));
    else if (request.secret && !request.secret->empty())
        TRY(store.store_secret(connection_id, api_key_secret, *request.secret));
    else if (!has_custom)
        return fail(translate("error.secret_required"));
    if (has_custom) TRY(merge_custom_field_secrets(store, connection_id, *request.custom_field_secrets));
    return {};
}

Result<> take_custom_field_secrets(SecretStore& store, ConnectionDefinition& connection) {
    SecretMap values;
    // Empty values are skipped because the merge reads "" as a removal: a record whose values were
    // already taken out would otherwise erase its stored secrets.
    for (const auto& custom : connection.custom_fields)
        if (custom.is_secret && !custom.value.empty()) values[custom.name] = custom.value;
    if (values.empty()) return {};
    TRY(merge_custom_field_secrets(store, connection.connection_id, values));
    // Clearing waits until the merge has succeeded, since until then the record may hold the sole
    // copy.
    for (auto& custom : connection.custom_fields)
        if (custom.is_secret) custom.value.clear();
    return {};
}

void delete_connection_secrets(SecretStore& store, std::string_view connection_id) {
    store.delete_secret(connection_id, api_key_secret);
    store.delete_secret(connection_id, custom_fields_secret);
}

// The ids must differ, or the last loop would delete what was just stored. The new id should have
// no entries yet, because undoing deletes them and does not restore earlier ones.
Result<> move_connection_secrets(SecretStore& store, std::string_view from, std::string_view to) {
    std::vector<std::string_view> copied;
    for (const auto category : {api_key_secret, custom_fields_secret}) {
        const auto value = store.read_secret(from, category);
        if (!value) continue;
        if (auto stored = store.store_secret(to, category, *value); !stored) {
            for (const auto done : copied) store.delete_secret(to, done);
            return stored;
        }
        copied.push_back(category);
    }
    // Reached only when each entry found is stored under the new id.
    for (const auto category : copied) store.delete_secret(from, category);
    return {};
}

}  // namespace bw
