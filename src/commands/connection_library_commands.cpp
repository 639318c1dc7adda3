#include "application/events.h"
#include "base/log.h"
#include "commands/connection_steps.h"
#include "commands/dispatcher.h"
#include "config/settings.h"
#include "domain/prompt_library.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/catalogs/user_prompts.h"
#include "infrastructure/connections/connection_catalog.h"
#include "locale/translate.h"
#include "platform/dialogs.h"
#include "state/app_state.h"
#include "state/create_app_state.h"
#include "state/input_services.h"

#include <nlohmann/json.hpp>

#include <map>

namespace bw {
namespace {

std::string metadata_of(const Json& details) {
    return dump_json(with_sorted_keys(details));
}

void add_action_prompts(AppState& state, std::vector<PromptLibraryEntry>& entries) {
    const auto service = state.action_catalog->lock();
    for (const auto& action : service->actions())
        if (action.prompt_text && !action.prompt_text->empty())
            entries.push_back(
                {.id = action.id,
                 .category = PromptCategory::action,
                 .label = action.name,
                 .prompt_text = *action.prompt_text,
                 .is_default = action.kind == ActionKind::custom,
                 .metadata = metadata_of({{"template_type", action.prompt_type.value_or("prompt")}})});
}

void add_user_prompts(AppState& state, std::vector<PromptLibraryEntry>& entries) {
    const auto service = state.user_prompt_catalog->lock();
    for (const auto& prompt : service->content.prompts)
        entries.push_back({.id = prompt.id,
                           .category = PromptCategory::user,
                           .label = prompt.label,
                           .prompt_text = prompt.prompt_text,
                           .is_default = prompt.is_default});
}

void add_connection_prompts(AppState& state, std::vector<PromptLibraryEntry>& entries) {
    using Prompt = std::optional<std::string> ConnectionDefinition::*;
    const std::array<std::tuple<std::string_view, Prompt, std::string>, 3> fields{{
        {"system_prompt", &ConnectionDefinition::system_prompt, translate("label.pl_system_prompt")},
        {"system_prompt_transcribe", &ConnectionDefinition::system_prompt_transcribe,
         translate("label.pl_stt_prompt")},
        {"transcription_hint", &ConnectionDefinition::transcription_hint,
         translate("label.pl_transcription_hint")},
    }};
    const auto catalog = state.connection_catalog->lock();
    for (const auto& connection : catalog->connections())
        for (const auto& [name, member, label] : fields)
            if (const auto& text = connection.*member; text && !text->empty())
                entries.push_back({.id = fmt::format("{}_{}", connection.connection_id, name),
                                   .category = PromptCategory::connection,
                                   .label = fmt::format("{} — {}", connection.display_name, label),
                                   .prompt_text = *text,
                                   .is_default = true,
                                   .metadata = metadata_of({{"connection_id", connection.connection_id},
                                                            {"prompt_field", name}})});
}

/// Built afresh from the catalogs, one lock at a time.
std::vector<PromptLibraryEntry> get_prompt_library(AppState& state) {
    std::vector<PromptLibraryEntry> entries;
    add_action_prompts(state, entries);
    add_user_prompts(state, entries);
    add_connection_prompts(state, entries);
    return entries;
}

/// Only the user's own prompts can be edited here; the others belong to their action or connection.
Result<std::vector<PromptLibraryEntry>> update_prompt_library(
    AppState& state, const std::vector<PromptLibraryEntry>& entries) {
    std::vector<UserPromptDefinition> prompts;
    for (const auto& entry : entries)
        if (entry.category == PromptCategory::user)
            prompts.push_back({.id = entry.id,
                               .label = entry.label,
                               .prompt_text = entry.prompt_text,
                               .is_default = entry.is_default});
    TRY(state.user_prompt_catalog->lock()->replace_user_prompts(std::move(prompts)));
    return get_prompt_library(state);
}

/// The chosen path, or "" when the user cancels. A plain write: the file is the user's, not ours.
Result<std::string> save_text_to_file(const Platform& platform, const std::string& content,
                                      const std::string& default_name) {
    const auto failed = [](std::string_view why) {
        return fail("{}: {}", translate("error.file.write_failed"), why);
    };
    if (!platform.dialogs) return failed("this system offers no file dialog");
    const auto chosen = platform.dialogs->choose_save_file(default_name, "JSON", "json");
    if (!chosen) return failed(chosen.error());
    if (!*chosen) return std::string();
    if (const auto written = write_file(**chosen, content); !written) return failed(written.error());
    return to_text(**chosen);
}

/// Every built-in action returns as shipped: deleted ones at the end, changed ones in their place. Answers
/// how many, or why they could not be saved; either way they stand restored in memory.
Result<std::size_t> restore_builtin_actions(AppState& state) {
    const auto service = state.action_catalog->lock();
    auto& catalog = service->content;
    catalog.deleted_default_ids.clear();
    std::map<std::string, std::size_t, std::less<>> last_position;
    for (std::size_t i = 0; i < catalog.actions.size(); ++i) last_position[catalog.actions[i].id] = i;

    std::size_t count = 0;
    for (auto& builtin : service->builtins()) {
        if (const auto found = last_position.find(builtin.id); found != last_position.end())
            catalog.actions[found->second] = std::move(builtin);
        else
            catalog.actions.push_back(std::move(builtin));
        ++count;
    }
    const auto saved = count > 0 ? service->save() : Result<>{};
    // As if each connection were created anew.
    const auto connections = state.connection_catalog->lock()->connections();
    for (const auto& connection : connections)
        service->auto_enable_actions_for_connection(connection.capabilities);
    if (!saved) {
        log::warn("Failed to persist catalog: {}", saved.error());
        return fail(translate("error.catalog_save_failed", {{"error", saved.error()}}));
    }
    return count;
}

Result<std::string> restore_default_actions(AppState& state) {
    const auto restored = restore_builtin_actions(state);
    // They come back with the program's English texts.
    builtin_actions_follow_language(state, "en", state.settings->lock()->app.language);
    // The built-in actions bring their own hotkeys back.
    push_hotkeys_from_state(state);
    emit_refresh(state);
    if (!restored) return fail(restored.error());
    return translate("status.restored_actions", {{"count", std::to_string(*restored)}});
}

}  // namespace

void add_connection_library_commands(Dispatcher& commands) {
    commands.sync("restore_default_actions", restore_default_actions);
    commands.sync("get_prompt_library", get_prompt_library);
    commands.sync("update_prompt_library", update_prompt_library, "entries");
    commands.task("save_text_to_file", save_text_to_file, "content", "defaultName");
}

}  // namespace bw
