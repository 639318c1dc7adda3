/*
 * Checks two promises about helper processes: a child does not outlive a parent that is killed
 * outright, and a loopback port is reported as taken or free correctly. The first test passes the
 * child's pid from the killed process to the surviving one through a file, then watches /proc
 * until that pid has ended. The second uses real sockets to bring a port into each state before
 * asking about it.
 */
#include "platform/child_processes.h"

#include "platform/native.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace bw {
namespace {

using namespace std::chrono_literals;

/// Gone, or a zombie that nobody has collected yet.
bool has_ended(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("State:")) return line.find('Z') != std::string::npos;
    // Reached when the status file could not be opened, as for a pid that no longer exists: the
    // loop then reads no line.
    return true;
}

bool ends_within(pid_t pid, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The process is looked at before the clock, so even a patience of zero gets one check.
    while (!has_ended(pid))
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(10ms);
    return true;
}

// Searches /proc for a process whose PPid line names the parent and takes the pid from the folder
// name. Entries without a status file yield no lines and are passed over. The first match wins, so
// the parent should have one child only.
pid_t only_child_of(pid_t parent) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("PPid:") && std::stoi(line.substr(5)) == parent)
                return std::stoi(entry.path().filename().string());
    }
    return -1;
}

TEST(ChildProcesses, AChildDiesWithAKilledParent) {
    // Named alike in both copies of the program.
    const Path record = std::filesystem::temp_directory_path() / "bw-child-of-killed-parent";
    // A fresh copy of this program starts the child and is killed, as by a crash or the task manager.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The unnamed stream is destroyed at the end of its statement, which writes the pid to the
    // file before SIGKILL. That signal runs no destructors, so the child cannot be ended by the
    // cleanup of `children`.
    EXPECT_EXIT(
        {
            const auto children = native::make_child_processes();
            const auto child = children->start("/bin/sleep", {"600"});
            std::ofstream(record) << (child ? only_child_of(::getpid()) : -1);
            (void)::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // Stays -1 if there is no record, and the assertion below then stops the test before it waits
    // for a meaningless pid.
    pid_t grandchild = -1;
    std::ifstream(record) >> grandchild;
    std::filesystem::remove(record);
    ASSERT_GT(grandchild, 0);
    // The child would sleep for 600 seconds, so ending within two cannot be its own doing.
    EXPECT_TRUE(ends_within(grandchild, 2s));
}

/// A listening socket on the loopback address as the local speech server makes it: port reuse on.
struct Listener {
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // Stays 0 when bind, listen or getsockname fails, which the test checks before using it.
    std::uint16_t port = 0;
    Listener() {
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        // The port is left at zero, so the kernel picks a free one and getsockname tells which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(socket, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(socket, 8) == 0 &&
            ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(socket); }
};

TEST(ChildProcesses, APortIsTakenWhileAServerListensAndFreeWhileOnlyItsClosedConnectionsWait) {
    const auto children = native::make_child_processes();
    std::uint16_t port = 0;
    {
        const Listener server;
        ASSERT_NE(server.port, 0);
        port = server.port;
        EXPECT_FALSE(children->loopback_port_free(port)) << "a live server allows reuse, and still holds it";
        // The server ends its side of a connection first, which leaves that side in TIME_WAIT.
        const int caller = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(caller, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The kernel completes the connection from the listen queue, so one thread can connect
        // first and accept afterwards.
        ASSERT_EQ(::connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const int accepted = ::accept(server.socket, nullptr, nullptr);
        ::close(accepted);
        // Gives the close of the accepted side time to arrive before the caller closes too, so
        // that the server's side is the one left waiting.
        std::this_thread::sleep_for(50ms);
        ::close(caller);
    }
    EXPECT_TRUE(children->loopback_port_free(port));
}

}  // namespace
}  // namespace bw
