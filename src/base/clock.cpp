/*
 * Serves real time from the standard clocks and hands waiting to `this_task`, whose answer goes
 * back unchanged.
 */
#include "base/clock.h"

#include "base/tasks.h"

namespace bw {

std::chrono::steady_clock::time_point SystemClock::now() {
    return std::chrono::steady_clock::now();
}

std::chrono::system_clock::time_point SystemClock::wall_time() {
    return std::chrono::system_clock::now();
}

bool SystemClock::sleep(std::chrono::milliseconds duration) {
    return this_task::sleep(duration);
}

}  // namespace bw
