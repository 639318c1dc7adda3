/*
 * Gathers the live catalogs and settings into one bundle, and takes actions and user prompts back
 * from such a file. An export copies each part under that part's own lock, then adds time and
 * program version. An import reads and checks the file, backs up the stored actions, clears
 * dangling connection references and only then replaces the actions; user prompts are merged by id
 * afterwards. One result record travels through these steps and collects the counts.
 */
#include "application/events.h"
#include "application/user_data/data_bundle.h"
#include "application/user_data/user_data.h"
#include "base/clock.h"
#include "base/dates.h"
#include "base/file_io.h"
#include "base/json_codec.h"
#include "base/log.h"
#include "base/product.h"
#include "config/settings.h"
#include "domain/action.h"
#include "domain/connection.h"
#include "domain/hotkey.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/catalogs/quick_prompts.h"
#include "infrastructure/connections/connection_catalog.h"
#include "locale/translate.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "state/app_state.h"
#include "state/create_app_state.h"
#include "state/input_services.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>

namespace bw {
namespace {

Json connections_value(AppState& state) {
    // The guard lives until the function returns, so the whole list comes from one state of the
    // catalog.
    const auto catalog = state.connection_catalog->lock();
    Json list = Json::array();
    for (const auto& connection : catalog->connections()) list.push_back(connection_to_value(connection));
    return list;
}

Json quick_prompts_value(AppState& state) {
    const auto catalog = state.quick_prompt_catalog->lock();
    Json list = Json::array();
    for (const auto& prompt : catalog->content.prompts) list.push_back(to_json_value(prompt));
    return list;
}

Json settings_value(AppState& state) {
    auto settings = settings_to_value(*state.settings->lock());
    // Erasing by key throws on JSON that is not an object, hence the test. The connections already
    // have their own member in the bundle.
    if (settings.is_object())
        for (const char* key : {"connections", "curated_stt_languages", "routing_defaults"})
            settings.erase(key);
    return settings;
}

// A failed read keeps its detail in the message, while text that does not decode and a version
// below 1 give the same format error. There is no upper bound: a bundle of version 2 passes if it
// decodes.
Result<DataBundle> read_chosen_file(const Path& path) {
    auto text = read_text_file(path, max_data_bundle_bytes);
    if (!text) return fail("{}: {}", translate("error.file.read_failed"), text.error());
    auto bundle = read_data_bundle(*text);
    if (!bundle || bundle->export_version < 1) return fail(translate("error.invalid_data_format"));
    return std::move(*bundle);
}

/// Checks the imported actions and puts their bindings into canonical form; changes nothing stored.
Result<> check_actions(ActionCatalog& catalog) {
    // An empty list is refused, so an import cannot wipe out all actions. A bundle without the
    // member never gets here and leaves the stored actions alone.
    if (catalog.catalog_version < 1 || catalog.actions.empty())
        return fail(translate("error.invalid_data_format"));
    if (catalog.actions.size() > max_actions) return fail(translate("error.max_actions_reached"));
    for (auto& action : catalog.actions) {
        // The first invalid action ends the import. Actions before it may already be normalized,
        // but only in the bundle's own copy.
        TRY(validate_action(action));
        if (action.direct_hotkey) action.direct_hotkey = normalize_hotkey(*action.direct_hotkey);
        if (action.mouse_trigger) action.mouse_trigger = normalize_mouse_trigger(*action.mouse_trigger);
    }
    return {};
}

/// A copy of the actions file as it is now, in "backups" beside it.
Result<Path> back_up_actions(AppState& state, WallTime now) {
    // The copy goes past the file layer, so it asks that first.
    if (state.data_writes && state.data_writes->closed())
        return fail("{}: all data was deleted", translate("error.file.write_failed"));
    // The path is copied out and the lock ends with this statement, so the file work below does
    // not hold up users of the catalog.
    const auto actions_file = state.action_catalog->lock()->path();
    const auto folder = actions_file.parent_path() / "backups";
    const auto write_failed = [](const std::string& detail) {
        return fail("{}: {}", translate("error.file.write_failed"), detail);
    };
    if (const auto created = create_folders(folder); !created) return write_failed(created.error());
    // The name holds local time to the second. Two imports within one second therefore share a
    // name, and the later copy replaces the earlier one instead of failing.
    auto backup = folder / ("actions-" + format_local(now, "%Y%m%d-%H%M%S") + ".json");
    std::error_code error;
    std::filesystem::copy_file(actions_file, backup, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) return write_failed(error.message());
    return backup;
}

/// Clears references to connections that this home lacks; answers how many.
std::size_t clear_missing_connections(AppState& state, ActionCatalog& catalog) {
    std::set<std::string, std::less<>> known;
    for (const auto& connection : state.connection_catalog->lock()->connections())
        known.insert(connection.connection_id);
    std::size_t cleared = 0;
    // Counts references, not actions: one action whose LLM and speech connections are both unknown
    // adds 2. An unset reference is neither changed nor counted.
    for (auto& action : catalog.actions)
        for (auto* reference :
             {&action.llm_connection_id, &action.stt_connection_id, &action.vision_connection_id})
            if (*reference && !known.contains(**reference)) {
                reference->reset();
                ++cleared;
            }
    return cleared;
}

Result<> import_actions(AppState& state, ActionCatalog catalog, DataBundleImportResult& result) {
    // The settings lock ends with this statement, before the actions are locked, so the two are
    // not held together here.
    const auto system = system_triggers(*state.settings->lock());
    {
        // This block ends the lock on the actions before the hotkeys are pushed from the state,
        // which must already hold the new bindings.
        const auto actions = state.action_catalog->lock();
        TRY_ASSIGN(const auto replaced, actions->replace_actions(std::move(catalog), system));
        result.actions_imported = replaced.actions;
        result.chains_cleared = static_cast<std::size_t>(replaced.chains_cleared);
        result.repeated_ids_dropped = replaced.repeated_ids_dropped;
        result.bindings_cleared = static_cast<std::size_t>(replaced.bindings_cleared);
    }
    push_hotkeys_from_state(state);
    return {};
}

// Works on a copy, so the catalog's list stays as it is until the replacement. The lock is held
// from the copy to the replacement; otherwise a change made in between would be lost.
Result<std::size_t> merge_user_prompts(AppState& state, std::vector<UserPromptDefinition> incoming) {
    const auto catalog = state.user_prompt_catalog->lock();
    auto merged = catalog->content.prompts;
    for (auto& prompt : incoming) {
        // The search covers prompts added by this loop too, so an id repeated in the file ends up
        // once, with its last definition. With a, b stored and b, c, c incoming, the merged list
        // is a, b, c.
        const auto same = std::ranges::find(merged, prompt.id, &UserPromptDefinition::id);
        if (same != merged.end())
            *same = std::move(prompt);
        else
            merged.push_back(std::move(prompt));
    }
    TRY(catalog->replace_user_prompts(std::move(merged)));
    // Moving the elements out leaves the vector's length, so this counts all incoming prompts,
    // replaced and repeated ones included: 3 in the example above.
    return incoming.size();
}

}  // namespace

Result<std::string> export_data_bundle(AppState& state) {
    DataBundle bundle;
    // Each lock lasts for its own statement. The parts are thus consistent in themselves, but a
    // change made between two statements can show in the later part only.
    bundle.actions = state.action_catalog->lock()->content;
    bundle.user_prompts = UserPromptCatalog{.catalog_version = 1,
                                            .prompts = state.user_prompt_catalog->lock()->content.prompts};
    bundle.connections = connections_value(state);
    bundle.quick_prompts = quick_prompts_value(state);
    bundle.settings = settings_value(state);
    bundle.exported_at = to_rfc3339(state.platform.clock->wall_time());
    bundle.app_version = std::string(product_version());
    return write_data_bundle(bundle);
}

Result<DataBundleImportResult> import_data_bundle(AppState& state) {
    if (!state.platform.dialogs) return fail("There is no dialog here to choose a file to open");
    TRY_ASSIGN(const auto chosen, state.platform.dialogs->choose_open_file("", "JSON", {"json"}));
    DataBundleImportResult result;
    // Choosing no file is a success with zero counts and an empty backup path.
    if (!chosen) return result;
    TRY_ASSIGN(auto bundle, read_chosen_file(*chosen));

    if (bundle.actions) {
        auto& catalog = *bundle.actions;
        // The order matters: a refused catalog leaves no backup behind, the backup must be taken
        // before the file is replaced, and the references must be cleared before the catalog is
        // moved away.
        TRY(check_actions(catalog));
        TRY_ASSIGN(const auto backup, back_up_actions(state, state.platform.clock->wall_time()));
        result.backup_path = to_text(backup);
        result.connection_ids_cleared = clear_missing_connections(state, catalog);
        TRY(import_actions(state, std::move(catalog), result));
    }
    // An absent or empty list leaves the stored prompts untouched and the count at 0.
    if (bundle.user_prompts && !bundle.user_prompts->prompts.empty()) {
        TRY_ASSIGN(result.user_prompts_imported,
                   merge_user_prompts(state, std::move(bundle.user_prompts->prompts)));
    }
    emit_refresh(state);
    return result;
}

}  // namespace bw
