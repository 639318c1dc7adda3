#include "commands/commands.h"

namespace bw {

void add_commands(Dispatcher& commands) {
    add_general_commands(commands);
    add_locale_commands(commands);
    add_settings_commands(commands);
}

}  // namespace bw
