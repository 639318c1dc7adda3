#include "application/shutdown.h"

#include "infrastructure/clipboard/clipboard_monitor.h"
#include "infrastructure/hotkeys/hotkey_service.h"
#include "platform/shell.h"
#include "state/app_state.h"

namespace bw {

void stop_services_and_exit(AppState& state) {
    if (state.hotkey_service) state.hotkey_service->if_sound([](HotkeyService& hotkeys) { hotkeys.stop(); });
    if (state.clipboard_monitor)
        state.clipboard_monitor->if_sound([](ClipboardMonitor& monitor) { monitor.stop(); });
    state.platform.shell->exit(0);
}

}  // namespace bw
