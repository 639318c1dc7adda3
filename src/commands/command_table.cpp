#include "commands/command_table.h"

#include "base/embedded.h"

namespace bw {

Fields<CommandArgument> json_fields(Tag<CommandArgument>) {
    return {"CommandArgument", field("key", &CommandArgument::key).required(),
            field("kind", &CommandArgument::kind).required()};
}

Fields<CommandEntry> json_fields(Tag<CommandEntry>) {
    return {"CommandEntry", field("name", &CommandEntry::name).required(),
            field("runs", &CommandEntry::runs).required(), field("state", &CommandEntry::state).required(),
            field("arguments", &CommandEntry::arguments)};
}

const std::vector<CommandEntry>& command_table() {
    static const auto table =
        from_json_text<std::vector<CommandEntry>>(read_resource("commands/commands.json")).value();
    return table;
}

}  // namespace bw
