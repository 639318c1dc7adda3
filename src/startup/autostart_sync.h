#pragma once

namespace bw {

class Autostart;

/// Brings start at login in line with the setting; touches it only when the two differ.
void sync_autostart(Autostart& autostart, bool wanted);

}  // namespace bw
