#include "platform/processes.h"

#include "base/tasks.h"
#include "platform/folders.h"
#include "platform/native.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <future>

namespace bw {
namespace {

std::string this_program() {
    return to_text(native::make_folders()->find(KnownFolder::program).value() / "platform_windows_tests.exe");
}

TEST(WindowsProcesses, ArgumentsReachTheChildWholeByTheWindowsQuotingRules) {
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
                                             "$HOME;%PATH%&|<>^",
                                             "ünï 日本"};
    std::string expected;
    for (const auto& argument : arguments) expected += "[" + argument + "]";
    std::vector<std::string> call{"--echo-arguments"};
    call.insert(call.end(), arguments.begin(), arguments.end());
    // The program's own path is quoted by the same rules.
    const TempDir folder;
    const Path program = folder / "Programme und Daten 日本 Ω" / "echo.exe";
    ASSERT_OK(create_folders(program.parent_path()));
    std::filesystem::copy_file(to_path(this_program()), program);
    EXPECT_EQ(native::make_processes()->run_hidden(to_text(program), call).value(), expected);
}

TEST(WindowsProcesses, AHiddenRunAnswersBothStreamsInOrderWithNoInput) {
    EXPECT_EQ(native::make_processes()->run_hidden(this_program(), {"--write-streams"}).value(),
              "out\nerr\na\xEF\xBF\xBD"
              "b\nno input\n");
}

TEST(WindowsProcesses, ABareNameIsFoundInTheSystemFolderAndNeverInTheCurrentOne) {
    const auto processes = native::make_processes();
    EXPECT_THAT(processes->run_hidden("cmd", {"/c", "echo found"}).value(), testing::HasSubstr("found"));

    const TempDir folder;
    std::filesystem::copy_file(to_path(this_program()), folder / "brindlewharf-probe.exe");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const auto started = processes->run_hidden("brindlewharf-probe", {"--echo-arguments", "ran"});
    std::filesystem::current_path(before);
    EXPECT_EQ(error_of(started), "Could not start 'brindlewharf-probe': no such program");
    EXPECT_EQ(error_of(processes->start("brindlewharf-probe", {})),
              "Could not start 'brindlewharf-probe': no such program");
    EXPECT_OK(processes->start(this_program(), {"--echo-arguments"}));
}

TEST(WindowsProcesses, AStoppedRunEndsItsChild) {
    Tasks tasks;
    std::promise<Result<std::string>> answer;
    tasks.spawn("hang",
                [&] { answer.set_value(native::make_processes()->run_hidden(this_program(), {"--hang"})); });
    std::this_thread::sleep_for(300ms);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(tasks.stop(30s));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
    EXPECT_THAT(error_of(answer.get_future().get()), testing::EndsWith("' was stopped"));
}

TEST(WindowsProcesses, OnlyAddressesAreOpenedAsAddresses) {
    const auto processes = native::make_processes();
    for (const std::string url : {"C:\\Windows\\System32\\calc.exe", "file:///C:/Windows/System32/calc.exe",
                                  "calc.exe", "\\\\server\\share\\run.exe", ":no-scheme", "1http://x"})
        EXPECT_THAT(error_of(processes->open_url(url)), testing::StartsWith("not an address")) << url;
}

}  // namespace
}  // namespace bw
