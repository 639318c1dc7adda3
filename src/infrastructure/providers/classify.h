#pragma once

#include "domain/provider.h"

namespace bw {

/// Gives a failed call whose text mentions status 429 the api_limit_error category and a text that says
/// whether credits ran out or when to try again. Chat and transcription pass their failures through it.
ProviderCallError classify_provider_error(ProviderCallError error);

}  // namespace bw
