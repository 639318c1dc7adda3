#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "infrastructure/history/token_usage.h"
#include "state/app_state.h"

#include <string>

namespace bw {
namespace {

TokenUsageMap get_connection_token_stats(AppState& state) {
    // Copied under the lock, and written out after it is released.
    return TokenUsageMap(state.token_tracker->lock()->by_connection());
}

std::string reset_connection_token_stats(AppState& state, const std::string& connection_id) {
    state.token_tracker->lock()->reset_connection(connection_id);
    return "ok";
}

}  // namespace

void add_history_commands(Dispatcher& commands) {
    commands.sync("get_connection_token_stats", get_connection_token_stats);
    commands.sync("reset_connection_token_stats", reset_connection_token_stats, "connectionId");
}

}  // namespace bw
