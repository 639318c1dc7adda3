#pragma once

namespace bw {

class Dispatcher;
class Overlays;

/// The pages' calls that show, hide and steer the overlay windows.
void add_overlay_commands(Dispatcher& commands, Overlays& overlays);
/// Those of the chat overlay.
void add_chat_overlay_commands(Dispatcher& commands, Overlays& overlays);

}  // namespace bw
