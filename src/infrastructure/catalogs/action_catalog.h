#pragma once

#include "domain/action_catalog.h"
#include "domain/modes.h"
#include "infrastructure/catalogs/catalog.h"
#include "locale/translate.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

/// What the repairs of a loaded or imported catalog changed.
struct ActionRepairs {
    /// How many actions the repaired catalog holds.
    std::size_t actions = 0;
    /// Actions left out because an earlier one has their id.
    std::size_t repeated_ids_dropped = 0;
    int builtins_added = 0;
    int chains_cleared = 0;
    /// Hotkeys and mouse triggers rewritten in canonical form.
    int bindings_normalized = 0;
    /// Hotkeys and mouse triggers that two actions shared or that the program's own triggers use.
    int bindings_cleared = 0;

    [[nodiscard]] bool changed() const {
        return repeated_ids_dropped > 0 || builtins_added > 0 || chains_cleared > 0 ||
               bindings_normalized > 0 || bindings_cleared > 0;
    }
};

/// actions.json, and the operations that change it. Each change saves the whole catalog. Callers hold the
/// action catalog's lock.
class ActionCatalogService : public Catalog<ActionCatalog> {
public:
    using Builtins = std::function<std::vector<ActionDefinition>()>;

    /// Loads actions.json from `data_dir`, seeds the built-in actions into a new or unusable one, and
    /// repairs it as an import is repaired. A repair that cannot be saved holds in memory.
    ActionCatalogService(Files& files, const Path& data_dir, Builtins builtins, BindingForms forms,
                         const SystemTriggers& system);

    std::vector<ActionDefinition>& actions() { return content.actions; }
    [[nodiscard]] const BindingForms& forms() const { return forms_; }
    [[nodiscard]] std::vector<ActionDefinition> builtins() const { return builtins_(); }

    /// For an import: repairs the catalog as a start repairs a loaded one before it replaces the stored one.
    /// One that cannot be saved changes nothing.
    Result<ActionRepairs> replace_actions(ActionCatalog catalog, const SystemTriggers& system);
    /// Replaces the first action of the same id. An id that no action has changes nothing.
    Result<> replace_action(const ActionDefinition& action);
    Result<> regroup_chains();
    void clear_deleted_connections(std::span<const std::string> connection_ids);
    /// A connection that took a new id keeps the actions that use it.
    void rename_connection(std::string_view from, std::string_view to);

    /// Switches on the actions that waited for the first connection of one of `capabilities`, and makes
    /// them visible. Answers the ids of those switched on for speech output.
    std::vector<std::string> auto_enable_actions_for_connection(std::span<const Capability> capabilities);

    /// Built-in actions that still carry the program's texts take those of the language of `to`.
    void follow_language(const TextTable& from, const TextTable& to);

private:
    /// What a start and an import repair alike: keeps the first action of each id, adds the missing
    /// built-in actions, clears broken chains, puts the bindings in canonical form, and clears every
    /// binding that two actions share or that the program's own triggers use.
    ActionRepairs repair(ActionCatalog& catalog, const SystemTriggers& system) const;
    /// For repairs: a failed save is logged, and the repair holds in memory.
    void save_after(std::string_view step);

    Builtins builtins_;
    BindingForms forms_;
};

}  // namespace bw
