#pragma once

#include "base/record.h"
#include "domain/action.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The rules that keep the user's list of actions sound. They change the list in memory; saving is the
/// catalog service's.
namespace bw {

/// The content of actions.json.
struct ActionCatalog {
    std::int32_t catalog_version = 2;  ///< a file without one was written before versions existed: 1
    std::vector<ActionDefinition> actions;
    /// Built-in actions that the user deleted, so that they do not come back.
    std::vector<std::string> deleted_default_ids;

    bool operator==(const ActionCatalog&) const = default;
};

Fields<ActionCatalog> json_fields(Tag<ActionCatalog>);

inline constexpr std::size_t max_actions = 100;
inline constexpr std::size_t max_action_name_bytes = 200;

/// The canonical forms of hotkey and mouse-trigger texts.
struct BindingForms {
    std::function<std::string(std::string_view)> hotkey;
    std::function<std::string(std::string_view)> mouse_trigger;
};

/// The program's own triggers, in canonical form. An action may not take one of them.
struct SystemTriggers {
    std::vector<std::string> hotkeys;
    std::vector<std::string> mouse_triggers;
};

/// An id of letters and digits of any script, "-" and "_"; a name of at most 200 bytes. Texts are the user's.
Result<> validate_action(const ActionDefinition& action);

ActionDefinition* find_action(std::vector<ActionDefinition>& actions, std::string_view id);
const ActionDefinition* find_action(const std::vector<ActionDefinition>& actions, std::string_view id);

/// Stable: actions of equal `sequence` keep their order.
void sort_actions_by_sequence(std::vector<ActionDefinition>& actions);

bool other_action_chains_to(std::string_view target, std::string_view own_id,
                            const std::vector<ActionDefinition>& actions);

/// Clears links to missing actions, and every link from which a loop can be reached. Answers how many.
int clear_broken_chains(std::vector<ActionDefinition>& actions);

/// Refuses a link of `updated` that would close a loop, give its target a second predecessor, or lead to
/// a save-to-file action. `updated` replaces the stored action of its id.
Result<> check_new_chain(const ActionDefinition& updated, const std::vector<ActionDefinition>& stored);

/// Moves each chain's successors up behind the action reached first, and numbers the list from 0.
/// Keeps every action, also where ids repeat. False when no action has a link, and nothing changed.
bool regroup_chains(std::vector<ActionDefinition>& actions);

/// The actions in the order of `ids`, then those that `ids` does not name, in their old order.
/// An id given twice places a second action of that id, if there is one.
void reorder_actions(std::vector<ActionDefinition>& actions, std::span<const std::string> ids);

/// Inserts each built-in action that the catalog lacks and the user did not delete, before the first
/// action of a greater `sequence`. Answers how many.
int add_missing_builtins(ActionCatalog& catalog, std::vector<ActionDefinition> builtins);

/// Clears every hotkey and mouse trigger that another action also carries, in canonical form. Answers how
/// many.
int clear_duplicate_bindings(std::vector<ActionDefinition>& actions, const BindingForms& forms);

/// Answers how many texts changed.
int normalize_bindings(std::vector<ActionDefinition>& actions, const BindingForms& forms);

/// Clears the bindings that the program's own triggers use. Answers how many.
int clear_system_trigger_conflicts(std::vector<ActionDefinition>& actions, const SystemTriggers& system,
                                   const BindingForms& forms);

/// Forgets deleted connections as an action's language-model and speech connection. Answers whether
/// anything changed.
bool clear_deleted_connections(std::vector<ActionDefinition>& actions, std::span<const std::string> ids);

/// Points every connection field of the actions that names `from` at `to`. True when anything changed.
bool rename_connection_references(std::vector<ActionDefinition>& actions, std::string_view from,
                                  std::string_view to);

}  // namespace bw
