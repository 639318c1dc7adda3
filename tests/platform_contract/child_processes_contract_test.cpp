// What the Linux and the Windows side both promise of child programs.
#include "platform/child_processes.h"
#include "platform/native.h"
#include "platform_contract/programs.h"
#include "support/checks.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

using contract::long_running;

#ifdef _WIN32
// A program that ends by itself: with no further arguments, echo() has nothing to write.
contract::Command quick() {
    return contract::echo();
}
const Path missing = "C:\\nonexistent\\whisper-server.exe";
#else
contract::Command quick() {
    // The exit code is not zero, so a child that failed must also count as ended.
    return {"/bin/sh", {"-c", "exit 3"}};
}
const Path missing = "/nonexistent/whisper-server";
#endif

TEST(ChildProcesses, RunsFromAFolderWithSpacesAndNonLatinLettersUntilStoppedAndNoticesAnEndOfItsOwn) {
    const auto children = native::make_child_processes();
    const auto [installed, arguments] = long_running();
    const TempDir folder;
    const Path program = folder / "Programme und Daten 日本 Ω" / installed.filename();
    // The program is copied so that its own path, and not just an argument, holds the spaces and
    // the letters outside Latin.
    ASSERT_OK(create_folders(program.parent_path()));
    std::filesystem::copy_file(installed, program);
    auto sleeper = children->start(program, arguments).value();
    EXPECT_TRUE(sleeper->running());
    sleeper->stop();
    EXPECT_FALSE(sleeper->running());
    // Stopping a child that has already been stopped must do no harm.
    sleeper->stop();

    const auto [quick_program, quick_arguments] = quick();
    auto ended = children->start(quick_program, quick_arguments).value();
    // Nobody calls stop() here, so running() has to find out about the exit by itself.
    EXPECT_TRUE(eventually([&] { return !ended->running(); }));
}

TEST(ChildProcesses, AProgramThatCannotRunIsAnError) {
    // The message has to name the path, so that a user can tell which program is missing.
    EXPECT_THAT(error_of(native::make_child_processes()->start(missing, {})),
                testing::HasSubstr(to_text(missing)));
}

}  // namespace
}  // namespace bw
