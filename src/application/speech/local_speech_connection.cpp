#include "application/speech/local_speech_connection.h"

#include "application/events.h"
#include "domain/connection.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/whisper/whisper_manager.h"
#include "state/app_state.h"

#include <fmt/format.h>

namespace bw {

std::string local_endpoint(std::uint16_t port) {
    return fmt::format("http://{}:{}{}", "127.0.0.1", port, "/inference");
}

bool is_local_whisper_connection(const ConnectionDefinition& connection) {
    if (connection.display_name == local_connection_name) return true;
    if (connection.provider_id != "localai" || connection.model_id != "whisper-1") return false;
    const WhisperOptions options;
    for (auto port = options.first_port; port <= options.last_port; ++port)
        if (connection.endpoint_url == local_endpoint(port)) return true;
    return false;
}

void point_connection_at(AppState& state, std::uint16_t port) {
    const auto catalog = state.connection_catalog->lock();
    for (auto& connection : catalog->connections())
        if (is_local_whisper_connection(connection) && connection.endpoint_url != local_endpoint(port)) {
            connection.endpoint_url = local_endpoint(port);
            if (const auto saved = catalog->save(); !saved) warn_catalog_save_failed(state, saved.error());
            return;
        }
}

}  // namespace bw
