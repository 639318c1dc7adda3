#pragma once

namespace bw {

struct AppState;

/// Stops the hotkeys and the clipboard watch for good and asks the shell to end the program. A poisoned
/// lock only skips its stop.
void stop_services_and_exit(AppState& state);

}  // namespace bw
