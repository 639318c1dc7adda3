#include "application/user_data/user_data.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"

namespace bw {

void add_user_data_commands(Dispatcher& commands) {
    commands.sync("export_data_bundle", export_data_bundle);
    commands.task("import_data_bundle", import_data_bundle);
    commands.sync("delete_all_user_data", delete_all_user_data);
}

}  // namespace bw
