#pragma once

#include <functional>
#include <optional>
#include <string>

namespace bw {

struct AppState;
struct SettingsSchema;
class HotkeyService;

/// Builds the clipboard handle, the pending paste, the hotkey service and the clipboard monitor. Every
/// fired trigger goes to `route`, on a task of its own.
void create_input_services(AppState& state, std::function<void(std::optional<std::string> trigger_id)> route);

/// Starts the hotkeys in the configured mode with every binding, then the clipboard monitor.
void start_input_services(AppState& state);
void stop_input_services(AppState& state);

/// Registers the actions' bindings and the prompt-library and chat triggers again, after the actions or
/// the connections changed.
void push_hotkeys_from_state(AppState& state);

/// Registers again each trigger whose settings changed, and restarts the hook when its mode changed.
void on_settings_patched(AppState& state, const SettingsSchema& before, const SettingsSchema& after);

/// Registers the main, chat, repaste and prompt-library triggers from the settings.
void apply_trigger_settings(HotkeyService& hotkeys, const SettingsSchema& settings);

}  // namespace bw
