#include "commands/commands.h"

namespace bw {

void add_commands([[maybe_unused]] Dispatcher& commands) {}

}  // namespace bw
