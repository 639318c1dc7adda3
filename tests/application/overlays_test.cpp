/*
 * Drives the overlays against a fake shell that logs windows and events, a fake clock and a log of
 * hook calls. A show emits its event and waits for the page's "overlay-ready" answer, asks again
 * or makes the page anew if none comes, then puts the window in place. Timers and countdowns run
 * as tasks on other threads, so the tests hold them at a latch or poll for their effects. The last
 * two tests cover the layer that runs use to show and hide their processing feedback.
 */
#include "application/overlays/overlays.h"

#include "application/orchestration/overlays_for_runs.h"
#include "base/json.h"
#include "base/tasks.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <thread>

namespace bw {
namespace {

using namespace std::chrono_literals;

/// Short waits for pages that do not answer.
constexpr OverlayWaits quick{.first_answer = 20ms, .retry_answer = 20ms};

// Hooks can be called from a task's thread while the test reads the log, so every access goes
// through the guard and readers get a copy.
struct Calls {
    Guarded<std::vector<std::string>> list{"Calls"};
    void add(std::string call) { list.lock()->push_back(std::move(call)); }
    std::vector<std::string> all() { return list.copy(); }
};

// Owns the fakes and one Overlays with short waits. The member order matters: overlays refers to
// shell, tasks and clock, and so comes last, to be built after them and destroyed before them.
class OverlaysTest : public ::testing::Test {
public:
    // Runs before the members are destroyed, so tasks are told to stop while the shell, clock and
    // log they use still exist.
    ~OverlaysTest() override { tasks.stop(1s); }

protected:
    // The hooks write what they are asked to do into calls, and 42 stands for the program in
    // front. There is no window_rect hook, so results are placed from the cursor and not beside a
    // work window.
    OverlaysTest() {
        overlays.set_hooks(
            {.foreground = [] { return std::uint64_t{42}; },
             .activate = [this](std::uint64_t window) { calls.add(fmt::format("activate {}", window)); },
             .window_rect = {},
             .set_result_dismiss = [this](bool on) { calls.add(fmt::format("result dismiss {}", on)); },
             .set_processing_cancel = [this](bool on) { calls.add(fmt::format("processing cancel {}", on)); },
             .drop_pending_paste = [this](bool restore) { calls.add(fmt::format("drop paste {}", restore)); },
             .set_prompt_library_dismiss = [this](bool on) { calls.add(fmt::format("pl dismiss {}", on)); }});
    }

    /// Waits for something that a task of the overlays does.
    static bool eventually(const std::function<bool()>& done) {
        for (int round = 0; round < 200; ++round) {
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    Tasks tasks;
    FakeShell shell;
    FakeClock clock;
    Calls calls;
    Overlays overlays{shell, tasks, clock, quick};
};

TEST_F(OverlaysTest, PrewarmMakesEveryOverlayOnceHiddenAndOffScreen) {
    overlays.prewarm();
    overlays.prewarm();
    const auto opened = shell.actions();
    // The second prewarm adds nothing: each window is listed once.
    EXPECT_EQ(opened, (std::vector<std::string>{"recording-overlay: open", "chat-overlay: open",
                                                "result-overlay: open", "prompt-library-overlay: open",
                                                "paste-trigger-overlay: open", "audio-preview: open"}));
    const auto library = shell.window("prompt-library-overlay");
    EXPECT_EQ(library.overlay->page, "index.html#prompt-overlay");
    EXPECT_FALSE(library.overlay->focusable);
    EXPECT_TRUE(shell.window("chat-overlay").overlay->focusable);
    EXPECT_FALSE(library.visible);
    // A hidden overlay is parked at -10000, which later tests use to tell a parked window from a
    // shown one.
    EXPECT_EQ(library.frame.x, -10000);
}

TEST_F(OverlaysTest, AResultShowsInPlaceOnceItsPageHasAnsweredAtOnce) {
    shell.set_cursor({400, 300});
    ASSERT_TRUE(overlays.show_result({.text = "Bonjour", .tokens = TokenCounts{12, 30, 42}}));

    // The page answers inside the emit, before the show starts waiting: one emit is enough.
    const auto shows = shell.emitted("result-overlay:result-overlay-show");
    ASSERT_EQ(shows.size(), 1U);
    const Json& payload = shows.front();
    EXPECT_EQ(payload["text"], "Bonjour");
    EXPECT_EQ(payload["total_tokens"], 42);
    EXPECT_EQ(payload["copied_label"], "Copied!");
    EXPECT_EQ(payload["popup_scale"], 1.4);
    EXPECT_TRUE(payload["response_duration_secs"].is_null());
    EXPECT_EQ(payload.size(), 19U);
    std::vector<std::string> keys;
    // Walks the payload in its own order, so this checks the order of the keys as they are sent
    // and not just which ones are there.
    for (const auto& [key, value] : payload.items()) keys.push_back(key);
    EXPECT_TRUE(std::ranges::is_sorted(keys));

    const auto window = shell.window("result-overlay");
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.width, 280);    // 200 x 1.4
    EXPECT_EQ(window.frame.x, 450);  // right of the cursor and below it
    EXPECT_EQ(window.frame.y, 400);
    EXPECT_EQ(calls.all(), std::vector<std::string>{"result dismiss true"});
    // A show listens for the page's answer and must take its listener away again, or one would be
    // left behind by each show.
    EXPECT_EQ(shell.listener_count(), 0U);

    overlays.dismiss_result();
    EXPECT_FALSE(shell.window("result-overlay").visible);
    // Dismissing a result does not give the keyboard back by itself; the caller asks for that, and
    // the window noted at the show, 42, is activated.
    overlays.restore_foreground(OverlayKind::result);
    EXPECT_EQ(calls.all().back(), "activate 42");
}

TEST_F(OverlaysTest, TheAudioPreviewHandsTheKeyboardBackToTheProgramItShowedOver) {
    overlays.show_audio_preview({});
    EXPECT_TRUE(shell.window("audio-preview").visible);
    EXPECT_TRUE(calls.all().empty()) << "showing takes nothing from the program";
    overlays.hide_audio_preview();
    EXPECT_FALSE(shell.window("audio-preview").visible);
    // Unlike a result, the preview needs no separate call: hiding it activates the program that
    // was in front.
    EXPECT_EQ(calls.all(), std::vector<std::string>{"activate 42"});
}

TEST_F(OverlaysTest, APageThatNeverAnswersIsAskedAgainThenMadeAnewAndStillShown) {
    shell.set_pages_answer(false);
    ASSERT_TRUE(overlays.show_paste_trigger("Press Enter to paste", 0));
    // The three events are the first request, the repeat to the same page, and the one to the page
    // made anew. That is why there are two opens, the window's first and its replacement, but one
    // close.
    EXPECT_EQ(shell.emitted("paste-trigger-overlay:paste-trigger-show").size(), 3U);
    const auto actions = shell.actions();
    EXPECT_EQ(std::ranges::count(actions, "paste-trigger-overlay: open"), 2);
    EXPECT_EQ(std::ranges::count(actions, "paste-trigger-overlay: close"), 1);
    EXPECT_TRUE(shell.window("paste-trigger-overlay").visible);
}

TEST_F(OverlaysTest, ThePromptLibraryKeepsThePagesHeightWithinWhatTheListMayTake) {
    // The default zoom is 1.4: the list is 588 wide and between 210 and 980 high.
    overlays.resize_prompt_library(100);  // no window yet: nothing to size, nothing remembered
    ASSERT_TRUE(overlays.show_prompt_library({300, 200}));
    // Sizes are base values times the zoom: 420 x 1.4 = 588 wide and 520 x 1.4 = 728 high before
    // the page has asked for a height.
    EXPECT_EQ(shell.window("prompt-library-overlay").width, 588);
    EXPECT_EQ(shell.window("prompt-library-overlay").height, 728);
    EXPECT_EQ(shell.emitted("prompt-library-overlay:pl-overlay-shown").front()["scale"], 1.4);

    // The page asks in unzoomed units. 300 becomes 420; 100 becomes 140 and is raised to 210; 2000
    // becomes 2800 and is cut to 980. A height that is not a number ends at the lower bound.
    for (const auto& [asked, height] :
         std::vector<std::pair<double, int>>{{100, 210}, {2000, 980}, {std::nan(""), 210}, {300, 420}}) {
        overlays.resize_prompt_library(asked);
        EXPECT_EQ(shell.window("prompt-library-overlay").height, height) << asked;
        EXPECT_EQ(shell.window("prompt-library-overlay").width, 588);
    }
    overlays.hide_prompt_library();
    EXPECT_FALSE(shell.window("prompt-library-overlay").visible);
    EXPECT_EQ(calls.all().back(), "pl dismiss false");

    // The next show keeps the page's height, and places the window as if it were at its tallest.
    ASSERT_TRUE(overlays.show_prompt_library({300, 200}));
    EXPECT_EQ(shell.window("prompt-library-overlay").height, 420);
    EXPECT_TRUE(shell.window("prompt-library-overlay").visible);
}

TEST_F(OverlaysTest, ThePromptLibraryTakesTheKeyboardOnlyWhileTheUserTypesInIt) {
    overlays.set_prompt_library_focusable(true);  // no window yet: nothing happens
    EXPECT_TRUE(calls.all().empty());

    ASSERT_TRUE(overlays.show_prompt_library({300, 200}));
    // Drops the opening and showing of the window, so that the list below holds what the focus
    // calls and the hides did.
    shell.clear_actions();
    overlays.set_prompt_library_focusable(true);
    overlays.set_prompt_library_focusable(false);
    overlays.set_prompt_library_focusable(true);
    overlays.hide_prompt_library();
    // A second hide finds the window already unable to take focus and must not change it again,
    // which is why the list below ends after four changes.
    overlays.hide_prompt_library();
    const auto focus_changes = [&] {
        std::vector<std::string> seen;
        for (const auto& action : shell.actions())
            if (action.ends_with("focusable")) seen.push_back(action);
        return seen;
    };
    EXPECT_EQ(focus_changes(),
              (std::vector<std::string>{
                  "prompt-library-overlay: focusable", "prompt-library-overlay: not focusable",
                  "prompt-library-overlay: focusable", "prompt-library-overlay: not focusable"}));
    // Escape is the page's while it types; the program it came from gets the keyboard back.
    EXPECT_EQ(calls.all(),
              (std::vector<std::string>{"pl dismiss false", "activate 42", "pl dismiss true",
                                        "pl dismiss false", "pl dismiss false", "pl dismiss false"}));
}

// Each round lets one answer come in and tells from the shell's log whether it was accepted: an
// ignored answer leads to a window being opened. The ignored case goes first because the window's
// own first opening happens in that round and would count against an accepted answer.
TEST_F(OverlaysTest, AnAnswerCountsUnlessItNamesAnotherWindow) {
    shell.set_pages_answer(false);
    for (auto [answer, heard] : {std::pair{R"({"label":"chat-overlay"})", false},
                                 {R"({"label":"recording-overlay"})", true},
                                 {"{}", true},
                                 {"not json", true}}) {
        shell.clear_actions();
        // show_processing blocks until the page answers or the waits run out, so the answer has to
        // come from another thread. It is sent once a listener exists; sent earlier, nobody would
        // hear it.
        std::jthread page([&] {
            eventually([&] { return shell.listener_count() > 0; });
            shell.page_emits("overlay-ready", answer);
        });
        overlays.show_processing(10, 10);
        page.join();
        const auto actions = shell.actions();
        EXPECT_EQ(std::ranges::count(actions, "recording-overlay: open") == 0, heard) << answer;
    }
}

TEST_F(OverlaysTest, OnlyTheLatestShowsTimerHidesTheResult) {
    std::latch release(1);
    // The fake clock calls this in place of sleeping. Holding the 5 s sleep at the latch keeps the
    // first timer pending until the test has cancelled it.
    clock.on_sleep = [&](std::chrono::milliseconds slept) {
        if (slept == 5s) release.wait();
    };
    ASSERT_TRUE(overlays.show_result({.text = "first", .duration_secs = 5}));
    overlays.cancel_result_timer();
    release.count_down();
    // Gives the released timer time to wake and, if its cancellation were not noticed, to hide the
    // window. Absence cannot be polled for, so this is a plain wait.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(shell.window("result-overlay").visible);

    // The latch stays open once counted down, so this show's 5 s sleep returns at once and the
    // timer soon hides the window.
    ASSERT_TRUE(overlays.show_result({.text = "second", .duration_secs = 5}));
    // The timer's task parks the window before it turns the dismiss hook off.
    EXPECT_TRUE(eventually([&] {
        return !shell.window("result-overlay").visible && calls.all().back() == "result dismiss false";
    })) << calls.all().back();
}

// The first show's timer fires after the second show has begun but before it has its answer.
// Starting a show must already make the earlier timer stale, or that timer would park the window
// the second result is about to use.
TEST_F(OverlaysTest, AnEarlierTimerThatEndsWhileTheNextPageIsSlowLeavesTheNextResultShown) {
    // Five seconds is far longer than the page thread needs, so no repeat is sent and the number
    // of events equals the number of shows.
    Overlays slow{shell, tasks, clock, {.first_answer = 5s}};
    std::latch first_timer_ends(1);
    clock.on_sleep = [&](std::chrono::milliseconds slept) {
        if (slept == 5s) first_timer_ends.wait();
    };
    shell.set_pages_answer(false);
    const auto shows = [&] { return shell.emitted("result-overlay:result-overlay-show").size(); };
    const auto answer = [&] { shell.page_emits("overlay-ready", R"({"label":"result-overlay"})"); };
    std::jthread page([&] {
        eventually([&] { return shows() == 1; });
        answer();
        // The second page takes its time, and the first show's timer ends meanwhile.
        eventually([&] { return shows() == 2; });
        first_timer_ends.count_down();
        std::this_thread::sleep_for(100ms);
        answer();
    });
    ASSERT_TRUE(slow.show_result({.text = "first", .duration_secs = 5}));
    // A duration of 0 starts no timer, so only the first show's timer could hide this result.
    ASSERT_TRUE(slow.show_result({.text = "second", .duration_secs = 0}));
    page.join();
    std::this_thread::sleep_for(100ms);
    const auto window = shell.window("result-overlay");
    EXPECT_TRUE(window.visible);
    EXPECT_NE(window.frame.x, -10000) << "shown in place, not where a hidden overlay waits";
}

TEST_F(OverlaysTest, AnExpiredCountdownDropsThePasteAndLeavesTheClipboard) {
    ASSERT_TRUE(overlays.show_paste_trigger("Press Enter to paste", 3));
    ASSERT_TRUE(
        eventually([&] { return !shell.emitted("paste-trigger-overlay:paste-trigger-dismiss").empty(); }));
    // With 3 seconds to go the page is told what is left after each one: 2, 1, then 0. The fake
    // clock does not make the test wait for them.
    std::vector<Json> ticks = shell.emitted("paste-trigger-overlay:paste-trigger-countdown");
    EXPECT_EQ(ticks,
              (std::vector<Json>{Json{{"remaining", 2}}, Json{{"remaining", 1}}, Json{{"remaining", 0}}}));
    // The page hears of the dismissal before both hooks have run, so the hooks are waited for
    // separately.
    EXPECT_TRUE(eventually([&] { return calls.all().size() == 2; }));
    // The false means that the paste is dropped without restoring the clipboard; a user who
    // cancels gets true, as the next test shows.
    EXPECT_EQ(calls.all(), (std::vector<std::string>{"drop paste false", "activate 42"}));
    EXPECT_FALSE(shell.window("paste-trigger-overlay").visible);
    EXPECT_EQ(shell.window("paste-trigger-overlay").scripts.size(), 1U);
}

TEST_F(OverlaysTest, AHiddenCountdownStopsWithoutDismissing) {
    std::latch release(1);
    // Holds the countdown in its first second, so the hide surely comes before the first tick.
    // After the release the task must find that it is out of date and end without a tick, a
    // dismissal or a hook call.
    clock.on_sleep = [&](std::chrono::milliseconds slept) {
        if (slept == 1s) release.wait();
    };
    ASSERT_TRUE(overlays.show_paste_trigger("Click target to paste", 30));
    overlays.hide_paste_trigger();
    release.count_down();
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(shell.emitted("paste-trigger-overlay:paste-trigger-countdown").empty());
    EXPECT_TRUE(shell.emitted("paste-trigger-overlay:paste-trigger-dismiss").empty());
    EXPECT_TRUE(calls.all().empty());

    overlays.cancel_pending_paste();
    EXPECT_EQ(calls.all(), (std::vector<std::string>{"drop paste true", "activate 42"}));
}

// Shows that a hide overtakes a show which is still waiting: the late answer must neither bring
// the window up nor start the 3 second countdown.
TEST_F(OverlaysTest, APasteThatComesWhileAPageIsSlowToShowKeepsTheOverlayAway) {
    // The trigger is armed while the page still takes its time; it pastes and hides before the page
    // answers: while the first page is waited for, or after it was made anew and shown again.
    const auto shows = [&] { return shell.emitted("paste-trigger-overlay:paste-trigger-show").size(); };
    // The third show goes to the page made anew, which is on screen by then.
    const std::vector<std::tuple<const char*, OverlayWaits, std::size_t>> cases{
        {"slow page", {.first_answer = 5s}, 1},
        {"page made anew", {.first_answer = 20ms, .retry_answer = 300ms}, 3},
    };
    shell.set_pages_answer(false);
    for (const auto& [name, waits, shows_before_trigger] : cases) {
        Overlays slow{shell, tasks, clock, waits};
        // The shell keeps its events from one case to the next, so each case counts from where the
        // earlier one ended.
        const std::size_t earlier = shows();
        std::jthread trigger([&] {
            eventually([&] { return shows() - earlier == shows_before_trigger; });
            slow.hide_paste_trigger();
            shell.page_emits("overlay-ready", R"({"label":"paste-trigger-overlay"})");
        });
        // Being overtaken by a hide is no error, so the show still reports success.
        ASSERT_TRUE(slow.show_paste_trigger("Press Enter to paste", 3)) << name;
        trigger.join();
        EXPECT_FALSE(shell.window("paste-trigger-overlay").visible) << name;
        // No countdown runs on for it, to dismiss a later paste or drop it.
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(shell.emitted("paste-trigger-overlay:paste-trigger-countdown").empty()) << name;
        EXPECT_TRUE(shell.emitted("paste-trigger-overlay:paste-trigger-dismiss").empty()) << name;
        // Removes the window so that the next case starts by opening its own, with the same
        // sequence of shows.
        ASSERT_TRUE(shell.close_window("paste-trigger-overlay"));
    }
}

TEST_F(OverlaysTest, ARefusedWindowIsTheShowsError) {
    shell.set_refuse_windows(true);
    const auto shown = overlays.show_result({.text = "x"});
    ASSERT_FALSE(shown);
    EXPECT_EQ(shown.error(), "Failed to create overlay 'result-overlay': the desktop refused the window");
    overlays.hide_paste_trigger();  // nothing to hide
    EXPECT_EQ(overlays.generation(OverlayKind::paste_trigger), 1U);
}

// The window position is in physical pixels and its size in logical ones. The width drops from 280
// to 140, so the left edge moves by half the difference, 70, times the monitor's scale of 1.5: 105
// pixels, from 1000 to 1105. The centre stays at 1210.
TEST_F(OverlaysTest, ProcessingNarrowsTheRecordingWindowAboutItsCentre) {
    shell.set_monitors({{.area = {0, 0, 3000, 2000}, .scale = 1.5}});
    ASSERT_TRUE(overlays.show_recording(1000, 0));
    EXPECT_EQ(shell.emitted("recording-overlay:overlay-state").front()["state"], "recording");
    ASSERT_TRUE(shell.move_window("recording-overlay", {1000, 0}));

    overlays.set_processing();
    const auto window = shell.window("recording-overlay");
    EXPECT_EQ(window.frame.x, 1105);
    EXPECT_EQ(window.width, 140);
    EXPECT_EQ(window.height, 84);
    EXPECT_EQ(calls.all(), std::vector<std::string>{"processing cancel true"});

    // Once the window shows processing, hiding the recording must not end it: the cancel hook
    // stays on until hide_processing.
    overlays.hide_recording();
    EXPECT_EQ(calls.all().size(), 1U);
    overlays.hide_processing();
    EXPECT_EQ(calls.all().back(), "processing cancel false");
    EXPECT_FALSE(shell.window("recording-overlay").visible);
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// The guard starts processing when it is built and ends it when its scope closes. With false it
// opens no window but still switches the cancel hook on and off; after disarm it leaves both the
// window and the hook as they are.
TEST_F(OverlaysTest, ARunsGuardEndsOnlyTheFeedbackItStarted) {
    {
        const ProcessingGuard quiet(overlays, false);
    }
    EXPECT_EQ(calls.all(), (std::vector<std::string>{"processing cancel true", "processing cancel false"}));
    EXPECT_FALSE(shell.has_window("recording-overlay"));

    overlays.prewarm();
    {
        const ProcessingGuard shown(overlays, true);
        EXPECT_TRUE(shell.window("recording-overlay").visible);
    }
    EXPECT_FALSE(shell.window("recording-overlay").visible);

    calls.list.lock()->clear();
    {
        ProcessingGuard cancelled(overlays, true);
        cancelled.disarm();
    }
    EXPECT_EQ(calls.all(), std::vector<std::string>{"processing cancel true"});
    EXPECT_TRUE(shell.window("recording-overlay").visible);
}

// The run's two calls must return at once although the page may take five seconds. Both are queued
// in order, so the hide cannot pass the show and leave the overlay standing.
TEST_F(OverlaysTest, ARunNeverWaitsForItsProcessingOverlayWhichStillShowsAndThenHides) {
    overlays.prewarm();
    shell.set_pages_answer(false);
    Overlays slow{shell, tasks, clock, {.first_answer = 5s}};
    OverlaysForRuns runs{slow, shell, tasks};
    shell.clear_actions();
    const auto started = std::chrono::steady_clock::now();
    runs.show_processing();
    runs.hide_processing();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);

    // The hide waits behind the show, which waits for its page.
    ASSERT_TRUE(eventually([&] { return !shell.emitted("recording-overlay:overlay-state").empty(); }));
    shell.page_emits("overlay-ready", R"({"label":"recording-overlay"})");
    // A window that is not visible is also what one sees before the show, so the number of logged
    // actions is checked too, to tell that the show has taken place.
    ASSERT_TRUE(
        eventually([&] { return !shell.window("recording-overlay").visible && shell.actions().size() > 4; }));
    std::vector<std::string> showing;
    for (const auto& action : shell.actions())
        if (action.ends_with("show on top") || action.ends_with("hide")) showing.push_back(action);
    EXPECT_EQ(showing,
              (std::vector<std::string>{"recording-overlay: show on top", "recording-overlay: hide"}));
}

}  // namespace
}  // namespace bw
