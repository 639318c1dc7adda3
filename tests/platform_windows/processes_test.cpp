#include "platform/processes.h"

#include "platform/native.h"
#include "platform_contract/programs.h"
#include "support/checks.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

std::string this_program() {
    return to_text(contract::test_program());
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

TEST(WindowsProcesses, OnlyAddressesAreOpenedAsAddresses) {
    const auto processes = native::make_processes();
    for (const std::string url : {"C:\\Windows\\System32\\calc.exe", "file:///C:/Windows/System32/calc.exe",
                                  "calc.exe", "\\\\server\\share\\run.exe", ":no-scheme", "1http://x"})
        EXPECT_THAT(error_of(processes->open_url(url)), testing::StartsWith("not an address")) << url;
}

}  // namespace
}  // namespace bw
