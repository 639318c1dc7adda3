#include "platform/session.h"

#include "platform/windows/win32.h"

namespace bw::native {
namespace {

/// Set by the console's handler, which the system calls on a thread of its own.
HANDLE end_event = nullptr;

BOOL WINAPI on_end_request(DWORD /*kind*/) {
    if (end_event) ::SetEvent(end_event);
    return TRUE;
}

}  // namespace

/// A Windows session always has a desktop to show windows on.
std::optional<std::string> missing_display() {
    return std::nullopt;
}

void catch_end_requests() {
    end_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (end_event) ::SetConsoleCtrlHandler(on_end_request, TRUE);
}

/// The Windows heap takes blocks of about half a MB and more straight from the system, and gives them back
/// when they are freed.
void return_large_blocks_promptly() {}

bool wait_for_end_request(const std::stop_token& stop) {
    constexpr DWORD poll_interval_ms = 100;
    while (!stop.stop_requested()) {
        if (!end_event) return false;
        if (::WaitForSingleObject(end_event, poll_interval_ms) == WAIT_OBJECT_0) {
            ::ResetEvent(end_event);
            return true;
        }
    }
    return false;
}

}  // namespace bw::native
