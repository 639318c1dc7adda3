#include "application/events.h"
#include "base/log.h"
#include "base/text.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "config/settings.h"
#include "infrastructure/chat/chat_history.h"
#include "infrastructure/history/history_store.h"
#include "locale/translate.h"
#include "platform/autostart.h"
#include "platform/platform.h"
#include "state/app_state.h"
#include "state/create_app_state.h"
#include "state/input_services.h"

#include <nlohmann/json.hpp>

#include <map>
#include <vector>

namespace bw {
namespace {

using Patch = std::map<std::string, Json>;

Result<> save(AppState& state, const SettingsSchema& settings) {
    return save_settings(settings, *state.platform.files, settings_path(state.data_dir));
}

SettingsSchema get_settings(AppState& state) {
    return state.settings->copy();
}

SettingsSchema get_settings_defaults(const Platform& platform) {
    return default_settings(*platform.folders);
}

bool check_config_status(AppState& state) {
    return state.settings->lock()->read_only;
}

Result<> accept_config_incompatibility(AppState& state) {
    const auto settings = state.settings->lock();
    settings->read_only = false;
    return save(state, *settings);
}

Json to_object(const Patch& patch) {
    Json object = Json::object();
    for (const auto& [key, value] : patch) object[key] = value;
    return object;
}

std::string quoted_keys(const Patch& patch) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : patch) keys.push_back(fmt::format("\"{}\"", key));
    return fmt::format("[{}]", join(keys, ", "));
}

Result<SettingsSchema> patch_settings(AppState& state, const Patch& patch) {
    SettingsSchema patched;
    SettingsSchema before;
    bool history_was_enabled = false;
    {
        const auto settings = state.settings->lock();
        if (settings->read_only) return fail(translate_key(LocaleKey::error_config_read_only));
        log::debug("[settings] patch_settings sections: {}", quoted_keys(patch));
        history_was_enabled = settings->history.enabled;
        before = *settings;
        TRY(apply_settings_patch(*settings, to_object(patch)));
        TRY(save(state, *settings));
        patched = *settings;
        // Settings first, then the chat history: the one place where the two locks meet.
        if (state.chat_history)
            state.chat_history->if_sound(
                [&](ChatHistoryService& chat) { chat.set_persist(settings->chat_persist_history); });
    }
    // What was recorded before the history was switched off is not shown again.
    if (!history_was_enabled && patched.history.enabled && state.history &&
        state.history->if_sound([](HistoryStore& history) { history.clear(); }))
        log::info("[cmd] history re-enabled (off→on) — cleared old entries");
    on_settings_patched(state, before, patched);
    if (before.app.language != patched.app.language)
        builtin_actions_follow_language(state, before.app.language, patched.app.language);
    emit_refresh(state);
    return patched;
}

Result<> set_autostart(AppState& state, bool enabled) {
    Autostart& autostart = *state.platform.autostart;
    if (const auto changed = enabled ? autostart.enable() : autostart.disable(); !changed)
        return fail("{}: {}", translate(enabled ? "error.autostart_enable" : "error.autostart_disable"),
                    changed.error());
    {
        const auto settings = state.settings->lock();
        settings->app.autostart = enabled;
        TRY(save(state, *settings));
    }
    emit_refresh(state);
    log::info("[cmd] set_autostart enabled={}", enabled);
    return {};
}

}  // namespace

void add_settings_commands(Dispatcher& commands) {
    commands.sync("get_settings", get_settings);
    commands.sync("get_settings_defaults", get_settings_defaults);
    commands.sync("check_config_status", check_config_status);
    commands.sync("accept_config_incompatibility", accept_config_incompatibility);
    commands.sync("patch_settings", patch_settings, "patch");
    commands.sync("set_autostart", set_autostart, "enabled");
}

}  // namespace bw
