// What the Linux and the Windows side both promise of hidden runs.
#include "base/tasks.h"
#include "platform/native.h"
#include "platform/processes.h"
#include "platform_contract/programs.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <future>

namespace bw {
namespace {

TEST(Processes, ArgumentsReachAProgramInAFolderWithSpacesAndNonLatinLettersWholeAndUninterpreted) {
    // Empty arguments, quotes, and backslashes at the end or before a quote are what a Windows
    // command line easily garbles. The line with $HOME and %PATH% would change if a shell saw it.
    const std::vector<std::string> arguments{"plain",
                                             "",
                                             "two words",
                                             "a\"b",
                                             "\"",
                                             "trailing\\",
                                             "C:\\with space\\",
                                             "\\\\server\\share",
                                             "back\\\\\"quote",
                                             "tab\there",
                                             "$HOME;%PATH%&|<>^*",
                                             "ünï 日本"};
    std::string expected;
    // The brackets show where each argument ends: "two words" must give "[two words]" and not
    // "[two][words]", and the empty one must still give "[]".
    for (const auto& argument : arguments) expected += "[" + argument + "]";
    auto [installed, call] = contract::echo();
    // The tested arguments go after the program's own. On Linux that is the format "[%s]", which
    // printf applies again for each argument left.
    call.insert(call.end(), arguments.begin(), arguments.end());
    // The program's own path, which the system may also have to quote.
    const TempDir folder;
    const Path program = folder / "Programme und Daten 日本 Ω" / installed.filename();
    ASSERT_OK(create_folders(program.parent_path()));
    std::filesystem::copy_file(installed, program);
    EXPECT_EQ(native::make_processes()->run_hidden(to_text(program), call).value(), expected);
}

TEST(Processes, AStoppedRunEndsItsChild) {
    Tasks tasks;
    std::promise<Result<std::string>> answer;
    const auto [program, arguments] = contract::long_running();
    // The run blocks, so it gets a task of its own, and the promise carries its result back to
    // this thread.
    tasks.spawn("hang",
                [&] { answer.set_value(native::make_processes()->run_hidden(to_text(program), arguments)); });
    // Gives the child time to start, so that the stop meets a run that is under way.
    std::this_thread::sleep_for(300ms);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(tasks.stop(30s));
    // On Linux the child would sleep for 600 seconds, so an answer within 5 shows that it was
    // ended and not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
    EXPECT_EQ(error_of(answer.get_future().get()), fmt::format("'{}' was stopped", to_text(program)));
}

}  // namespace
}  // namespace bw
