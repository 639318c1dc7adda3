#pragma once

namespace bw {

class Dispatcher;

/// Reading and editing the user's actions.
void add_action_commands(Dispatcher& commands);

}  // namespace bw
