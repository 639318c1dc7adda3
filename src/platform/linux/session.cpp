#include "platform/session.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <X11/Xlib.h>

namespace bw::native {
namespace {

/// Written by the signal handler, read by `wait_for_end_request`.
std::array<int, 2> end_pipe{-1, -1};

void on_end_request(int /*signal*/) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(end_pipe[1], &byte, 1);
}

}  // namespace

std::optional<std::string> missing_display() {
    const char* const name = std::getenv("DISPLAY");
    if (!name || !*name) return "no display: DISPLAY is not set, and Brindlewharf needs a graphical desktop";
    Display* const display = XOpenDisplay(nullptr);
    if (!display)
        return std::string("cannot open the display ") + name +
               ", and Brindlewharf needs a graphical desktop";
    XCloseDisplay(display);
    return std::nullopt;
}

void catch_end_requests() {
    if (::pipe2(end_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action{};
    action.sa_handler = on_end_request;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void return_large_blocks_promptly() {
#ifdef __GLIBC__
    // glibc's own first threshold. Setting it also keeps it from rising, as it would after each free.
    constexpr int large_block = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, large_block);  // NOLINT(concurrency-mt-unsafe): before any thread starts
#endif
}

bool wait_for_end_request(const std::stop_token& stop) {
    constexpr int poll_interval_ms = 100;
    pollfd ready{.fd = end_pipe[0], .events = POLLIN, .revents = 0};
    while (!stop.stop_requested()) {
        if (end_pipe[0] < 0) return false;
        if (::poll(&ready, 1, poll_interval_ms) > 0) {
            char byte = 0;
            while (::read(end_pipe[0], &byte, 1) > 0) {
            }
            return true;
        }
    }
    return false;
}

bool wait_for_replaced_start(std::chrono::milliseconds patience) {
    const char* const named = std::getenv(replaced_start_variable);  // NOLINT(concurrency-mt-unsafe)
    const std::string pid = named ? named : "";
    ::unsetenv(replaced_start_variable);  // NOLINT(concurrency-mt-unsafe): before any thread starts
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return true;
    const std::string stat_path = "/proc/" + pid + "/stat";
    // Ended once it is gone, or only a zombie that waits for its parent: the state follows the name's ")".
    const auto running = [&] {
        std::ifstream stat(stat_path);
        std::string line;
        if (!std::getline(stat, line)) return false;
        const auto name_end = line.rfind(')');
        if (name_end == std::string::npos || name_end + 2 >= line.size()) return false;
        const char state = line[name_end + 2];
        return state != 'Z' && state != 'X';
    };
    constexpr auto poll_interval = std::chrono::milliseconds(20);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll_interval);
    }
    return true;
}

}  // namespace bw::native
