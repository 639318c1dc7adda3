#include "application/events.h"
#include "application/pipeline/provider_config.h"
#include "application/speech/audio_generation.h"
#include "base/log.h"
#include "base/tasks.h"
#include "base/text.h"
#include "commands/connection_steps.h"
#include "commands/dispatcher.h"
#include "config/settings.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/connections/connection_secrets.h"
#include "infrastructure/connections/routing.h"
#include "infrastructure/http/url.h"
#include "infrastructure/providers/clients.h"
#include "infrastructure/providers/provider_registry.h"
#include "infrastructure/secrets/secret_store.h"
#include "locale/translate.h"
#include "state/app_state.h"
#include "state/input_services.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace bw {
namespace {

constexpr std::size_t max_connections = 50;

struct CreateChildRequest {
    std::string preset_id;
};

Fields<CreateChildRequest> json_fields(Tag<CreateChildRequest>) {
    return {"CreateChildRequest", field("preset_id", &CreateChildRequest::preset_id).required()};
}

/// Of the account's own voices the first, else the first of the stock ones.
std::optional<std::string> default_voice(const std::vector<Voice>& voices) {
    if (voices.empty()) return std::nullopt;
    const auto own =
        std::ranges::find_if(voices, [](const Voice& voice) { return voice.category != "premade"; });
    return (own == voices.end() ? voices.front() : *own).voice_id;
}

/// Gives the speech actions a voice of the connection's account. True when one got it.
bool populate_default_voice(AppState& state, const ConnectionDefinition& connection,
                            const std::vector<std::string>& action_ids) {
    const auto api_key =
        resolve_api_key(*state.secret_store->lock(), connection.connection_id, connection.parent_id);
    // Without the key the service only refuses; the voice is asked for once the key is saved.
    if (!api_key) return false;
    std::optional<std::string> default_endpoint;
    if (const auto* const preset = state.provider_registry->lock()->find_preset(connection.provider_id))
        default_endpoint = preset->default_endpoint_url;
    const auto config = build_provider_config(connection, api_key, default_endpoint, {}, std::nullopt);
    const auto voices = fetch_elevenlabs_voices(*state.http, config);
    if (!voices) {
        log::warn("populate_default_voice: failed to fetch voices: {}", voices.error());
        return false;
    }
    const auto voice = default_voice(*voices);
    if (!voice) return false;
    bool given = false;
    const auto service = state.action_catalog->lock();
    for (const auto& id : action_ids) {
        const auto* const action = find_action(service->actions(), id);
        if (!action || !action->audio_gen_config || action->audio_gen_config->voice_id) continue;
        auto changed = *action;
        changed.audio_gen_config->voice_id = voice;
        if (const auto saved = service->replace_action(changed); !saved)
            log::warn("populate_default_voice: failed to update action {}: {}", id, saved.error());
        else
            given = true;
    }
    return given;
}

/// The enabled actions that speak or change a voice through `connection_id` and have no voice yet.
std::vector<std::string> actions_waiting_for_a_voice(AppState& state, const std::string& connection_id) {
    const auto actions = state.action_catalog->lock()->actions();
    std::vector<std::string> waiting;
    for (const auto& action : actions) {
        if (!action.enabled || !action.audio_gen_config || action.audio_gen_config->voice_id) continue;
        const auto type = action.audio_gen_config->generation_type;
        if (type != AudioGenerationType::text_to_speech && type != AudioGenerationType::voice_changer)
            continue;
        if (audio_gen_connection(state, action) == connection_id) waiting.push_back(action.id);
    }
    return waiting;
}

Result<ConnectionDefinition> add_connection(AppState& state, const Json& sent,
                                            std::vector<std::string>& speech_actions) {
    TRY_ASSIGN(auto record, connection_steps::read_connection_argument("create_connection", sent));
    TRY(validate_connection(record));

    const auto settings = state.settings->lock();
    const auto actions = state.action_catalog->lock();
    const auto catalog = state.connection_catalog->lock();
    auto& connections = catalog->connections();
    if (connections.size() >= max_connections) return fail(translate("error.max_connections_reached"));
    if (record.endpoint_url) TRY(check_endpoint_url(*record.endpoint_url));
    if (find_connection(connections, record.connection_id))
        return fail(translate("error.conn_already_exists"));
    fill_default_system_prompts(record);
    TRY(take_custom_field_secrets(*state.secret_store->lock(), record));

    connections.push_back(record);
    reconcile_routing_defaults(record, connections, *settings);
    *find_connection(connections, record.connection_id) = record;
    speech_actions = actions->auto_enable_actions_for_connection(record.capabilities);

    connection_steps::save_connections(state, *catalog);
    TRY(connection_steps::save_settings(state, *settings));
    return record;
}

/// The voice list is fetched with no lock held.
Result<Json> create_connection(AppState& state, const Json& sent) {
    std::vector<std::string> speech_actions;
    TRY_ASSIGN(const auto record, add_connection(state, sent, speech_actions));
    // The enabled actions' hotkeys work at once, not only once the voice list has come.
    push_hotkeys_from_state(state);
    if (!speech_actions.empty()) populate_default_voice(state, record, speech_actions);
    emit_refresh(state);
    return to_json_value(record);
}

}  // namespace

void connection_steps::give_waiting_actions_a_voice(AppState& state, const std::string& connection_id) {
    std::optional<ConnectionDefinition> connection;
    {
        const auto catalog = state.connection_catalog->lock();
        if (const auto* const found = find_connection(catalog->connections(), connection_id))
            connection = *found;
    }
    if (!connection || (!connection->has(Capability::tts) && !connection->has(Capability::sts))) return;
    auto waiting = actions_waiting_for_a_voice(state, connection_id);
    if (waiting.empty()) return;
    // The voice list comes from the service: the command that saved the key does not wait for it.
    state.tasks.spawn("default voice",
                      [&state, connection = *std::move(connection), waiting = std::move(waiting)] {
                          if (populate_default_voice(state, connection, waiting)) emit_refresh(state);
                      });
}

namespace {

/// Of a child: the priority of the first child preset of its model.
std::int32_t priority_of(const ConnectionDefinition& connection, const ProviderPreset& preset) {
    const auto child = std::ranges::find(preset.child_presets, connection.model_id, &ChildPreset::model_id);
    return child == preset.child_presets.end() ? 0 : child->default_priority;
}

bool same_child(const ConnectionDefinition& sibling, const ChildPreset& child) {
    return sibling.model_id == child.model_id &&
           std::set(sibling.capabilities.begin(), sibling.capabilities.end()) ==
               std::set(child.capabilities.begin(), child.capabilities.end());
}

bool is_audio_model(const ProviderPreset& preset, const std::string& model_id) {
    const auto caps = preset.model_caps.find(model_id);
    return caps != preset.model_caps.end() && std::ranges::find(caps->second, "audio") != caps->second.end();
}

ConnectionDefinition child_record(const ConnectionDefinition& parent, const ProviderPreset& preset,
                                  const ChildPreset& child) {
    const bool audio = is_audio_model(preset, child.model_id);
    ConnectionDefinition record{
        .display_name = parent.display_name + " — " + replace_all(translate(child.label), "Add ", ""),
        .provider_id = parent.provider_id,
        .capabilities = child.capabilities,
        .model_id = child.model_id,
        .parent_id = parent.connection_id,
        .endpoint_url = parent.endpoint_url,
        .audio_mode = audio ? std::optional(AudioMode::transcribe) : std::nullopt,
        .auth_method = parent.auth_method,
        .token_url = parent.token_url,
        .api_version = parent.api_version,
        .api_format = parent.api_format,
        .system_prompt = audio ? translate("prompt.audio_instruct") : transformation_prompt(),
        .system_prompt_promptbar = versatile_prompt(),
        .system_prompt_chat = chat_prompt(),
        .max_completion_tokens = parent.max_completion_tokens,
        .keep_alive_minutes = parent.keep_alive_minutes,
    };
    if (audio) record.system_prompt_transcribe = translate("prompt.audio_transcription");
    return record;
}

/// The capabilities of the preset's `default_for` that the child may take: those whose default is nobody,
/// the parent, a connection that is gone, or a sibling of lower priority.
std::vector<Capability> claimable(const SettingsSchema& settings,
                                  const std::vector<ConnectionDefinition>& connections,
                                  const ConnectionDefinition& parent, const ProviderPreset& preset,
                                  const ChildPreset& child) {
    std::vector<Capability> claimed;
    for (const auto capability : child.default_for) {
        const auto current = get_routing_default_field(settings, name_of(capability));
        const auto* const holder = current ? find_connection(connections, *current) : nullptr;
        const bool free = !holder || holder->connection_id == parent.connection_id ||
                          (holder->parent_id == parent.connection_id &&
                           priority_of(*holder, preset) < child.default_priority);
        if (free) claimed.push_back(capability);
    }
    return claimed;
}

/// Siblings of higher priority keep what they hold; the others give it up to the child.
void settle_with_siblings(ConnectionDefinition& child, std::vector<ConnectionDefinition>& connections,
                          const ProviderPreset& preset, std::int32_t child_priority) {
    const auto claimed = child.default_for;
    for (const auto capability : claimed)
        for (auto& sibling : connections) {
            if (sibling.parent_id != child.parent_id || sibling.connection_id == child.connection_id ||
                !sibling.is_default_for(capability))
                continue;
            if (priority_of(sibling, preset) > child_priority)
                std::erase(child.default_for, capability);
            else
                std::erase(sibling.default_for, capability);
        }
}

Result<ConnectionDefinition> add_child_connection(AppState& state, const std::string& parent_id,
                                                  const CreateChildRequest& request) {
    const auto settings = state.settings->lock();
    const auto registry = state.provider_registry->lock();
    const auto actions = state.action_catalog->lock();
    const auto catalog = state.connection_catalog->lock();
    auto& connections = catalog->connections();

    const auto* const found = find_connection(connections, parent_id);
    if (!found) return fail(translate("error.parent_not_found"));
    const auto parent = *found;
    if (parent.parent_id) return fail(translate("error.no_grandchildren"));
    const auto* const preset = registry->find_preset(parent.provider_id);
    if (!preset) return fail(translate("error.provider_unknown", {{"provider_id", parent.provider_id}}));
    const auto child_preset =
        std::ranges::find(preset->child_presets, request.preset_id, &ChildPreset::preset_id);
    if (child_preset == preset->child_presets.end()) return fail(translate("error.child_preset_not_found"));
    if (std::ranges::any_of(connections, [&](const ConnectionDefinition& sibling) {
            return sibling.parent_id == parent_id && same_child(sibling, *child_preset);
        }))
        return fail(translate("error.child_already_exists"));

    auto child = child_record(parent, *preset, *child_preset);
    child.default_for = claimable(*settings, connections, parent, *preset, *child_preset);
    TRY(validate_connection(child));

    // Behind the parent and the children that follow it.
    auto place = std::ranges::find(connections, parent_id, &ConnectionDefinition::connection_id) + 1;
    while (place != connections.end() && place->parent_id == parent_id) ++place;
    connections.insert(place, child);
    settle_with_siblings(child, connections, *preset, child_preset->default_priority);
    *find_connection(connections, child.connection_id) = child;
    reconcile_routing_defaults(child, connections, *settings);
    *find_connection(connections, child.connection_id) = child;

    auto& stored_parent = *find_connection(connections, parent_id);
    for (const auto capability : child_preset->capabilities) {
        std::erase(stored_parent.capabilities, capability);
        std::erase(stored_parent.default_for, capability);
    }
    release_lost_capabilities(*settings, connections, stored_parent);
    actions->auto_enable_actions_for_connection(child.capabilities);

    connection_steps::save_connections(state, *catalog);
    TRY(connection_steps::save_settings(state, *settings));
    return child;
}

Result<Json> create_child_connection(AppState& state, const std::string& parent_id,
                                     const CreateChildRequest& request) {
    TRY_ASSIGN(const auto child, add_child_connection(state, parent_id, request));
    push_hotkeys_from_state(state);
    emit_refresh(state);
    return to_json_value(child);
}

}  // namespace

void add_connection_create_commands(Dispatcher& commands) {
    commands.task("create_connection", create_connection, "connection");
    commands.sync("create_child_connection", create_child_connection, "parentId", "request");
}

}  // namespace bw
