#include "platform/child_processes.h"

#include "platform/native.h"

#include <gtest/gtest.h>
#include <signal.h>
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
    return true;
}

bool ends_within(pid_t pid, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!has_ended(pid))
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(10ms);
    return true;
}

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
    EXPECT_EXIT(
        {
            const auto children = native::make_child_processes();
            const auto child = children->start("/bin/sleep", {"600"});
            std::ofstream(record) << (child ? only_child_of(::getpid()) : -1);
            (void)::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    pid_t grandchild = -1;
    std::ifstream(record) >> grandchild;
    std::filesystem::remove(record);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(ends_within(grandchild, 2s));
}

}  // namespace
}  // namespace bw
