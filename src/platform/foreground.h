#pragma once

#include "base/result.h"
#include "platform/shell.h"

#include <cstdint>
#include <optional>

namespace bw {

/// Another program's window, as the system names it.
using WindowHandle = std::uint64_t;

/// The window that has the keyboard, so that it can have it back after one of ours showed.
class Foreground {
public:
    virtual ~Foreground() = default;
    /// Nothing when no window has the keyboard.
    virtual std::optional<WindowHandle> current() = 0;
    virtual Result<> activate(WindowHandle window) = 0;
    /// Where the window stands on the desktop, in physical pixels.
    virtual Result<Rect> frame(WindowHandle window) = 0;
};

}  // namespace bw
