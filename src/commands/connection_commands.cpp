#include "application/events.h"
#include "base/log.h"
#include "commands/commands.h"
#include "commands/connection_steps.h"
#include "commands/dispatcher.h"
#include "config/settings.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/chat/chat_history.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/connections/connection_secrets.h"
#include "infrastructure/connections/routing.h"
#include "infrastructure/history/token_usage.h"
#include "infrastructure/http/url.h"
#include "infrastructure/providers/provider_registry.h"
#include "infrastructure/secrets/secret_store.h"
#include "locale/translate.h"
#include "platform/shell.h"
#include "state/app_state.h"
#include "state/input_services.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_set>

namespace bw {
namespace {

using connection_steps::save_connections;

Json get_connections(AppState& state) {
    const auto catalog = state.connection_catalog->lock();
    const auto secrets = state.secret_store->lock();
    Json list = Json::array();
    for (const auto& connection : catalog->connections()) {
        auto value = connection_to_value(connection);
        value["has_secret"] =
            resolve_api_key(*secrets, connection.connection_id, connection.parent_id).has_value();
        value["has_custom_field_secrets"] =
            secrets->read_secret(connection.connection_id, custom_fields_secret).has_value();
        list.push_back(with_sorted_keys(value));
    }
    return list;
}

Result<ConnectionDefinition> store_update(AppState& state, const std::string& connection_id,
                                          const Json& sent) {
    TRY_ASSIGN(auto record, connection_steps::read_connection_argument("update_connection", sent));
    // An editor that leaves the id out means the connection it edits, whose keys stay under that id.
    if (!find_member(sent, "connection_id")) record.connection_id = connection_id;
    TRY(validate_connection(record));

    const auto settings = state.settings->lock();
    const auto actions = state.action_catalog->lock();
    const auto catalog = state.connection_catalog->lock();
    if (record.endpoint_url) TRY(check_endpoint_url(*record.endpoint_url));
    auto& connections = catalog->connections();
    const auto position = position_of_connection(connections, connection_id);
    if (!position) return fail(translate("error.conn_not_found"));
    if (record.connection_id != connection_id && find_connection(connections, record.connection_id))
        return fail(translate("error.conn_already_exists"));
    if (!record.system_prompt) record.system_prompt = transformation_prompt();
    const bool renamed = record.connection_id != connection_id;
    {
        const auto secrets = state.secret_store->lock();
        // A key made for one service must never be sent to another.
        if (connections[*position].provider_id != record.provider_id)
            delete_connection_secrets(*secrets, connection_id);
        else if (renamed)
            TRY(move_connection_secrets(*secrets, connection_id, record.connection_id));
        TRY(take_custom_field_secrets(*secrets, record));
    }

    connections[*position] = record;
    // Everything that named the connection follows it to its new id.
    if (renamed) {
        for (auto& child : connections)
            if (child.parent_id == connection_id) child.parent_id = record.connection_id;
        rename_connection_in_settings(*settings, connection_id, record.connection_id);
        actions->rename_connection(connection_id, record.connection_id);
    }
    reconcile_routing_defaults(record, connections, *settings);
    *find_connection(connections, record.connection_id) = record;
    actions->auto_enable_actions_for_connection(record.capabilities);

    save_connections(state, *catalog);
    TRY(connection_steps::save_settings(state, *settings));
    return record;
}

/// The token totals and the chat conversations of a connection that took a new id go with it.
void follow_new_id(AppState& state, const std::string& from, const std::string& to) {
    if (state.token_tracker)
        state.token_tracker->if_sound(
            [&](TokenUsageTracker& tracker) { tracker.rename_connection(from, to); });
    if (state.chat_history)
        state.chat_history->if_sound([&](ChatHistoryService& history) {
            if (const auto saved = history.rename_connection(from, to); !saved)
                log::warn("Failed to save chat history after a connection took a new id: {}", saved.error());
        });
}

Result<Json> update_connection(AppState& state, const std::string& connection_id, const Json& sent) {
    TRY_ASSIGN(const auto record, store_update(state, connection_id, sent));
    if (record.connection_id != connection_id) follow_new_id(state, connection_id, record.connection_id);
    push_hotkeys_from_state(state);
    emit_refresh(state);
    return to_json_value(record);
}

/// The connection and, for a parent, its children.
std::vector<std::string> family_of(const std::vector<ConnectionDefinition>& connections,
                                   const ConnectionDefinition& connection) {
    std::vector<std::string> ids{connection.connection_id};
    if (connection.parent_id) return ids;
    for (const auto& other : connections)
        if (other.parent_id == connection.connection_id) ids.push_back(other.connection_id);
    return ids;
}

void forget_in_providers(AppState& state, const std::vector<ConnectionDefinition>& removed) {
    if (!state.provider_registry) return;
    const auto registry = state.provider_registry->lock();
    for (const auto& connection : removed)
        if (auto provider = registry->get_provider(connection.provider_id))
            (*provider)->on_connection_deleted(connection.connection_id, connection.token_url);
}

/// Removes the connection with its children, their keys and the references to them. Answers the connections
/// removed, with the outcome of saving the settings.
Result<std::pair<std::vector<ConnectionDefinition>, Result<>>> remove_family(
    AppState& state, const std::string& connection_id) {
    const auto settings = state.settings->lock();
    std::vector<std::string> ids;
    std::vector<ConnectionDefinition> removed;
    {
        const auto catalog = state.connection_catalog->lock();
        auto& connections = catalog->connections();
        const auto* const found = find_connection(connections, connection_id);
        if (!found) return fail(translate("error.conn_not_found"));
        ids = family_of(connections, *found);
        std::ranges::copy_if(connections, std::back_inserter(removed),
                             [&](const ConnectionDefinition& connection) {
                                 return std::ranges::find(ids, connection.connection_id) != ids.end();
                             });
        hand_over_routing_defaults(*settings, connections, ids);
        forget_chosen_connections(*settings, ids);
        if (const auto saved = remove_connections(*catalog, ids); !saved)
            warn_catalog_save_failed(state, saved.error());
    }
    state.action_catalog->lock()->clear_deleted_connections(ids);
    auto settings_saved = connection_steps::save_settings(state, *settings);
    // The connections are gone whether or not the settings could be saved, and so must be all they left.
    const auto secrets = state.secret_store->lock();
    for (const auto& id : ids) delete_connection_secrets(*secrets, id);
    return std::pair{std::move(removed), std::move(settings_saved)};
}

Result<std::string> delete_connection(AppState& state, const std::string& connection_id) {
    TRY(connection_steps::remove_connection(state, connection_id));
    emit_refresh(state);
    return "deleted";
}

/// Children follow their parent: first in the order given, then in catalog order.
std::vector<ConnectionDefinition> in_order(const std::vector<ConnectionDefinition>& connections,
                                           const std::vector<std::string>& order) {
    std::vector<ConnectionDefinition> result;
    std::unordered_set<std::string> placed;
    const auto place = [&](const ConnectionDefinition& connection) {
        if (placed.insert(connection.connection_id).second) result.push_back(connection);
    };
    for (const auto& id : order) {
        const auto* const connection = find_connection(connections, id);
        if (!connection || placed.contains(id) || connection->parent_id) continue;
        place(*connection);
        const auto is_child = [&](const ConnectionDefinition& other) { return other.parent_id == id; };
        for (const auto& child_id : order)
            if (const auto* const child = find_connection(connections, child_id); child && is_child(*child))
                place(*child);
        for (const auto& child : connections)
            if (is_child(child)) place(child);
    }
    for (const auto& connection : connections) place(connection);
    return result;
}

std::string reorder_connections(AppState& state, const std::vector<std::string>& order) {
    {
        const auto catalog = state.connection_catalog->lock();
        catalog->connections() = in_order(catalog->connections(), order);
        save_connections(state, *catalog);
    }
    emit_refresh(state);
    return "reordered";
}

Result<SettingsSchema> set_routing_default(AppState& state, const std::string& capability,
                                           const std::optional<std::string>& connection_id) {
    SettingsSchema answer;
    {
        const auto settings = state.settings->lock();
        const auto catalog = state.connection_catalog->lock();
        assign_routing_default(*settings, catalog->connections(), capability, connection_id);
        save_connections(state, *catalog);
        TRY(connection_steps::save_settings(state, *settings));
        answer = *settings;
    }
    emit_refresh(state);
    return answer;
}

Result<std::string> save_connection_secret(AppState& state, const std::string& connection_id,
                                           const SaveSecretRequest& payload) {
    if (!find_connection(state.connection_catalog->lock()->connections(), connection_id))
        return fail(translate("error.conn_not_found"));
    TRY(save_connection_secrets(*state.secret_store->lock(), connection_id, payload));
    // The key most likely came through the clipboard.
    if (const auto cleared = state.clipboard->write_placeholder(); !cleared)
        log::error("Failed to secure-clear clipboard: {}", cleared.error());
    state.platform.shell->emit_event("clipboard-secured");
    // The pages save the key of a new connection only after creating it, so its voice is asked for now.
    if (payload.secret && !payload.secret->empty())
        connection_steps::give_waiting_actions_a_voice(state, connection_id);
    emit_refresh(state);
    return "ok";
}

}  // namespace

Result<> connection_steps::remove_connection(AppState& state, const std::string& connection_id) {
    TRY_ASSIGN(const auto outcome, remove_family(state, connection_id));
    const auto& [removed, settings_saved] = outcome;
    std::vector<std::string> ids;
    for (const auto& connection : removed) ids.push_back(connection.connection_id);
    forget_in_providers(state, removed);
    if (state.token_tracker)
        state.token_tracker->if_sound([&](TokenUsageTracker& tracker) {
            for (const auto& id : ids) tracker.remove_connection(id);
        });
    return settings_saved;
}

void add_connection_commands(Dispatcher& commands) {
    commands.sync("get_connections", get_connections);
    commands.sync("update_connection", update_connection, "connectionId", "connection");
    commands.sync("delete_connection", delete_connection, "connectionId");
    commands.sync("reorder_connections", reorder_connections, "order");
    commands.sync("set_routing_default", set_routing_default, "capability", "connectionId");
    commands.sync("save_connection_secret", save_connection_secret, "connectionId", "payload");
    add_connection_create_commands(commands);
    add_connection_library_commands(commands);
}

}  // namespace bw
