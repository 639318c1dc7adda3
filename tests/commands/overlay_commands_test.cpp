#include "commands/overlay_commands.h"

#include "application/overlays/overlays.h"
#include "commands/dispatcher.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_shell.h"

#include <gtest/gtest.h>

#include <future>

namespace bw {
namespace {

using namespace std::chrono_literals;

class OverlayCommandsTest : public testing::Test {
public:
    ~OverlayCommandsTest() override { tasks.stop(5s); }

protected:
    OverlayCommandsTest() {
        add_overlay_commands(commands, overlays, [this] { ++cancels; });
    }

    std::string send(std::string_view name, std::string payload = "{}") {
        auto promise = std::make_shared<std::promise<std::string>>();
        commands.dispatch_command(name, std::move(payload), [promise](const Answer& answer) {
            promise->set_value(answer ? *answer : "error: " + answer.error());
        });
        return promise->get_future().get();
    }

    Tasks tasks;
    FakeShell shell;
    FakeClock clock;
    Overlays overlays{shell, tasks, clock};
    Dispatcher commands{tasks, {}};
    int cancels = 0;
};

TEST_F(OverlayCommandsTest, ThePagesShowAndHideTheResultAndTheRecordingIndicator) {
    EXPECT_EQ(send("show_result_overlay", R"({"text":"Hi","position":"sideways","durationSecs":0})"),
              "error: unknown overlay position 'sideways'");
    EXPECT_EQ(send("show_result_overlay", R"({"text":"Hi","position":"upper_left","durationSecs":0})"),
              "null");
    EXPECT_EQ(shell.window("result-overlay").frame.x, 20);
    EXPECT_EQ(send("hide_result_overlay"), "null");
    EXPECT_FALSE(shell.window("result-overlay").visible);

    EXPECT_EQ(send("show_recording_overlay", R"({"cursorX":100,"cursorY":200})"), "null");
    EXPECT_EQ(shell.window("recording-overlay").frame.y, 200);
    EXPECT_EQ(send("set_overlay_processing"), "null");
    EXPECT_EQ(send("cancel_processing"), "null");
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(shell.window("recording-overlay").visible);
    EXPECT_EQ(send("restore_foreground_window"), "null");
    // It drops the waiting result, which belongs to the program's state.
    EXPECT_EQ(send("cancel_pending_paste"),
              "error: `state` is not ready yet for command `cancel_pending_paste`");
}

}  // namespace
}  // namespace bw
