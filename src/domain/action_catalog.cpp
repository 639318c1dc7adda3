#include "domain/action_catalog.h"

#include "base/lists.h"
#include "base/log.h"
#include "base/text.h"
#include "domain/hotkey.h"
#include "locale/translate.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace bw {
namespace {

using Actions = std::vector<ActionDefinition>;

/// Later actions win where ids repeat.
std::map<std::string, std::string, std::less<>> links_by_id(const Actions& actions) {
    std::map<std::string, std::string, std::less<>> links;
    for (const auto& action : actions)
        if (action.chained_action_id) links[action.id] = *action.chained_action_id;
    return links;
}

bool is_valid_action_id(std::string_view id) {
    while (!id.empty()) {
        const char32_t character = take_char(id);
        if (character != '-' && character != '_' && !is_letter_or_digit(character)) return false;
    }
    return true;
}

using Binding = std::optional<std::string> ActionDefinition::*;

int clear_duplicates_of(Actions& actions, Binding binding,
                        const std::function<std::string(std::string_view)>& form, std::string_view what) {
    // Two texts that differ only in the order of their modifiers hold the same key.
    std::map<std::string, std::vector<ActionDefinition*>> groups;
    for (auto& action : actions)
        if (action.*binding) groups[form(*(action.*binding))].push_back(&action);

    int cleared = 0;
    for (const auto& [text, group] : groups) {
        if (group.size() < 2) continue;
        std::vector<std::string_view> names;
        for (const auto* action : group) names.emplace_back(action->name);
        log::warn("Duplicate {} '{}' on actions [{}] — clearing all", what, text, join(names, ", "));
        for (auto* action : group) (action->*binding).reset();
        cleared += static_cast<int>(group.size());
    }
    return cleared;
}

int normalize_each(Actions& actions, Binding binding,
                   const std::function<std::string(std::string_view)>& form, std::string_view what) {
    int changed = 0;
    for (auto& action : actions) {
        auto& text = action.*binding;
        if (!text) continue;
        auto canonical = form(*text);
        if (canonical == *text) continue;
        log::info("Normalized {} for '{}': '{}' -> '{}'", what, action.name, *text, canonical);
        text = std::move(canonical);
        ++changed;
    }
    return changed;
}

}  // namespace

Fields<ActionCatalog> json_fields(Tag<ActionCatalog>) {
    return {"ActionCatalog", field("catalog_version", &ActionCatalog::catalog_version).when_missing(1),
            field("actions", &ActionCatalog::actions),
            field("deleted_default_ids", &ActionCatalog::deleted_default_ids)};
}

Result<> validate_action(const ActionDefinition& action) {
    if (!is_valid_action_id(action.id)) return fail(translate("error.invalid_action_id"));
    if (action.name.size() > max_action_name_bytes)
        return fail(translate("error.field_too_long",
                              {{"field", "name"}, {"max", std::to_string(max_action_name_bytes)}}));
    if (action.direct_hotkey && !is_blank(*action.direct_hotkey) &&
        !read_hotkey(*action.direct_hotkey, action.id))
        return fail(unreadable_hotkey_message(*action.direct_hotkey));
    return {};
}

ActionDefinition* find_action(Actions& actions, std::string_view id) {
    return find_by(actions, id, &ActionDefinition::id);
}

const ActionDefinition* find_action(const Actions& actions, std::string_view id) {
    return find_by(actions, id, &ActionDefinition::id);
}

void sort_actions_by_sequence(Actions& actions) {
    std::ranges::stable_sort(actions, {}, &ActionDefinition::sequence);
}

bool other_action_chains_to(std::string_view target, std::string_view own_id, const Actions& actions) {
    return std::ranges::any_of(actions, [&](const ActionDefinition& action) {
        return action.id != own_id && action.chained_action_id == target;
    });
}

int clear_broken_chains(Actions& actions) {
    std::set<std::string, std::less<>> ids;
    for (const auto& action : actions) ids.insert(action.id);

    int cleared = 0;
    for (auto& action : actions) {
        if (!action.chained_action_id || ids.contains(*action.chained_action_id)) continue;
        log::warn("Clearing chained_action_id on '{}': target '{}' not found", action.id,
                  *action.chained_action_id);
        action.chained_action_id.reset();
        ++cleared;
    }

    // The walks follow the links as they were, so every action from which a loop is reached loses its link.
    const auto links = links_by_id(actions);
    for (auto& action : actions) {
        if (!action.chained_action_id) continue;
        std::set<std::string_view> visited{action.id};
        for (std::string_view current = *action.chained_action_id;;) {
            if (!visited.insert(current).second) {
                log::warn("Cycle detected in chain starting at '{}', clearing link", action.id);
                action.chained_action_id.reset();
                ++cleared;
                break;
            }
            const auto next = links.find(current);
            if (next == links.end()) break;
            current = next->second;
        }
    }
    return cleared;
}

Result<> check_new_chain(const ActionDefinition& updated, const Actions& stored) {
    if (!updated.chained_action_id) return {};
    const std::string& target = *updated.chained_action_id;
    if (target == updated.id) return fail(translate("error.chain_cycle"));

    if (const auto* first = find_action(stored, target); first && first->mode == ActionMode::save_to_file)
        return fail(translate("error.chain_cycle"));

    std::set<std::string_view> visited;
    for (std::string_view current = target;;) {
        const auto* action = find_action(stored, current);
        if (!action) break;
        if (current == updated.id) return fail(translate("error.chain_cycle"));
        if (!visited.insert(current).second || !action->chained_action_id) break;
        current = *action->chained_action_id;
    }

    if (other_action_chains_to(target, updated.id, stored)) return fail(translate("error.chain_fan_in"));
    return {};
}

bool regroup_chains(Actions& actions) {
    const auto links = links_by_id(actions);
    if (links.empty()) return false;

    std::vector<bool> taken(actions.size(), false);
    std::set<std::string, std::less<>> placed;
    Actions grouped;
    grouped.reserve(actions.size());
    const auto take = [&](std::size_t index) {
        taken[index] = true;
        placed.insert(actions[index].id);
        grouped.push_back(actions[index]);
    };
    const auto first_waiting = [&](std::string_view id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (!taken[i] && actions[i].id == id) return i;
        return std::nullopt;
    };

    const auto take_chain = [&](std::size_t index) {
        take(index);
        for (std::string current = actions[index].id;;) {
            const auto link = links.find(current);
            if (link == links.end() || placed.contains(link->second)) break;
            const auto next = first_waiting(link->second);
            if (!next) break;
            take(*next);
            current = link->second;
        }
    };
    // Each chain stands where its head stands: an action that another one links to waits for its head.
    // A loop has no head; its actions follow the first of them that is met.
    std::map<std::string, std::string, std::less<>> predecessor;
    for (const auto& [from, to] : links) predecessor.emplace(to, from);
    const auto has_head = [&](const std::string& id) {
        std::set<std::string, std::less<>> seen{id};
        for (auto at = predecessor.find(id); at != predecessor.end(); at = predecessor.find(at->second))
            if (!seen.insert(at->second).second) return false;
        return seen.size() > 1;
    };
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (!taken[i] && !has_head(actions[i].id)) take_chain(i);
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (!taken[i]) take_chain(i);

    for (std::size_t i = 0; i < grouped.size(); ++i) grouped[i].sequence = static_cast<std::int32_t>(i);
    actions = std::move(grouped);
    return true;
}

void reorder_actions(Actions& actions, std::span<const std::string> ids) {
    std::vector<std::optional<ActionDefinition>> waiting(std::make_move_iterator(actions.begin()),
                                                         std::make_move_iterator(actions.end()));
    actions.clear();
    for (const auto& id : ids) {
        const auto found =
            std::ranges::find_if(waiting, [&](const auto& action) { return action && action->id == id; });
        if (found == waiting.end()) continue;
        actions.push_back(**found);
        found->reset();
    }
    for (auto& action : waiting)
        if (action) actions.push_back(*std::move(action));
}

int add_missing_builtins(ActionCatalog& catalog, std::vector<ActionDefinition> builtins) {
    std::set<std::string, std::less<>> present;
    for (const auto& action : catalog.actions) present.insert(action.id);

    int added = 0;
    for (auto& builtin : builtins) {
        if (present.contains(builtin.id) || contains(catalog.deleted_default_ids, builtin.id)) continue;
        log::info("Adding default custom action: {}", builtin.id);
        const auto later = std::ranges::find_if(catalog.actions, [&](const ActionDefinition& action) {
            return action.sequence > builtin.sequence;
        });
        present.insert(builtin.id);
        catalog.actions.insert(later, std::move(builtin));
        ++added;
    }
    return added;
}

int clear_duplicate_bindings(Actions& actions, const BindingForms& forms) {
    return clear_duplicates_of(actions, &ActionDefinition::direct_hotkey, forms.hotkey, "hotkey") +
           clear_duplicates_of(actions, &ActionDefinition::mouse_trigger, forms.mouse_trigger,
                               "mouse trigger");
}

int normalize_bindings(Actions& actions, const BindingForms& forms) {
    return normalize_each(actions, &ActionDefinition::direct_hotkey, forms.hotkey, "hotkey") +
           normalize_each(actions, &ActionDefinition::mouse_trigger, forms.mouse_trigger, "mouse_trigger");
}

int clear_system_trigger_conflicts(Actions& actions, const SystemTriggers& system,
                                   const BindingForms& forms) {
    int cleared = 0;
    for (auto& action : actions) {
        if (action.direct_hotkey && contains(system.hotkeys, forms.hotkey(*action.direct_hotkey))) {
            log::warn("Action '{}' hotkey '{}' conflicts with a system hotkey — clearing", action.name,
                      *action.direct_hotkey);
            action.direct_hotkey.reset();
            ++cleared;
        }
        if (action.mouse_trigger &&
            contains(system.mouse_triggers, forms.mouse_trigger(*action.mouse_trigger))) {
            log::warn("Action '{}' mouse trigger '{}' conflicts with a system trigger — clearing",
                      action.name, *action.mouse_trigger);
            action.mouse_trigger.reset();
            ++cleared;
        }
    }
    return cleared;
}

bool rename_connection_references(Actions& actions, std::string_view from, std::string_view to) {
    bool changed = false;
    for (auto& action : actions)
        for (auto* connection : {&action.llm_connection_id, &action.stt_connection_id,
                                 &action.vision_connection_id, &action.audio_gen_connection_id})
            if (*connection == from) {
                *connection = std::string(to);
                changed = true;
            }
    return changed;
}

bool clear_deleted_connections(Actions& actions, std::span<const std::string> ids) {
    bool changed = false;
    for (auto& action : actions)
        for (auto* connection : {&action.stt_connection_id, &action.llm_connection_id})
            if (*connection && contains(ids, **connection)) {
                connection->reset();
                changed = true;
            }
    return changed;
}

}  // namespace bw
