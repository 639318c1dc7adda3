#include "startup/autostart_sync.h"

#include "base/log.h"
#include "platform/autostart.h"

namespace bw {

void sync_autostart(Autostart& autostart, bool wanted) {
    const bool enabled = autostart.is_enabled().value_or(false);
    if (wanted && !enabled) {
        if (const auto done = autostart.enable())
            log::info("[setup] Autostart enabled (first launch sync)");
        else
            log::warn("[setup] Failed to enable autostart: {}", done.error());
    } else if (!wanted && enabled) {
        if (const auto done = autostart.disable())
            log::info("[setup] Autostart disabled (settings sync)");
        else
            log::warn("[setup] Failed to disable autostart: {}", done.error());
    }
}

}  // namespace bw
