/*
 * Sums the tokens reported for each connection id in a map and saves it after each change. The
 * methods alter the map in memory first and then call save, which logs a failure instead of
 * returning it, so callers can't tell from the result whether the file was written. An unknown id
 * gets a new record only when usage is recorded; reset, remove and rename leave the map and file
 * alone.
 */
#include "infrastructure/history/token_usage.h"

#include "base/clock.h"
#include "base/log.h"
#include "domain/provider.h"
#include "infrastructure/history/history_store.h"

#include <utility>

namespace bw {

Fields<ConnectionTokenStats> json_fields(Tag<ConnectionTokenStats>) {
    using S = ConnectionTokenStats;
    // The counters are required, while the two times may be absent: a connection that was never
    // reset has no last_reset.
    return {"ConnectionTokenStats",
            field("total_prompt_tokens", &S::total_prompt_tokens).required(),
            field("total_completion_tokens", &S::total_completion_tokens).required(),
            field("total_tokens", &S::total_tokens).required(),
            field("action_count", &S::action_count).required(),
            field("last_used", &S::last_used).omit_empty(),
            field("last_reset", &S::last_reset).omit_empty()};
}

Fields<TokenUsageStore> json_fields(Tag<TokenUsageStore>) {
    return {"TokenUsageStore", field("catalog_version", &TokenUsageStore::catalog_version),
            field("by_connection", &TokenUsageStore::by_connection).required()};
}

TokenUsageTracker::TokenUsageTracker(Files& files, const Path& path, std::shared_ptr<Clock> clock)
    : store_(files, path, "TokenUsage"), clock_(std::move(clock)) {
    log::info("[create_app_state] Token usage tracker initialized");
}

void TokenUsageTracker::record_token_usage(std::string_view connection_id, const TokenUsage& usage) {
    // A first reply creates a record with all counters at zero; for a known id the existing record
    // is returned untouched.
    auto [entry, inserted] = store_.content.by_connection.try_emplace(std::string(connection_id));
    auto& stats = entry->second;
    stats.total_prompt_tokens += usage.prompt_tokens;
    stats.total_completion_tokens += usage.completion_tokens;
    // Adds the reported total instead of deriving it, so it can differ from prompt plus completion
    // tokens.
    stats.total_tokens += usage.total_tokens;
    ++stats.action_count;
    stats.last_used = now_epoch_seconds(*clock_);
    save();
}

bool TokenUsageTracker::reset_connection(std::string_view connection_id) {
    const auto found = store_.content.by_connection.find(connection_id);
    if (found == store_.content.by_connection.end()) return false;
    auto& stats = found->second;
    // Members not named here return to zero. The new value is built completely before it is
    // assigned, so last_used can still be read from the old record.
    stats = {.last_used = stats.last_used, .last_reset = now_epoch_seconds(*clock_)};
    save();
    return true;
}

void TokenUsageTracker::remove_connection(std::string_view connection_id) {
    const auto found = store_.content.by_connection.find(connection_id);
    if (found == store_.content.by_connection.end()) return;
    store_.content.by_connection.erase(found);
    save();
}

void TokenUsageTracker::rename_connection(std::string_view from, const std::string& to) {
    auto& by_connection = store_.content.by_connection;
    const auto found = by_connection.find(from);
    if (found == by_connection.end()) return;
    // Copied because erase destroys the record. Erasing before inserting also keeps the totals
    // when both ids are equal; the reverse order would delete them.
    auto stats = found->second;
    by_connection.erase(found);
    by_connection.insert_or_assign(to, stats);
    save();
}

void TokenUsageTracker::save() {
    // The totals stay in memory, and the next save that works writes them all.
    if (const auto saved = store_.save(); !saved) log::warn("TokenUsage: failed to save: {}", saved.error());
}

}  // namespace bw
