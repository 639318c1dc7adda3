#pragma once

#include "base/dates.h"
#include "base/guarded.h"
#include "base/record.h"
#include "infrastructure/catalogs/catalog.h"

#include <cstdint>
#include <memory>
#include <string>

namespace bw {

class Clock;

/// The content of usage.json.
struct DailyApiCalls {
    std::uint32_t daily_api_calls = 0;
    std::string daily_api_calls_date;  ///< the UTC day counted, as "2027-01-15"
};

Fields<DailyApiCalls> json_fields(Tag<DailyApiCalls>);

/// The number of calls made to AI services today, kept in usage.json so that a restart does not reset it.
class UsageRecord {
public:
    /// Starts at 0 when the file is missing or cannot be read.
    UsageRecord(Files& files, const Path& path, std::shared_ptr<Clock> clock);

    /// Refuses with "error.daily_api_limit_reached" once today's count has reached `limit`. Does not count.
    Result<> check_daily_api_limit(std::uint32_t limit);

    /// Counts one call for today and saves. A failed save is only logged: the count holds in memory.
    void record_api_call();

    [[nodiscard]] const DailyApiCalls& counts() const { return file_.content; }

private:
    void start_today();

    Catalog<DailyApiCalls> file_;
    std::shared_ptr<Clock> clock_;
};

struct RefusedApiCall {
    std::string message;
    bool limit_reached = false;  ///< else the record's lock was poisoned
};

/// Checks and counts under one lock, so that calls made at once never pass the limit together.
/// A refused call is not counted.
Result<void, RefusedApiCall> check_and_count_api_call(Guarded<UsageRecord>& record, std::uint32_t limit);

}  // namespace bw
