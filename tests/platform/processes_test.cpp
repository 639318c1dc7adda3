#include "platform/processes.h"

#include "platform/native.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

namespace bw {
namespace {

std::string run_shell(const std::string& script) {
    return native::make_processes()->run_hidden("sh", {"-c", script}).value();
}

TEST(Processes, AHiddenRunAnswersAllTheChildWroteInOrder) {
    EXPECT_EQ(run_shell("true"), "");
    EXPECT_EQ(run_shell("echo out; echo err >&2; echo out again; exit 3"), "out\nerr\nout again\n");
    EXPECT_EQ(run_shell("head -c 100000 /dev/zero | tr '\\0' x").size(), 100'000U);
    EXPECT_EQ(run_shell("printf 'a\\377b'"),
              "a\xEF\xBF\xBD"
              "b");
    // Standard input reads nothing, so a child that waits for it ends at once.
    EXPECT_EQ(run_shell("cat; echo done"), "done\n");
    // The child gets its three standard streams and none of our other files.
    const int inheritable = ::open("/dev/null", O_RDONLY);
    EXPECT_EQ(run_shell("ls /proc/self/fd | wc -l"), "4\n");
    ::close(inheritable);
}

// Arguments and stopping are in the contract tests, which the Windows side runs too.
TEST(Processes, AProgramThatIsNowhereIsAnError) {
    EXPECT_THAT(error_of(native::make_processes()->run_hidden("no-such-program-here", {})),
                testing::StartsWith("Could not start 'no-such-program-here': No such file or directory"));
}

/// Children of this process that have not been waited for, zombies included.
std::size_t unreaped_children() {
    std::size_t count = 0;
    for (const auto& thread : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(thread.path() / "children");
        for (std::string child; children >> child;) ++count;
    }
    return count;
}

TEST(Processes, TheDesktopOpenerGetsTheAddressAsOneArgumentAndIsReaped) {
    const TempDir bin;
    const auto opener = bin.write("xdg-open", "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$0.args\"\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const char* const saved = std::getenv("PATH");
    const std::string path = saved ? saved : "/usr/bin:/bin";
    ::setenv("PATH", (to_text(bin.path()) + ":" + path).c_str(), 1);
    const auto processes = native::make_processes();

    ASSERT_OK(processes->open_url("https://example.org/?q=a b;c"));
    EXPECT_TRUE(eventually([&] { return bin.read("xdg-open.args") == "[https://example.org/?q=a b;c]"; }));
    EXPECT_TRUE(eventually([] { return unreaped_children() == 0; }));
    EXPECT_FALSE(processes->open_url("--help"));
    ::setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace bw
