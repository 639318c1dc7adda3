#pragma once

#include "base/result.h"

class QWidget;

namespace bw {

/// Turns a fresh top-level window into an overlay: frameless, translucent, above all others, without a
/// taskbar button, parked off every screen. One that is not focusable leaves the keyboard with the program
/// the user works in, also when it is clicked.
void make_overlay(QWidget& window, bool focusable);

/// Changes whether an overlay may take the keyboard, without hiding it; a shown one takes the keyboard at
/// once.
void set_overlay_focusable(QWidget& window, bool focusable);

/// Shows an overlay where it stands and lifts it above the others, without activating it. It stays above
/// them until `leave_top`.
Result<> show_overlay_on_top(QWidget& window);

/// Lets other windows cover an overlay again, leaving it where it is, shown or not.
void leave_top(QWidget& window);

}  // namespace bw
