/*
 * Keeps the action catalog in memory and on disk in step. Construction loads or seeds it, then
 * runs the same repair that an import goes through. Later changes edit the loaded content and save
 * it whole, mostly by way of free functions that report whether anything changed, so that an idle
 * call writes nothing. Operations that answer a Result pass a failed save to the caller; the
 * others log it and keep the change in memory.
 */
#include "infrastructure/catalogs/action_catalog.h"

#include "base/log.h"
#include "infrastructure/catalogs/builtin_actions.h"

namespace bw {
namespace {

// Maps a capability to the member that marks actions waiting for its first connection. Vision has
// no such mark and gives null, which the caller must test before use.
bool ActionDefinition::* auto_enable_flag(Capability capability) {
    switch (capability) {
        case Capability::llm: return &ActionDefinition::auto_enable_on_first_llm;
        case Capability::stt: return &ActionDefinition::auto_enable_on_first_stt;
        case Capability::tts: return &ActionDefinition::auto_enable_on_first_tts;
        case Capability::sts: return &ActionDefinition::auto_enable_on_first_sts;
        case Capability::vision: return nullptr;
    }
    return nullptr;
}

}  // namespace

ActionCatalogService::ActionCatalogService(Files& files, const Path& data_dir, Builtins builtins,
                                           BindingForms forms, const SystemTriggers& system)
    : Catalog(files, data_dir / "actions.json", "Actions"),
      builtins_(std::move(builtins)),
      forms_(std::move(forms)) {
    // After a backup the content is the empty default, and the repair below fills in the built-in
    // actions. A new catalog is seeded here instead, so that it can be sorted by sequence.
    switch (load_outcome()) {
        case LoadOutcome::absent:
            log::info("No action catalog found, initializing defaults.");
            content.actions = builtins_();
            sort_actions_by_sequence(content.actions);
            save_after("seed_defaults");
            break;
        case LoadOutcome::backed_up:
            log::warn("Action catalog parse failed. Starting with empty catalog + defaults only.");
            break;
        case LoadOutcome::preserved:
            // Left as it is for the user to recover; nothing is written over it.
            return;
        case LoadOutcome::loaded: break;
    }
    if (repair(content, system).changed()) save_after("repair");
}

// Works on the catalog passed in, not on the stored content, so an import can be repaired before
// it replaces anything. The order matters: ids are made unique before built-in actions are matched
// against them, and chains are checked once all actions are present.
ActionRepairs ActionCatalogService::repair(ActionCatalog& catalog, const SystemTriggers& system) const {
    ActionRepairs repaired;
    repaired.repeated_ids_dropped = drop_repeated_ids(catalog.actions, display_name());
    // The built-in actions come before the key checks: one that comes back may carry a key that a user's
    // action took meanwhile.
    repaired.builtins_added = add_missing_builtins(catalog, builtins_());
    repaired.chains_cleared = clear_broken_chains(catalog.actions);
    // The checks compare canonical forms, so only the bindings that stay are rewritten in that form.
    if (const int cleared = clear_duplicate_bindings(catalog.actions, forms_); cleared > 0) {
        log::info("Sanitized {} conflicting hotkey/mouse-trigger assignments", cleared);
        repaired.bindings_cleared += cleared;
    }
    if (const int cleared = clear_system_trigger_conflicts(catalog.actions, system, forms_); cleared > 0) {
        log::info("Sanitized {} action bindings that conflicted with system triggers", cleared);
        repaired.bindings_cleared += cleared;
    }
    repaired.bindings_normalized = normalize_bindings(catalog.actions, forms_);
    repaired.actions = catalog.actions.size();
    return repaired;
}

void ActionCatalogService::save_after(std::string_view step) {
    if (const auto saved = save(); !saved) log::error("Save failed after {}: {}", step, saved.error());
}

void ActionCatalogService::follow_language(const TextTable& from, const TextTable& to) {
    // The bw:: prefix is needed because the member of the same name hides the free function.
    if (bw::follow_language(content.actions, from, to) > 0) save_after("follow_language");
}

Result<ActionRepairs> ActionCatalogService::replace_actions(ActionCatalog catalog,
                                                            const SystemTriggers& system) {
    // Repairing first means that the content swapped in and saved is already the repaired one, and
    // the counts describe it.
    auto repaired = repair(catalog, system);
    // An import that cannot be stored changes nothing, in memory either.
    auto previous = std::exchange(content, std::move(catalog));
    if (auto saved = save(); !saved) {
        // The old content was moved out, not copied, so it has to be moved back for the catalog to
        // survive a failed save.
        content = std::move(previous);
        return fail(saved.error());
    }
    return repaired;
}

Result<> ActionCatalogService::replace_action(const ActionDefinition& action) {
    // Points into the stored list, so the assignment below changes the catalog itself. An unknown
    // id is logged and still answers success. If the save fails, the new action stays in memory.
    auto* stored = find_action(content.actions, action.id);
    if (!stored) {
        log::warn("Attempted to update non-existent action {}", action.id);
        return {};
    }
    *stored = action;
    return save();
}

Result<> ActionCatalogService::regroup_chains() {
    if (!bw::regroup_chains(content.actions)) return {};
    return save();
}

void ActionCatalogService::clear_deleted_connections(std::span<const std::string> connection_ids) {
    if (bw::clear_deleted_connections(content.actions, connection_ids))
        save_after("clear_deleted_connections");
}

void ActionCatalogService::rename_connection(std::string_view from, std::string_view to) {
    if (bw::rename_connection_references(content.actions, from, to)) save_after("rename_connection");
}

std::vector<std::string> ActionCatalogService::auto_enable_actions_for_connection(
    std::span<const Capability> capabilities) {
    std::vector<std::string> enabled_for_speech;
    // Capabilities are handled in the order given, and an action switched on by one is skipped for
    // the next. With llm before tts, an action waiting for both is enabled by llm and is missing
    // from the answer.
    for (const Capability capability : capabilities) {
        const auto flag = auto_enable_flag(capability);
        if (!flag) continue;
        for (auto& action : content.actions) {
            if (action.enabled || !(action.*flag)) continue;
            action.enabled = true;
            action.hidden = false;
            // Clearing the mark makes this happen once: if the user later switches the action off,
            // another connection does not switch it on again. An action that was already enabled
            // keeps its mark.
            action.*flag = false;
            if (const auto saved = save(); !saved)
                log::warn("Failed to persist action catalog after auto-enable: {}", saved.error());
            if (capability == Capability::tts) enabled_for_speech.push_back(action.id);
        }
    }
    return enabled_for_speech;
}

}  // namespace bw
