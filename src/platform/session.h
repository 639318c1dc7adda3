#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

/// The process's place in the user's desktop session, and what it sets up for itself before it starts.
namespace bw::native {

/// Why no window can be shown here, or nothing when a display is there.
std::optional<std::string> missing_display();

/// From now on an end request (SIGTERM, SIGINT, or the system's equivalent) no longer ends the process
/// at once but wakes `wait_for_end_request`. Call before any thread starts.
void catch_end_requests();

/// Makes the allocator give every large freed block back to the system at once. Left to itself, glibc
/// serves ever larger blocks from its heaps once one has been freed, and keeps what they leave behind,
/// so that the process's memory swells and shrinks by tens of MB with the web engine's work. Call
/// before any thread starts.
void return_large_blocks_promptly();

/// Waits for an end request. Answers false when `stop` cut the wait short.
bool wait_for_end_request(const std::stop_token& stop);

/// The environment variable in which a restart names the process id of the start that it replaces, which
/// is still ending when the new one begins.
inline constexpr const char* replaced_start_variable = "BRINDLEWHARF_REPLACES";

/// When this process replaces another, waits until that one has ended, for at most `patience`, so that the
/// two never share the data folder. Answers false when the other one still runs. Takes the variable out of
/// the environment, so that no child of ours sees it. Call before any thread starts.
bool wait_for_replaced_start(std::chrono::milliseconds patience);

}  // namespace bw::native
