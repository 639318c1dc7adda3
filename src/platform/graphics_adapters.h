#pragma once

#include "base/result.h"

#include <string>
#include <vector>

namespace bw {

/// The machine's graphics adapters.
class GraphicsAdapters {
public:
    virtual ~GraphicsAdapters() = default;

    /// Their names, such as "NVIDIA GeForce RTX 3060", in the order the system lists them; empty when it
    /// lists none. An error only when the system could not be asked.
    virtual Result<std::vector<std::string>> names() = 0;
};

}  // namespace bw
