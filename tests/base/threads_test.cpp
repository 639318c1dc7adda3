#include "base/guarded.h"
#include "base/tasks.h"
#include "support/captured_log.h"
#include "support/checks.h"

#include <atomic>
#include <vector>

namespace bw {
namespace {

TEST(Guarded, AHalfChangedValueIsNeverHandedOutAgain) {
    Guarded<int> count("Count", 1);
    const auto same = [](int value) { return value; };
    EXPECT_EQ(count.read_or(-1, same), 1);

    const auto fail_inside = [&] {
        const auto guard = count.lock();
        throw std::out_of_range("half way");
    };
    EXPECT_THROW(fail_inside(), std::out_of_range);

    EXPECT_THAT([&] { return count.copy(); },
                testing::ThrowsMessage<LockPoisoned>(
                    "Count lock poisoned: poisoned lock: another task failed inside"));
    EXPECT_EQ(count.read_or(-1, same), -1);
}

TEST(Tasks, StopWakesSleepersAndDropsTimersAndLateWork) {
    std::atomic<int> ran = 0;
    Tasks tasks;
    tasks.spawn("sleeper", [] { this_task::sleep(1h); });
    tasks.after(1h, "timer", [&] { ++ran; });
    EXPECT_TRUE(tasks.stop(30s));
    tasks.spawn("late", [&] { ++ran; });
    EXPECT_TRUE(tasks.stop(30s));
    EXPECT_EQ(ran, 0);
}

TEST(SerialQueue, KeepsTheOrderAndSurvivesAFailingJob) {
    CapturedLog log;
    Guarded<std::vector<int>> order("Order");
    Tasks tasks;
    SerialQueue queue(tasks, "queue");
    queue.post([&] { order.lock()->push_back(1); });
    queue.post([] { throw std::runtime_error("broken"); });
    queue.post([&] { order.lock()->push_back(2); });
    EXPECT_TRUE(eventually([&] { return order.copy() == std::vector{1, 2}; }));
    EXPECT_EQ(log.text(), "[queue] failed: broken\n");
}

}  // namespace
}  // namespace bw
