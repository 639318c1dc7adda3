#pragma once

#include <chrono>

namespace bw {

/// Time as flows see it, so that tests need not wait.
class Clock {
public:
    virtual ~Clock() = default;

    /// For measuring; never jumps.
    virtual std::chrono::steady_clock::time_point now() = 0;

    /// For dates.
    virtual std::chrono::system_clock::time_point wall_time() = 0;

    /// Answers false when the calling task was asked to stop.
    virtual bool sleep(std::chrono::milliseconds duration) = 0;
};

class SystemClock final : public Clock {
public:
    std::chrono::steady_clock::time_point now() override;
    std::chrono::system_clock::time_point wall_time() override;
    bool sleep(std::chrono::milliseconds duration) override;
};

}  // namespace bw
