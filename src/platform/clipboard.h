#pragma once

#include "base/result.h"

#include <string>
#include <string_view>

namespace bw {

/// The system clipboard. Callable from any thread; hold no lock across a call.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    /// The text on the clipboard; empty when it holds none.
    virtual Result<std::string> read_text() = 0;
    virtual Result<> write_text(std::string_view text) = 0;
    /// Leaves the clipboard empty.
    virtual Result<> clear() = 0;
};

}  // namespace bw
