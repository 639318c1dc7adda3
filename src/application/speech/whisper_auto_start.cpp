#include "application/speech/whisper_auto_start.h"

#include "application/speech/local_speech_connection.h"
#include "base/log.h"
#include "base/tasks.h"
#include "config/settings.h"
#include "infrastructure/whisper/whisper_manager.h"
#include "state/app_state.h"

namespace bw {

void auto_start_whisper_server(AppState& state) {
    const bool wanted = state.settings->read_or(false, [](const SettingsSchema& settings) {
        return settings.whisper_auto_start && settings.whisper_installed_model.has_value();
    });
    if (!wanted || !state.whisper_manager) return;
    state.tasks.spawn("whisper-auto-start", [&state, manager = state.whisper_manager] {
        log::info("[setup] Whisper auto-start: launching server...");
        std::optional<std::uint16_t> port;
        {
            const auto locked = manager->lock();
            if (!locked->executable_exists()) {
                log::warn("[setup] Whisper auto-start skipped: server binary not downloaded");
                return;
            }
            if (const auto started = locked->start(); !started) {
                log::warn("[setup] Whisper auto-start failed: {}", started.error());
                return;
            }
            log::info("[setup] Whisper server auto-started");
            port = locked->running_port();
        }
        if (port) point_connection_at(state, *port);
    });
}

}  // namespace bw
