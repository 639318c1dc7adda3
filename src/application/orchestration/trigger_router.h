#pragma once

#include "base/result.h"
#include "platform/shell.h"

#include <optional>
#include <string>

namespace bw {

struct AppState;

/// Turns a fired trigger into what it means: a paste of the waiting result, a repaste, a cancel, a
/// dismissed overlay, or the run of the action of that id. Nothing means the main trigger. Called on a
/// thread of its own for each trigger; may block it for a whole run.
void route_hotkey_trigger(AppState& state, std::optional<std::string> trigger_id);

/// Drops the result that waits for a paste trigger, disarms the trigger and hides its overlay. With
/// `restore`, puts back the clipboard that the waiting result asked to restore. Presses no key.
void drop_pending_paste(AppState& state, bool restore);

/// Shows the prompt library at `cursor` (physical pixels) with Escape armed to dismiss it, since it leaves
/// the keyboard with the program under it. A library that cannot show leaves Escape to that program.
Result<> open_prompt_library(AppState& state, Point cursor);

}  // namespace bw
