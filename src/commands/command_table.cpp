#include "commands/command_table.h"

#include "base/embedded.h"

namespace bw {

Fields<CommandArgument> json_fields(Tag<CommandArgument>) {
    return {"CommandArgument", field("key", &CommandArgument::key).required(),
            field("kind", &CommandArgument::kind).required()};
}

Fields<CommandSpec> json_fields(Tag<CommandSpec>) {
    return {"CommandSpec", field("name", &CommandSpec::name).required(),
            field("runs", &CommandSpec::runs).required(), field("state", &CommandSpec::state).required(),
            field("arguments", &CommandSpec::arguments)};
}

const std::vector<CommandSpec>& command_table() {
    static const auto table =
        from_json_text<std::vector<CommandSpec>>(read_resource("commands/commands.json")).value();
    return table;
}

}  // namespace bw
