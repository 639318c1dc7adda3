#pragma once

namespace bw {

struct AppState;

/// Starts the local speech server in the background when the settings ask for it and a model is
/// installed. Emits nothing: a failure is only logged.
void auto_start_whisper_server(AppState& state);

}  // namespace bw
