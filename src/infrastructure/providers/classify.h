#pragma once

#include "domain/provider.h"

namespace bw {

/// Gives a failed call whose text mentions status 429 the api_limit_error category and a text that says
/// whether credits ran out or when to try again. Every call to a service passes its failure through it. The
/// clients read a limit from the service's error body themselves, so what this reads is mostly the text of
/// other makers, such as a custom API's.
ProviderCallError classify_provider_error(ProviderCallError error);

}  // namespace bw
