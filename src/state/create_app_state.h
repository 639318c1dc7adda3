#pragma once

#include "state/app_state.h"

#include <memory>
#include <string_view>

namespace bw {

struct SystemTriggers;

/// Loads and repairs everything in the data folder, and builds the services without starting them.
/// A file that cannot be used is set aside and replaced by defaults, so the program always starts.
std::unique_ptr<AppState> create_app_state(Platform platform, Tasks& tasks);

/// The program's own bindings, which no action may take.
SystemTriggers system_triggers(const SettingsSchema& settings);

/// Which catalogs start-up found unusable and whether a copy of each was kept, and which main hotkey it
/// could not read; empty when none.
std::string startup_warning_message(const AppState& state);

/// Gives the built-in actions that keep the program's names and descriptions those of `to_language`,
/// from `from_language` or English. Reads the texts of the data folder's "locales" folder.
void builtin_actions_follow_language(AppState& state, std::string_view from_language,
                                     std::string_view to_language);

}  // namespace bw
