/*
 * Gives the pages the recorded history and the token counts per connection, and resets those
 * counts. Each store sits behind its own lock, which is held just long enough to copy or change
 * the data.
 */
#include "base/log.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "config/settings.h"
#include "infrastructure/history/history_store.h"
#include "infrastructure/history/token_usage.h"
#include "state/app_state.h"

#include <string>
#include <vector>

namespace bw {
namespace {

std::vector<HistoryEntry> get_history(AppState& state) {
    log::info("[cmd] get_history called");
    // The copy lets the settings lock go before the history lock is taken, so the two are never
    // held together here.
    const auto options = [&] {
        const auto settings = state.settings->lock();
        return settings->history;
    }();
    if (!options.enabled) return {};
    // With a limit of 50 and 20 clipboard entries among them, hiding those leaves 30; the list is
    // not filled up with older entries.
    auto entries = state.history->lock()->recent(options.max_entries);
    // Filtered after the limit, as the list was cut when it was recorded.
    if (!options.clipboard_history_enabled)
        std::erase_if(entries, [](const HistoryEntry& entry) {
            return entry.entry_type == HistoryEntryType::clipboard;
        });
    return entries;
}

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
    commands.sync("get_history", get_history);
    commands.sync("get_connection_token_stats", get_connection_token_stats);
    commands.sync("reset_connection_token_stats", reset_connection_token_stats, "connectionId");
}

}  // namespace bw
