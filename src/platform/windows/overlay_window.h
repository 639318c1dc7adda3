#pragma once

#include "base/result.h"

#include <cstdint>

/// What the system must be told of an overlay window beyond what the toolkit asks of it. A window is given
/// by its native handle.
namespace bw::native {

/// Keeps the window from ever becoming the active one: it shows and takes clicks while the keyboard
/// stays with the program that the user works in.
void refuse_activation(std::uintptr_t window);

/// Undoes `refuse_activation`, for an overlay that the user types into.
void allow_activation(std::uintptr_t window);

/// Shows the window where it stands, above every window that is not topmost too, without activating it.
Result<> show_topmost_inactive(std::uintptr_t window);

}  // namespace bw::native
