#include "application/updater/updater.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"

namespace bw {
namespace {

std::optional<UpdateCheckResult> check_now(AppState& state) {
    return bw::check_for_update(state, default_update_source(state));
}

Result<> install_from(AppState& state, std::string download_url, bool allow_unsigned) {
    return bw::install_update(state, default_update_source(state), download_url, allow_unsigned);
}

}  // namespace

void add_update_commands(Dispatcher& commands) {
    commands.task("check_for_update", check_now);
    commands.task("install_update", install_from, "downloadUrl", "allowUnsigned");
}

}  // namespace bw
