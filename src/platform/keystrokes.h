#pragma once

#include "base/result.h"

namespace bw {

/// Sends key presses to whichever program has the keyboard, by the keyboard layout in use and whatever
/// locks are on. Our own hooks ignore them. Each call waits until the user has let go of every key first,
/// since a key still held would change what the program makes of ours.
class Keystrokes {
public:
    virtual ~Keystrokes() = default;
    /// Ctrl+C, with any held Shift, Alt or Windows key let go first.
    virtual Result<> copy() = 0;
    /// Ctrl+V.
    virtual Result<> paste() = 0;
    virtual Result<> enter() = 0;
};

}  // namespace bw
