/*
 * Carries out the commands that read and edit the actions in the shared catalog. An edit changes
 * the list and saves it under the catalog's lock, then lets go of the lock before it warns of a
 * failed save, pushes the hotkeys and emits a refresh. Creating and updating check their input
 * first, and a refusal returns before the list is touched or anything is announced. Both answer
 * the action as stored, with its bindings in normalized form.
 */
#include "application/events.h"
#include "base/lists.h"
#include "base/log.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "locale/translate.h"
#include "state/app_state.h"
#include "state/input_services.h"

#include <string>
#include <vector>

namespace bw {
namespace {

using Actions = std::vector<ActionDefinition>;

void normalize_bindings_of(ActionDefinition& action, const BindingForms& forms) {
    // A binding that is not set stays unset.
    if (action.direct_hotkey) action.direct_hotkey = forms.hotkey(*action.direct_hotkey);
    if (action.mouse_trigger) action.mouse_trigger = forms.mouse_trigger(*action.mouse_trigger);
}

/// The change holds in memory whether or not it could be saved; the user hears of a failed save. Called
/// once the catalog's lock is released, since it speaks to the pages.
void save_or_warn(AppState& state, const Result<>& saved) {
    if (!saved) warn_catalog_save_failed(state, saved.error());
}

Actions get_actions(AppState& state) {
    // The lock is a temporary that lives until the list has been copied into the result, so the
    // caller gets a snapshot.
    return state.action_catalog->lock()->actions();
}

Result<ActionDefinition> create_action(AppState& state, ActionDefinition action) {
    TRY(validate_action(action));
    Result<> saved;
    {
        const auto catalog = state.action_catalog->lock();
        // Counted under the same lock as the insertion, so two calls cannot both take the last
        // place.
        if (catalog->actions().size() >= max_actions) return fail(translate("error.max_actions_reached"));
        normalize_bindings_of(action, catalog->forms());
        catalog->actions().push_back(action);
        saved = catalog->save();
    }
    save_or_warn(state, saved);
    // Runs even after a failed save, because the new action already counts in memory.
    push_hotkeys_from_state(state);
    emit_refresh(state);
    return action;
}

Result<ActionDefinition> update_action(AppState& state, const std::string& action_id,
                                       ActionDefinition action) {
    // The id arrives both as an argument and inside the action. Requiring them to agree keeps an
    // edit from landing on a different action.
    if (action_id != action.id) return fail(translate("error.id_mismatch"));
    TRY(validate_action(action));
    // Actions in this mode carry no follow-up, so a leftover link is cleared before the chain is
    // checked and stored.
    if (action.mode == ActionMode::save_to_file) action.chained_action_id.reset();
    Result<> replaced, regrouped;
    {
        const auto catalog = state.action_catalog->lock();
        if (!find_action(catalog->actions(), action.id)) return fail(translate("error.action_not_found"));
        normalize_bindings_of(action, catalog->forms());
        // The last check that can refuse the edit, and the catalog is still unchanged here.
        // Returning from inside the block also releases the lock.
        TRY(check_new_chain(action, catalog->actions()));
        replaced = catalog->replace_action(action);
        // Runs even if the replacement reported an error. Each result is kept apart, so each
        // failure gets its own warning.
        regrouped = catalog->regroup_chains();
    }
    save_or_warn(state, replaced);
    save_or_warn(state, regrouped);
    push_hotkeys_from_state(state);
    emit_refresh(state);
    return action;
}

std::string delete_action(AppState& state, const std::string& action_id) {
    Result<> saved;
    {
        const auto catalog = state.action_catalog->lock();
        auto& actions = catalog->actions();
        // Drops the links to the action first, so that no chain points to an id that is gone.
        for (auto& action : actions)
            if (action.chained_action_id == action_id) action.chained_action_id.reset();
        const auto* deleted = find_action(actions, action_id);
        auto& deleted_ids = catalog->content.deleted_default_ids;
        // Has to come before the erase, which would leave `deleted` dangling. Only a custom
        // action's id is recorded, and only once. An unknown id gives null here and erases
        // nothing, yet the command still saves and answers "deleted".
        if (deleted && deleted->kind == ActionKind::custom && !contains(deleted_ids, action_id))
            deleted_ids.push_back(action_id);
        std::erase_if(actions, [&](const ActionDefinition& action) { return action.id == action_id; });
        saved = catalog->save();
    }
    save_or_warn(state, saved);
    push_hotkeys_from_state(state);
    emit_refresh(state);
    return "deleted";
}

std::string reorder(AppState& state, const std::vector<std::string>& order) {
    Result<> saved;
    {
        const auto catalog = state.action_catalog->lock();
        auto& actions = catalog->actions();
        // A mismatch is only logged; the reordering goes ahead with the ids that were given.
        if (order.size() != actions.size())
            log::warn("Reorder ID count mismatch: got {} IDs, have {} actions", order.size(), actions.size());
        reorder_actions(actions, order);
        saved = catalog->save();
    }
    save_or_warn(state, saved);
    push_hotkeys_from_state(state);
    emit_refresh(state);
    return "reordered";
}

}  // namespace

void add_action_commands(Dispatcher& commands) {
    // The strings after a handler name its arguments, in the order of its parameters after
    // `state`.
    commands.sync("get_actions", get_actions);
    commands.sync("create_action", create_action, "action");
    commands.sync("update_action", update_action, "actionId", "action");
    commands.sync("delete_action", delete_action, "actionId");
    commands.sync("reorder_actions", reorder, "order");
}

}  // namespace bw
