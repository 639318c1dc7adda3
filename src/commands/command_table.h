#pragma once

#include "base/record.h"

#include <string>
#include <vector>

namespace bw {

/// Where a command's body runs: on the command thread in order of arrival, or on a thread of its own.
enum class Runs { in_order, as_task };
constexpr auto enum_names(Tag<Runs>) {
    return std::array{"in_order", "as_task"};
}

/// What a body is handed besides its arguments.
enum class CommandState { none, app, window_mode, close_on_x };
constexpr auto enum_names(Tag<CommandState>) {
    return std::array{"none", "app", "window_mode", "close_on_x"};
}

struct CommandArgument {
    std::string key;
    /// Such as "string", "integer or null" or "array of objects".
    std::string kind;
};

/// One command that the pages may call.
struct CommandEntry {
    std::string name;
    Runs runs = Runs::in_order;
    CommandState state = CommandState::none;
    std::vector<CommandArgument> arguments;
};

Fields<CommandArgument> json_fields(Tag<CommandArgument>);
Fields<CommandEntry> json_fields(Tag<CommandEntry>);

/// Every command of the program, whether this build serves it yet or not.
const std::vector<CommandEntry>& command_table();

}  // namespace bw
