#include "infrastructure/clipboard/delivery.h"

#include "base/tasks.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input_hooks.h"
#include "fakes/fake_keystrokes.h"
#include "platform/platform.h"
#include "support/captured_log.h"
#include "support/checks.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

using Content = FakeClipboard::Content;

const ClipboardImage picture{
    .width = 2, .height = 1, .rgba = std::string("\x01\x02\x03\xff\x04\x05\x06\xff", 8)};

/// A program in front that pastes what the clipboard holds when Ctrl+V arrives, and copies its
/// selection on Ctrl+C.
struct Desk {
    Desk() {
        keys->on_paste = [this] { pasted.lock()->push_back(clipboard->text().value_or("")); };
        keys->on_copy = [this] {
            if (selection) clipboard->copy_by_user({.text = selection});
        };
    }

    Tasks tasks;
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeInputHooks> hooks = std::make_shared<FakeInputHooks>();
    std::shared_ptr<FakeKeystrokes> keys = std::make_shared<FakeKeystrokes>();
    Platform platform{.clipboard = clipboard, .clock = clock, .input_hooks = hooks, .keystrokes = keys};
    std::shared_ptr<ClipboardHandle> handle = std::make_shared<ClipboardHandle>(clipboard);
    Delivery delivery{handle, platform, tasks};
    std::optional<std::string> selection;
    Guarded<std::vector<std::string>> pasted{"Pasted"};
};

bool operator==(const Content& a, const Content& b) {
    return a.text == b.text && a.html == b.html && a.files == b.files && a.image == b.image;
}

TEST(Delivery, APasteLeavesWhatTheUserHadOnTheClipboard) {
    const Content before[] = {
        {.text = "Grüße, мир 👋", .html = "<b>Grüße</b>"},
        {.image = picture},
        {.files = {"/home/user/a.txt", "/home/user/b c.png"}},
    };
    for (const Content& content : before) {
        Desk desk;
        desk.clipboard->copy_by_user(content);
        const auto backup = desk.handle->backup();
        ASSERT_OK(desk.delivery.deliver_result("Ответ ✅", ExecutionMode::paste, false, 30, backup));
        EXPECT_EQ(desk.pasted.copy(), std::vector<std::string>{"Ответ ✅"});
        EXPECT_TRUE(desk.clipboard->content() == content) << backup.describe();
        EXPECT_EQ(desk.clock->elapsed(), 300ms);
    }

    Desk desk;
    ASSERT_OK(desk.delivery.deliver_result("result", ExecutionMode::paste, false, 0, std::nullopt));
    EXPECT_EQ(desk.clipboard->text(), "result") << "an empty clipboard keeps the result";
}

TEST(Delivery, TheClipboardGoesBackOnlyOnceTheProgramInFrontHasReadThePaste) {
    constexpr auto never = std::chrono::milliseconds::max();
    // When the program reads after its Ctrl+V, and when the user's content is back after the Ctrl+V.
    for (const auto& [read_after, restored_after] :
         {std::pair{50ms, 200ms}, {700ms, 700ms}, {never, delivery_wait::read_patience}}) {
        Desk desk;
        desk.clipboard->tell_reads();
        desk.clipboard->copy_by_user({.text = "the user's own"});
        std::optional<std::chrono::milliseconds> paste_at;
        desk.keys->on_paste = [&] { paste_at = desk.clock->elapsed(); };
        desk.clock->on_sleep = [&](std::chrono::milliseconds /*waited*/) {
            if (!paste_at || read_after == never || desk.clock->elapsed() - *paste_at < read_after) return;
            if (desk.pasted.copy().empty()) desk.pasted.lock()->push_back(*desk.clipboard->read_by_other());
        };
        ASSERT_OK(desk.delivery.deliver_result("result", ExecutionMode::paste, false, 0, std::nullopt));
        ASSERT_TRUE(paste_at);
        EXPECT_EQ(desk.clock->elapsed() - *paste_at, restored_after) << read_after.count();
        EXPECT_EQ(desk.pasted.copy(),
                  read_after == never ? std::vector<std::string>{} : std::vector<std::string>{"result"});
        EXPECT_EQ(desk.clipboard->text(), "the user's own");
    }
}

TEST(Delivery, ATextThatCannotBeWrittenIsNeverPasted) {
    for (const auto mode : {ExecutionMode::paste, ExecutionMode::paste_clipboard, ExecutionMode::clipboard}) {
        Desk desk;
        desk.clipboard->copy_by_user({.text = "the user's own"});
        desk.clipboard->fail_writes("held by another program");
        EXPECT_EQ(error_of(desk.delivery.deliver_result("result", mode, true, 0, std::nullopt)),
                  "Failed to write text to clipboard: held by another program");
        EXPECT_TRUE(desk.keys->sent().empty()) << name_of(mode);
    }
}

TEST(Delivery, EnterFollowsOnlyAPaste) {
    for (const auto& [mode, sent] :
         {std::pair{ExecutionMode::paste, std::vector<std::string>{"paste", "enter"}},
          {ExecutionMode::paste_clipboard, {"paste", "enter"}},
          {ExecutionMode::clipboard, {}},
          {ExecutionMode::overlay, {}}}) {
        Desk desk;
        ASSERT_OK(desk.delivery.deliver_result("result", mode, true, 0, std::nullopt));
        EXPECT_EQ(desk.keys->sent(), sent) << name_of(mode);
    }
}

TEST(Delivery, AKeptResultIsClearedLaterUnlessTheUserCopiedSomethingElse) {
    for (const bool user_copies : {false, true}) {
        Desk desk;
        desk.clock->on_sleep = [&](std::chrono::milliseconds waited) {
            if (waited == 30s && user_copies) desk.clipboard->copy_by_user({.text = "newer"});
        };
        ASSERT_OK(
            desk.delivery.deliver_result("result", ExecutionMode::paste_clipboard, false, 30, std::nullopt));
        EXPECT_TRUE(eventually([&] { return desk.clock->elapsed() >= 30s; }));
        EXPECT_TRUE(eventually([&] { return desk.clipboard->text() == (user_copies ? "newer" : ""); }));
    }
    Desk desk;
    ASSERT_OK(desk.delivery.deliver_result("result", ExecutionMode::paste, false, 30, std::nullopt));
    ASSERT_TRUE(desk.tasks.stop(1s));
    EXPECT_EQ(desk.clock->elapsed(), 300ms) << "a paste that restores starts no clearing";
}

TEST(Delivery, AutoCopyTakesTheSelectionAndOtherwisePutsBackEveryKindOfContent) {
    Desk desk;
    desk.clipboard->copy_by_user({.image = picture});
    desk.selection = std::string(500 * 1024, 'x') + "ünï 🙂";
    const auto copied = desk.delivery.auto_copy_selection(true);
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, *desk.selection);
    EXPECT_EQ(desk.clipboard->text(), desk.selection);

    for (const auto& selection : {std::optional<std::string>{}, std::optional<std::string>{" \n\t"}}) {
        desk.selection = selection;
        desk.clipboard->copy_by_user({.image = picture});
        const auto copied = desk.delivery.auto_copy_selection(false);
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error().message.substr(0, copied.error().message.find('\n')), "No text selected.");
        EXPECT_THAT(copied.error().message,
                    testing::HasSubstr("Make sure the application window is in focus"));
        EXPECT_FALSE(copied.error().modifier_timeout);
        EXPECT_TRUE(desk.clipboard->content() == Content{.image = picture});
    }

    desk.selection.reset();
    desk.clipboard->copy_by_user({});
    EXPECT_FALSE(desk.delivery.auto_copy_selection(false));
    EXPECT_EQ(desk.clipboard->text(), "") << "the marker never stays behind";
}

TEST(Delivery, AutoCopyGivesUpWhileModifiersStayHeldAndTouchesNothing) {
    Desk desk;
    desk.hooks->hold({.ctrl = true, .shift = true});
    const auto copied = desk.delivery.auto_copy_selection(true);
    ASSERT_FALSE(copied);
    EXPECT_TRUE(copied.error().modifier_timeout);
    EXPECT_EQ(desk.clipboard->writes(), 0);
    EXPECT_TRUE(desk.keys->sent().empty());
    EXPECT_EQ(desk.clock->elapsed(), 2000ms);
}

TEST(Delivery, APasteWaitsForTheHotkeyToComeUpAndIsReportedWhenItNeverDoes) {
    for (const auto mode : {ExecutionMode::paste, ExecutionMode::paste_clipboard}) {
        // Let go after a second, or held on beyond the wait.
        for (const bool let_go : {true, false}) {
            Desk desk;
            desk.clipboard->copy_by_user({.text = "the user's own"});
            desk.hooks->hold({.ctrl = true, .alt = true, .shift = true});
            desk.clock->on_sleep = [&](std::chrono::milliseconds /*waited*/) {
                if (let_go && desk.clock->elapsed() >= 1000ms) desk.hooks->hold({});
            };
            const auto delivered =
                desk.delivery.deliver_result("answer", mode, true, 0, desk.handle->backup());
            SCOPED_TRACE(fmt::format("{} let_go={}", name_of(mode), let_go));
            if (let_go) {
                ASSERT_OK(delivered);
                EXPECT_EQ(desk.pasted.copy(), std::vector<std::string>{"answer"});
                EXPECT_EQ(desk.keys->sent(), (std::vector<std::string>{"paste", "enter"}));
                continue;
            }
            ASSERT_FALSE(delivered);
            EXPECT_THAT(delivered.error(), testing::HasSubstr("could not be pasted"));
            EXPECT_TRUE(desk.keys->sent().empty()) << "neither Ctrl+V nor Enter";
            EXPECT_EQ(desk.clipboard->text(), mode == ExecutionMode::paste ? "the user's own" : "answer");
        }
    }
}

TEST(Delivery, TheLogNeverHoldsTheUsersText) {
    CapturedLog log;
    Desk desk;
    desk.clipboard->copy_by_user({.text = "password hunter2"});
    desk.selection = "my secret selection";
    ASSERT_TRUE(desk.delivery.auto_copy_selection(true));
    ASSERT_OK(desk.delivery.deliver_result("secret result", ExecutionMode::paste, true, 0,
                                           ClipboardBackup{ClipboardBackup::Text{"password hunter2", {}}}));
    for (const auto* text : {"hunter2", "selection", "secret result"})
        EXPECT_THAT(log.text(), testing::Not(testing::HasSubstr(text)));
}

}  // namespace
}  // namespace bw
