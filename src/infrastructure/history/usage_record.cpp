/*
 * Keeps the day's API call count against a limit. Checking and counting both start by rolling the
 * stored day over, so the first use on a new UTC day begins again at 0, and
 * check_and_count_api_call does the two under one lock.
 */
#include "infrastructure/history/usage_record.h"

#include "base/clock.h"
#include "locale/translate.h"

#include <fmt/format.h>

#include <utility>

namespace bw {

Fields<DailyApiCalls> json_fields(Tag<DailyApiCalls>) {
    return {"UsageRecord", field("daily_api_calls", &DailyApiCalls::daily_api_calls),
            field("daily_api_calls_date", &DailyApiCalls::daily_api_calls_date)};
}

UsageRecord::UsageRecord(Files& files, const Path& path, std::shared_ptr<Clock> clock)
    : file_(files, path, "UsageRecord"), clock_(std::move(clock)) {}

void UsageRecord::start_today() {
    auto today = format_utc(clock_->wall_time(), "%Y-%m-%d");
    // Only equality counts, so a clock set back to an earlier day restarts the count too.
    if (today == file_.content.daily_api_calls_date) return;
    // This reset stays in memory until record_api_call saves.
    file_.content = {.daily_api_calls = 0, .daily_api_calls_date = std::move(today)};
}

Result<> UsageRecord::check_daily_api_limit(std::uint32_t limit) {
    start_today();
    const auto used = file_.content.daily_api_calls;
    // With a limit of 3, a count of 2 passes and 3 is refused; a limit of 0 refuses every call.
    if (used < limit) return {};
    return fail(translate("error.daily_api_limit_reached",
                          {{"used", fmt::to_string(used)}, {"limit", fmt::to_string(limit)}}));
}

void UsageRecord::record_api_call() {
    start_today();
    ++file_.content.daily_api_calls;
    // The save logs its failure; the limit still holds for this run of the program.
    (void)file_.save();
}

Result<void, RefusedApiCall> check_and_count_api_call(Guarded<UsageRecord>& record, std::uint32_t limit) {
    try {
        const auto usage = record.lock();
        if (auto allowed = usage->check_daily_api_limit(limit); !allowed)
            return std::unexpected(RefusedApiCall{std::move(allowed).error(), true});
        usage->record_api_call();
        return {};
    } catch (const LockPoisoned& poisoned) {
        return std::unexpected(RefusedApiCall{poisoned.what(), false});
    }
}

}  // namespace bw
