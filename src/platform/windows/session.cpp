#include "platform/session.h"

#include "platform/windows/win32.h"

#include <array>
#include <cstring>
#include <cwchar>
#include <string>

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

bool wait_for_replaced_start(std::chrono::milliseconds patience) {
    std::array<wchar_t, 32> value{};
    const std::wstring name(replaced_start_variable,
                            replaced_start_variable + std::strlen(replaced_start_variable));
    const DWORD length =
        ::GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    ::SetEnvironmentVariableW(name.c_str(), nullptr);
    if (length == 0 || length >= value.size()) return true;
    wchar_t* end = nullptr;
    const unsigned long pid = std::wcstoul(value.data(), &end, 10);
    if (end != value.data() + length || pid == 0) return true;
    HANDLE const process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    // A process that cannot be opened has ended already.
    if (!process) return true;
    const DWORD waited = ::WaitForSingleObject(process, static_cast<DWORD>(patience.count()));
    ::CloseHandle(process);
    return waited != WAIT_TIMEOUT;
}

}  // namespace bw::native
