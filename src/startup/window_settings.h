#pragma once

#include "startup/main_window.h"

#include <atomic>

namespace bw {

struct AppState;

/// Keeps the main window's position in the settings once `state` is registered; until then nothing is
/// saved or restored.
MainWindowHooks main_window_hooks(const std::atomic<AppState*>& state);

}  // namespace bw
