#include "platform/processes.h"

#include "platform/native.h"
#include "support/checks.h"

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
}

TEST(Processes, ArgumentsReachTheChildWholeAndUninterpreted) {
    const auto processes = native::make_processes();
    EXPECT_EQ(processes->run_hidden("printf", {"[%s]", "two words", "$HOME", "a;b"}).value(),
              "[two words][$HOME][a;b]");
    EXPECT_THAT(error_of(processes->run_hidden("no-such-program-here", {})),
                testing::StartsWith("Could not start 'no-such-program-here': No such file or directory"));
}

}  // namespace
}  // namespace bw
