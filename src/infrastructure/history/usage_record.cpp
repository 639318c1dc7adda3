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
    : file_(files, path, "UsageRecord"), clock_(std::move(clock)) {
    const auto outcome = file_.load([&](std::string_view text) -> Result<> {
        TRY_ASSIGN(counts_, from_json_text<DailyApiCalls>(text));
        return {};
    });
    if (outcome != LoadOutcome::loaded) counts_ = {};
}

void UsageRecord::start_today() {
    auto today = format_utc(clock_->wall_time(), "%Y-%m-%d");
    if (today == counts_.daily_api_calls_date) return;
    counts_ = {.daily_api_calls = 0, .daily_api_calls_date = std::move(today)};
}

Result<> UsageRecord::check_daily_api_limit(std::uint32_t limit) {
    start_today();
    if (counts_.daily_api_calls < limit) return {};
    return fail(translate("error.daily_api_limit_reached", {{"used", fmt::to_string(counts_.daily_api_calls)},
                                                            {"limit", fmt::to_string(limit)}}));
}

void UsageRecord::record_api_call() {
    start_today();
    ++counts_.daily_api_calls;
    // StoredFile logs the failure; the limit still holds for this run of the program.
    (void)file_.save(to_json_text(counts_, JsonStyle::pretty));
}

Result<> check_and_count_api_call(Guarded<UsageRecord>& record, std::uint32_t limit) {
    try {
        const auto usage = record.lock();
        TRY(usage->check_daily_api_limit(limit));
        usage->record_api_call();
        return {};
    } catch (const LockPoisoned& poisoned) {
        return fail(poisoned.what());
    }
}

}  // namespace bw
