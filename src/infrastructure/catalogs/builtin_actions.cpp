#include "infrastructure/catalogs/builtin_actions.h"

#include "base/embedded.h"
#include "locale/translate.h"

#include <chrono>
#include <stdexcept>

namespace bw {

std::vector<ActionDefinition> builtin_default_actions(const std::optional<Path>& desktop) {
    static const auto table = [] {
        auto actions =
            from_json_text<std::vector<ActionDefinition>>(read_resource("actions/builtin_actions.json"));
        if (!actions) throw std::logic_error("The built-in actions do not read: " + actions.error());
        // An action that sends a prompt, or pastes a fixed text, has it in a file of its own.
        for (auto& action : *actions)
            if (action.prompt_type)
                action.prompt_text = read_resource("actions/prompts/" + action.id + ".txt");
        return *std::move(actions);
    }();

    const WallTime now = std::chrono::system_clock::now();
    auto actions = table;
    for (auto& action : actions) {
        // The table holds the keys of the texts.
        action.name = translate(action.name);
        action.description = translate(action.description);
        action.created_at = action.updated_at = now;
        if (action.save_file_config && desktop) action.save_file_config->folder_path = to_text(*desktop);
    }
    return actions;
}

}  // namespace bw
