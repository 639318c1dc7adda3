/*
 * Supplies the built-in actions from embedded resources and moves their texts from one language to
 * another. A table read once holds text keys in place of names and descriptions. New actions are
 * copies of it with the keys translated, and a language change uses the same keys to tell the
 * program's wording from the user's.
 */
#include "infrastructure/catalogs/builtin_actions.h"

#include "base/embedded.h"
#include "locale/translate.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace bw {
namespace {

/// The built-in actions as the table gives them: names and descriptions are the keys of their texts.
const std::vector<ActionDefinition>& builtin_table() {
    // Built on first use and shared afterwards. Callers must not translate it in place, since
    // follow_language needs the keys.
    static const auto table = [] {
        auto actions =
            from_json_text<std::vector<ActionDefinition>>(read_resource("actions/builtin_actions.json"));
        // The table is part of the program, so a failure to read it is a programming error, not a
        // condition to recover from.
        if (!actions) throw std::logic_error("The built-in actions do not read: " + actions.error());
        // An action that sends a prompt, or pastes a fixed text, has it in a file of its own.
        for (auto& action : *actions)
            if (action.prompt_type)
                action.prompt_text = read_resource("actions/prompts/" + action.id + ".txt");
        return *std::move(actions);
    }();
    return table;
}

std::string text_of(const TextTable& texts, const std::string& key) {
    const auto row = texts.find(key);
    return row == texts.end() ? std::string() : row->second;
}

}  // namespace

std::vector<ActionDefinition> builtin_default_actions(const std::optional<Path>& desktop) {
    const WallTime now = std::chrono::system_clock::now();
    auto actions = builtin_table();
    for (auto& action : actions) {
        action.name = translate(action.name);
        action.description = translate(action.description);
        // One time for the whole batch, so all actions carry equal stamps.
        action.created_at = action.updated_at = now;
        if (action.save_file_config && desktop) action.save_file_config->folder_path = to_text(*desktop);
    }
    return actions;
}

int follow_language(std::vector<ActionDefinition>& actions, const TextTable& from, const TextTable& to) {
    const auto& english = builtin_en_strings();
    int changed = 0;
    for (auto& action : actions) {
        const auto builtin = std::ranges::find(builtin_table(), action.id, &ActionDefinition::id);
        if (builtin == builtin_table().end()) continue;
        for (const auto member : {&ActionDefinition::name, &ActionDefinition::description}) {
            const auto& key = (*builtin).*member;
            auto& text = action.*member;
            const auto wanted = text_of(to, key);
            // A key that `to` lacks gives an empty string, and the action then keeps its present
            // text instead of losing it.
            if (wanted.empty() || text == wanted) continue;
            // With `from` German and `to` French, a name that still reads as the German or English
            // text is replaced; one that matches neither is the user's own. Name and description
            // are judged separately, so one action can add 2 to the count.
            if (text != text_of(from, key) && text != text_of(english, key)) continue;
            text = wanted;
            ++changed;
        }
    }
    return changed;
}

}  // namespace bw
