#include "commands/commands.h"

namespace bw {

void add_commands(Dispatcher& commands) {
    add_settings_commands(commands);
}

}  // namespace bw
