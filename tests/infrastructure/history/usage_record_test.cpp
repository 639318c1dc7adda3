/*
 * These tests run a usage record over a real file in a temporary folder, with a fake clock that
 * decides which UTC day it is. They check the count through the record's answers and through the
 * JSON it leaves on disk. A limit check and its count must happen under one lock, so the
 * concurrent test goes through check_and_count_api_call on a guarded record.
 */
#include "infrastructure/history/usage_record.h"

#include "fakes/fake_clock.h"
#include "platform/native.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace bw {
namespace {

class UsageRecordTest : public testing::Test {
protected:
    // A second call gives a new record over the same file and clock, which is how a restart is
    // played.
    UsageRecord open() { return {*files, folder / "usage.json", clock}; }
    [[nodiscard]] Json saved() const { return Json::parse(folder.read("usage.json")); }

    TempDir folder;
    std::shared_ptr<Files> files = native::make_files();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
};

TEST_F(UsageRecordTest, CallsMadeAtOnceNeverPassTheLimit) {
    Guarded<UsageRecord> record("Usage record", open());
    std::atomic<int> admitted = 0;
    std::vector<std::jthread> callers;
    for (int caller = 0; caller < 16; ++caller)
        callers.emplace_back([&] {
            // 16 callers with 5 calls each make 80 attempts for 25 places, so 55 must be refused.
            for (int call = 0; call < 5; ++call)
                if (check_and_count_api_call(record, 25)) ++admitted;
        });
    // Destroying a jthread joins it, so the counts below are final.
    callers.clear();

    EXPECT_EQ(admitted, 25);
    EXPECT_EQ(saved()["daily_api_calls"], 25);
    EXPECT_EQ(saved()["daily_api_calls_date"], "2027-01-15");
    const auto refused = check_and_count_api_call(record, 25);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Daily API limit reached (25/25). Increase in Settings > Safety.");
    EXPECT_TRUE(refused.error().limit_reached);
}

TEST_F(UsageRecordTest, TheCountSurvivesARestartAndStartsAgainOnANewUtcDay) {
    {
        auto record = open();
        record.record_api_call();
        record.record_api_call();
    }
    auto record = open();
    // With two calls counted, 3 leaves room and 2 is already reached. A limit of 0 refuses as
    // well; it does not mean unlimited.
    EXPECT_OK(record.check_daily_api_limit(3));
    EXPECT_FALSE(record.check_daily_api_limit(2));
    EXPECT_FALSE(record.check_daily_api_limit(0));

    clock->advance(std::chrono::hours(16));  // past midnight UTC
    EXPECT_OK(record.check_daily_api_limit(1));
    EXPECT_EQ(record.counts().daily_api_calls, 0);
    record.record_api_call();
    EXPECT_EQ(saved()["daily_api_calls"], 1);
    EXPECT_EQ(saved()["daily_api_calls_date"], "2027-01-16");
}

TEST_F(UsageRecordTest, AnUnreadableFileCountsAsNoCallsAndIsKeptAside) {
    // This is valid JSON, but a negative count makes the file unusable all the same.
    folder.write("usage.json", R"({"daily_api_calls": -4})");
    auto record = open();
    EXPECT_EQ(record.counts().daily_api_calls, 0);
    record.record_api_call();
    EXPECT_EQ(folder.read("usage.json.bak"), R"({"daily_api_calls": -4})");
    EXPECT_EQ(saved()["daily_api_calls"], 1);
}

TEST_F(UsageRecordTest, APoisonedLockRefusesTheCall) {
    Guarded<UsageRecord> record("Usage record", open());
    // The exception unwinds while the guard is held, and that poisons the lock.
    EXPECT_ANY_THROW({
        const auto usage = record.lock();
        throw std::runtime_error("broken");
    });
    const auto refused = check_and_count_api_call(record, 10);
    ASSERT_FALSE(refused);
    EXPECT_THAT(refused.error().message, testing::StartsWith("Usage record lock poisoned"));
    EXPECT_FALSE(refused.error().limit_reached);
}

}  // namespace
}  // namespace bw
