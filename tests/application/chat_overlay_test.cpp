/*
 * Tests the chat overlay in its two forms, a full chat of fixed size without a timer and a result
 * chat sized to its text that can hide itself. The fixture joins real Overlays and Tasks to a fake
 * shell and clock; showing a chat changes the shell's window and emits a payload, and the tests
 * read both.
 */
#include "application/overlays/overlays.h"
#include "base/json.h"
#include "base/tasks.h"
#include "config/settings.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_shell.h"
#include "support/checks.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace bw {
namespace {

using namespace std::chrono_literals;

class ChatOverlayTest : public ::testing::Test {
public:
    // Stops the background tasks before the members go, since a timer still running could
    // otherwise use the overlays, which are destroyed first.
    ~ChatOverlayTest() override { tasks.stop(1s); }

protected:
    ChatOverlayTest() {
        overlays.set_hooks({.foreground = [] { return std::uint64_t{42}; },
                            .activate = {},
                            .window_rect = {},
                            .set_result_dismiss = {},
                            .set_processing_cancel = {},
                            .drop_pending_paste = {},
                            .set_chat_dismiss = [this](bool on) { dismiss_armed = on; }});
        SettingsSchema schema;
        schema.chat_overlay_scale = 1.0;
        schema.chat_llm_connection_id = "chat-llm";
        schema.routing_defaults.default_stt_connection_id = "routing-stt";
        settings = make_guarded<SettingsSchema>("Settings", schema);
        overlays.use_settings(settings);
        shell.set_cursor({400, 300});
    }

    Json last_show() { return shell.emitted("chat-overlay:chat-overlay-show").back(); }

    Tasks tasks;
    FakeShell shell;
    FakeClock clock;
    Shared<SettingsSchema> settings;
    // Starts as true, so a false after hiding proves that the hook was called.
    std::atomic<bool> dismiss_armed = true;
    // Declared last because it is built on the shell, tasks and clock above.
    Overlays overlays{shell, tasks, clock, {.first_answer = 20ms, .retry_answer = 20ms}};
};

TEST_F(ChatOverlayTest, AFullChatOpensAtTheCursorWithTheChatDefaultsAndNoTimer) {
    ASSERT_TRUE(overlays.show_chat({.duration_secs = 9}));
    const auto window = shell.window("chat-overlay");
    EXPECT_TRUE(window.visible);
    EXPECT_FALSE(window.on_top);
    EXPECT_EQ(window.width, 800);
    EXPECT_EQ(window.height, 600);
    const auto payload = last_show();
    EXPECT_EQ(payload.size(), 16U);
    // The 9 seconds asked for are dropped, as a full chat stays open until it is closed.
    EXPECT_EQ(payload["duration_secs"], 0);
    EXPECT_EQ(payload["default_connection_id"], "chat-llm");
    EXPECT_EQ(payload["default_stt_connection_id"], "routing-stt");
    EXPECT_EQ(payload["timer_style"], "countdown");
    EXPECT_TRUE(payload["select_conversation_id"].is_null());
    EXPECT_FALSE(payload["stt_languages"].empty());
    EXPECT_TRUE(overlays.chat_visible());

    overlays.hide_chat();
    EXPECT_FALSE(shell.window("chat-overlay").visible);
    EXPECT_FALSE(dismiss_armed);
    EXPECT_FALSE(overlays.chat_visible());
}

TEST_F(ChatOverlayTest, AResultChatIsSizedToItsTextAndTheSidebarWidensIt) {
    ASSERT_TRUE(overlays.show_chat({.result_chat_mode = true, .sizing_text = "0123456789"}));
    EXPECT_EQ(shell.window("chat-overlay").width, 200);
    EXPECT_EQ(shell.window("chat-overlay").height, 128);
    EXPECT_FALSE(shell.window("chat-overlay").on_top);
    ASSERT_TRUE(
        overlays.show_chat({.result_chat_mode = true, .sizing_text = "0123456789", .show_sidebar = true}));
    // The sidebar adds 110 to the 200 the same text needs without it.
    EXPECT_EQ(shell.window("chat-overlay").width, 310);
    ASSERT_TRUE(overlays.show_chat({.result_chat_mode = true, .sizing_text = std::string(2000, 'x')}));
    EXPECT_EQ(shell.window("chat-overlay").width, 500);
}

TEST_F(ChatOverlayTest, AnEarlierResultChatsTimerLeavesALaterFullChatOpen) {
    std::latch release(1);
    clock.on_sleep = [&](std::chrono::milliseconds slept) {
        // Holds only the 8-second timer, so the first chat's timer is still pending when the full
        // chat replaces it.
        if (slept == 8s) release.wait();
    };
    ASSERT_TRUE(overlays.show_chat({.duration_secs = 8, .result_chat_mode = true, .sizing_text = "done"}));
    EXPECT_EQ(last_show()["duration_secs"], 8);
    ASSERT_TRUE(overlays.show_chat({}));
    release.count_down();
    // Gives the released timer real time to act, as a wrong hide would come from another thread.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(shell.window("chat-overlay").visible);

    ASSERT_TRUE(overlays.show_chat({.duration_secs = 8, .result_chat_mode = true, .sizing_text = "done"}));
    // A result chat that hides itself stays above the other windows until then.
    EXPECT_TRUE(shell.window("chat-overlay").on_top);
    // The latch is already at zero, so this timer runs through and hides its own chat.
    EXPECT_TRUE(eventually([&] { return !shell.window("chat-overlay").visible; }));
}

}  // namespace
}  // namespace bw
