#include "startup/window_commands.h"

#include "application/overlays/overlays.h"
#include "base/tasks.h"
#include "commands/command_table.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "commands/overlay_commands.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_shell.h"
#include "startup/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bw {
namespace {

// The core's, the overlays' and the window's commands together, as the program adds them, are every row
// of the table.
TEST(WindowCommands, WithTheCoresAndTheOverlaysTheyServeEveryCommandOfTheTable) {
    FakeShell shell;
    FakeClock clock;
    Tasks tasks;
    MainWindow main_window(shell, MainWindowHooks{});
    Overlays overlays(shell, tasks, clock);
    Dispatcher commands(tasks, {});
    add_commands(commands);
    add_window_commands(commands, main_window);
    add_overlay_commands(commands, overlays, [] {});

    std::vector<std::string> table;
    for (const auto& command : command_table()) table.push_back(command.name);
    std::ranges::sort(table);
    EXPECT_EQ(commands.served(), table);
}

}  // namespace
}  // namespace bw
