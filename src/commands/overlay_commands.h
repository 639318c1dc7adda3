#pragma once

#include <functional>

namespace bw {

class Dispatcher;
class Overlays;

/// The pages' calls that show, hide and steer the overlay windows. `cancel_run` asks the running action
/// to stop, for the button that cancels it.
void add_overlay_commands(Dispatcher& commands, Overlays& overlays, std::function<void()> cancel_run);

}  // namespace bw
