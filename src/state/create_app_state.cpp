/*
 * Builds the shared state at start-up: it loads the catalogs and the settings from the data
 * folder, repairs what it can, and wires the services to each other without starting them. The
 * settings stay a plain local while the action catalog reads their triggers and the routing repair
 * changes them, and move into their shared cell afterwards. What start-up found unusable is
 * collected in the state on the way and turned into one warning text at the end. Failed repairs
 * are logged and do not stop the build.
 */
#include "state/create_app_state.h"

#include "base/log.h"
#include "base/product.h"
#include "base/text.h"
#include "config/data_dir.h"
#include "config/settings.h"
#include "domain/hotkey.h"
#include "infrastructure/audio/audio_takes.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/catalogs/builtin_actions.h"
#include "infrastructure/catalogs/phrase_lists.h"
#include "infrastructure/catalogs/quick_prompts.h"
#include "infrastructure/catalogs/user_prompts.h"
#include "infrastructure/chat/chat_history.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/connections/connection_secrets.h"
#include "infrastructure/connections/routing.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"
#include "infrastructure/history/history_store.h"
#include "infrastructure/history/token_usage.h"
#include "infrastructure/history/usage_record.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/locale_service/locale_files.h"
#include "infrastructure/model_catalog/model_catalog.h"
#include "infrastructure/providers/oauth2_tokens.h"
#include "infrastructure/providers/provider_registry.h"
#include "infrastructure/secrets/secret_store.h"
#include "infrastructure/whisper/whisper_manager.h"
#include "locale/translate.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "state/input_services.h"

#include <algorithm>
#include <utility>

namespace bw {
namespace {

// Files the catalog's display name under what happened to its file. Any outcome other than these
// two adds nothing, so both lists stay empty when no file was unusable.
template <class Service>
void note_catalog(CorruptCatalogs& corrupt, std::string name, const Service& service) {
    if (service.load_outcome() == LoadOutcome::backed_up)
        corrupt.backed_up.push_back(std::move(name));
    else if (service.load_outcome() == LoadOutcome::preserved)
        corrupt.preserved.push_back(std::move(name));
}

/// Fills the defaults that the settings lost from the connections, taking only connections with a key.
void repair_routing(AppState& state, SettingsSchema& settings, const Path& settings_file) {
    // The settings are still the caller's local here, not yet in the shared cell, so they need no
    // lock.
    bool changed = false;
    {
        // The connections are locked before the secrets, the order that the state prescribes; the
        // reverse could deadlock with code that follows it. The block ends both locks before the
        // settings are saved.
        const auto catalog = state.connection_catalog->lock();
        const auto secrets = state.secret_store->lock();
        changed = repair_routing_defaults(
            settings, catalog->connections(), [&](const ConnectionDefinition& connection) {
                // Runs while both locks are held, so it must use the locked store and not lock it
                // again.
                return resolve_api_key(*secrets, connection.connection_id, connection.parent_id).has_value();
            });
    }
    if (!changed) return;
    // A failed save is only logged: the repaired defaults still serve this session from memory.
    if (const auto saved = save_settings(settings, *state.platform.files, settings_file); !saved)
        log::error("[create_app_state] Failed to save routing defaults: {}", saved.error());
}

/// Values of secret custom fields that an older file still holds go to the keyring, and the file keeps "".
void move_stored_field_secrets(AppState& state) {
    // The same lock order as in the routing repair. Here both locks last to the end, since the
    // save at the bottom works on the locked catalog.
    const auto catalog = state.connection_catalog->lock();
    const auto secrets = state.secret_store->lock();
    bool moved = false;
    for (auto& connection : catalog->connections()) {
        // An empty value counts as already moved, so a later start finds nothing to do. A secret
        // field with "abc" makes the connection qualify; a secret field with "" or an ordinary
        // field with "abc" does not.
        const bool holds_secret = std::ranges::any_of(
            connection.custom_fields,
            [](const CustomRequestField& custom) { return custom.is_secret && !custom.value.empty(); });
        if (!holds_secret) continue;
        // One connection's failure does not stop the others. It is logged by its id and the error,
        // and does not by itself cause a save.
        if (const auto taken = take_custom_field_secrets(*secrets, connection); taken)
            moved = true;
        else
            log::warn("[create_app_state] Secret fields of connection '{}' stay in the file: {}",
                      connection.connection_id, taken.error());
    }
    // One save covers all connections that were moved, and the file is not rewritten when there
    // were none.
    if (!moved) return;
    if (const auto saved = catalog->save(); !saved)
        log::error("[create_app_state] Failed to save connections after moving secrets: {}", saved.error());
}

}  // namespace

// Collects the bindings in their normalized spelling, the same form that the action catalog gets
// through its two normalizers, so that they can be compared. Unset optional bindings are left out:
// with just a chat hotkey set besides the main one, the hotkeys are chat, then main, and the mouse
// list is empty.
SystemTriggers system_triggers(const SettingsSchema& settings) {
    SystemTriggers system;
    for (const auto* hotkey :
         {&settings.prompt_library_hotkey, &settings.chat_hotkey, &settings.repaste_hotkey})
        if (*hotkey) system.hotkeys.push_back(normalize_hotkey(**hotkey));
    // The main hotkey is not optional, so the list has at least one entry.
    system.hotkeys.push_back(normalize_hotkey(settings.actions.main_trigger.hotkey));
    for (const auto* trigger :
         {&settings.actions.main_trigger.mouse_trigger, &settings.prompt_library_mouse_trigger,
          &settings.chat_mouse_trigger, &settings.repaste_mouse_trigger})
        if (*trigger) system.mouse_triggers.push_back(normalize_mouse_trigger(**trigger));
    return system;
}

// Joins up to three translated sentences with spaces, in a fixed order. With "Actions" and
// "Connections" backed up and nothing else wrong, the result is the one sentence that names
// "Actions, Connections". Without any part the join gives an empty text, which callers can test
// for.
std::string startup_warning_message(const AppState& state) {
    const auto& corrupt = state.corrupt_catalogs;
    std::vector<std::string> parts;
    if (!corrupt.backed_up.empty())
        parts.push_back(translate("warn.catalog_corrupt", {{"catalogs", join(corrupt.backed_up, ", ")}}));
    if (!corrupt.preserved.empty())
        parts.push_back(
            translate("warn.catalog_corrupt_preserved", {{"catalogs", join(corrupt.preserved, ", ")}}));
    if (state.unreadable_main_hotkey)
        parts.push_back(
            translate("warn.main_hotkey_unreadable", {{"hotkey", *state.unreadable_main_hotkey}}));
    return join(parts, " ");
}

// Each catalog and service is built here, in this order, on one thread before anything else can reach the
// state. Later steps read what earlier ones built: the action catalog reads the settings' triggers, the
// routing repair reads the connections and the keys.
std::unique_ptr<AppState> create_app_state(Platform platform, Tasks& tasks) {
    // The state lives on the heap from the start because the trigger route below keeps a reference
    // to it. Returning moves the pointer, not the object, so that reference stays valid.
    auto state = std::make_unique<AppState>(std::move(platform), tasks);
    // The closable wrapper takes the platform's files and then replaces them, before any catalog
    // is built. A reference taken earlier would go round the wrapper, and closing it would not
    // stop those saves.
    state->data_writes = std::make_shared<ClosableFiles>(state->platform.files);
    state->platform.files = state->data_writes;
    auto& files = *state->platform.files;
    state->data_dir = get_data_dir(*state->platform.folders);

    // Both may take over entries of the older prompt library file.
    log::info("[create_app_state] Creating quick prompt catalog...");
    state->quick_prompt_catalog =
        make_guarded<QuickPromptCatalogService>("Quick prompt catalog", files, state->data_dir);
    log::info("[create_app_state] Quick prompt catalog initialized");
    log::info("[create_app_state] Creating user prompt catalog...");
    state->user_prompt_catalog =
        make_guarded<UserPromptCatalogService>("User prompt catalog", files, state->data_dir);
    log::info("[create_app_state] User prompt catalog initialized");

    log::info("[create_app_state] Loading settings...");
    const auto settings_file = settings_path(state->data_dir);
    // This copy is the one to read and change until it moves into the shared cell below.
    auto settings = load_settings(settings_file, *state->platform.folders);
    log::info("[create_app_state] Settings loaded from {}", to_text(settings_file));

    // Shared cells.
    state->secret_store = make_guarded<SecretStore>("Secret store", state->platform.credentials);

    log::info("[create_app_state] Creating action catalog...");
    // The defaults come from a callback that keeps its own copy of the folders handle, so it does
    // not depend on this function's locals.
    state->action_catalog = make_guarded<ActionCatalogService>(
        "Action catalog", files, state->data_dir,
        [folders = state->platform.folders] {
            return builtin_default_actions(folders->find(KnownFolder::desktop));
        },
        BindingForms{normalize_hotkey, normalize_mouse_trigger}, system_triggers(settings));

    log::info("[create_app_state] Creating connection catalog...");
    state->connection_catalog =
        make_guarded<ConnectionCatalogService>("Connection catalog", files, state->data_dir);

    // In the order in which the warning names them.
    auto& corrupt = state->corrupt_catalogs;
    // Each lock is a temporary that ends with its statement, so no two catalogs are locked
    // together.
    note_catalog(corrupt, "Actions", *state->action_catalog->lock());
    note_catalog(corrupt, "Connections", *state->connection_catalog->lock());
    note_catalog(corrupt, "Quick Prompts", *state->quick_prompt_catalog->lock());
    note_catalog(corrupt, "User Prompts", *state->user_prompt_catalog->lock());

    move_stored_field_secrets(*state);
    repair_routing(*state, settings, settings_file);
    if (settings.read_only)
        log::warn(
            "Config incompatibility detected — settings loaded read-only. Frontend will show dialog on "
            "mount via check_config_status.");
    // Reads the limit from the local settings, so it must stay above the move on the next
    // statement.
    state->history = make_guarded<HistoryStore>("History", settings.history.max_entries);
    // From here on the local has been moved from; later steps must read the settings through the
    // state.
    state->settings = make_guarded<SettingsSchema>("Settings", std::move(settings));

    state->token_tracker = make_guarded<TokenUsageTracker>(
        "Token tracker", *state->platform.files, state->data_dir / "token_usage.json", state->platform.clock);

    state->user_retry_phrases =
        make_guarded<UserRetryPhrasesService>("User retry phrases", files, state->data_dir,
                                              fmt::format("https://{}/api/stt-phrases", maker_site()));
    log::info("[create_app_state] User retry phrases service initialized");
    state->user_strip_phrases =
        make_guarded<UserStripPhrasesService>("User strip phrases", files, state->data_dir);
    log::info("[create_app_state] User strip phrases service initialized");

    {
        // The lock ends with this statement, so the chat history is built without holding the
        // settings.
        const bool persist = state->settings->lock()->chat_persist_history;
        state->chat_history = make_guarded<ChatHistoryService>(
            "Chat history", files, state->data_dir / "chat_history.json", persist, state->platform.clock);
        log::info("[create_app_state] Chat history service initialized (persist={})", persist);
    }

    state->usage_record = make_guarded<UsageRecord>("Usage record", *state->platform.files,
                                                    state->data_dir / "usage.json", state->platform.clock);

    log::info("[create_app_state] Building provider registry...");
    // The token store, the providers and the custom API factory share this one client, so aborting
    // its requests reaches them all.
    state->http = std::make_shared<HttpClient>();
    state->oauth2_tokens = std::make_shared<OAuth2Tokens>(state->http, state->platform.clock);
    log::info("[create_app_state] Creating model catalog...");
    state->model_catalog = make_guarded<ModelCatalogService>(
        "Model catalog", state->data_dir / "model_catalog.json", std::string(public_models_url));
    state->provider_registry = make_guarded<ProviderRegistry>(
        "Provider registry",
        build_provider_registry({state->http, state->oauth2_tokens, state->platform.web_socket},
                                load_model_catalog(state->data_dir / "model_catalog.json")));
    // The factory holds copies of the shared handles, so the usage record and the settings cell
    // must be built before this point; otherwise it would capture empty handles.
    state->provider_registry->lock()->set_factory(
        "custom_api", [http = state->http, usage = state->usage_record, settings = state->settings] {
            return make_custom_api_provider(http, api_call_counter(usage, [settings] {
                                                // The limit is read whenever the counter asks, not
                                                // fixed when the factory is set, so a changed
                                                // setting takes effect. A stored limit of 200 gives
                                                // 200; settings that cannot be read give 500.
                                                return settings->read_or(500, [](const SettingsSchema& read) {
                                                    return read.safety.daily_api_call_limit;
                                                });
                                            }));
        });

    // Hotkeys, speech server, generated audio.
    state->audio_preview = make_guarded<std::optional<AudioPreviewSession>>("Audio preview session");
    // Without child processes the manager stays unset, so its users must check for it first.
    if (state->platform.child_processes)
        state->whisper_manager = make_guarded<WhisperManager>(
            "Whisper manager", state->data_dir, native_whisper_options(), *state->platform.child_processes,
            *state->http, *state->platform.clock, state->whisper_cancel_flag);

    // Comes after the history and the settings, whose handles the input services copy. The route
    // looks up `route_trigger` at each firing, so it can be set after this function returns; until
    // then a trigger is just logged. A trigger without an id is the main one.
    create_input_services(*state, [&state = *state](std::optional<std::string> trigger_id) {
        if (state.route_trigger)
            state.route_trigger(std::move(trigger_id));
        else
            log::info("[trigger_diag] Trigger {} fired before anything routes triggers",
                      trigger_id.value_or("main"));
    });

    // Must follow the input services, which note a main hotkey that cannot be read.
    if (const auto message = startup_warning_message(*state); !message.empty()) log::warn("{}", message);
    return state;
}

// Only English to English is skipped. The same other language twice, such as "de" to "de", still
// goes on, because names may still be in English and have to follow.
void builtin_actions_follow_language(AppState& state, std::string_view from_language,
                                     std::string_view to_language) {
    if (from_language == to_language && to_language == "en") return;
    // Both text sets are read before the catalog is locked, so no one waits for the lock during
    // file access.
    const auto from = ui_texts(state.data_dir, from_language);
    const auto to = ui_texts(state.data_dir, to_language);
    state.action_catalog->lock()->follow_language(from, to);
}

}  // namespace bw
