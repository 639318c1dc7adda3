#pragma once

#include "base/result.h"
#include "domain/provider.h"

#include <memory>
#include <string_view>

namespace bw {

struct AppState;

struct AudioProvider {
    std::unique_ptr<AiProvider> provider;
    ProviderConfig config;
};

/// The client and the settings with which a connection generates audio. Takes the locks it needs, one at a
/// time. Fails with the text of "error.audio_gen.no_provider" when there is no such connection, and with
/// "Provider not found" when its provider is not registered.
Result<AudioProvider> resolve_audio_provider(AppState& state, std::string_view connection_id);

}  // namespace bw
