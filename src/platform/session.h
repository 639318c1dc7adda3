#pragma once

#include <optional>
#include <stop_token>
#include <string>

/// The process's place in the user's desktop session.
namespace bw::native {

/// Why no window can be shown here, or nothing when a display is there.
std::optional<std::string> missing_display();

/// From now on an end request (SIGTERM, SIGINT, or the system's equivalent) no longer ends the process
/// at once but wakes `wait_for_end_request`. Call before any thread starts.
void catch_end_requests();

/// Waits for an end request. Answers false when `stop` cut the wait short.
bool wait_for_end_request(const std::stop_token& stop);

}  // namespace bw::native
