/*
 * Passes two switches on to the hotkey service, suspending the hotkeys and marking a recording as
 * one that can be cancelled, each under the service's lock.
 */
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "infrastructure/hotkeys/hotkey_service.h"
#include "state/app_state.h"

namespace bw {
namespace {

void set_hotkeys_suspended(AppState& state, bool suspended) {
    state.hotkey_service->lock()->set_suspended(suspended);
}

void set_recording_cancel_active(AppState& state, bool active) {
    state.hotkey_service->lock()->set_recording_cancel_active(active);
}

}  // namespace

void add_hotkey_commands(Dispatcher& commands) {
    commands.task("set_hotkeys_suspended", set_hotkeys_suspended, "suspended");
    commands.task("set_recording_cancel_active", set_recording_cancel_active, "active");
}

}  // namespace bw
