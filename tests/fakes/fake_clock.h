#pragma once

#include "base/clock.h"
#include "base/tasks.h"

#include <atomic>
#include <functional>

namespace bw {

/// A clock on which a sleep passes its time at once. It starts on 15 January 2027, 08:00 UTC.
class FakeClock final : public Clock {
public:
    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::time_point(elapsed());
    }

    std::chrono::system_clock::time_point wall_time() override {
        return std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000) + elapsed());
    }

    bool sleep(std::chrono::milliseconds duration) override {
        advance(duration);
        if (on_sleep) on_sleep(duration);
        return !this_task::stop_requested();
    }

    void advance(std::chrono::milliseconds duration) { elapsed_ms_ += duration.count(); }
    [[nodiscard]] std::chrono::milliseconds elapsed() const {
        return std::chrono::milliseconds(elapsed_ms_.load());
    }

    /// Lets a test act while the code under test waits.
    std::function<void(std::chrono::milliseconds)> on_sleep;

private:
    std::atomic<std::chrono::milliseconds::rep> elapsed_ms_ = 0;
};

}  // namespace bw
