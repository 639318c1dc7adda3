/*
 * Drives whole runs from a trigger to its delivery. A test gives a RunDesk a clipboard, a
 * selection and some actions, presses an action or trigger id, then compares the recorded pastes,
 * overlays, shell events, history and clipboard. Most checks read those records straight after the
 * press, so they rely on the run being over when it returns; the prompt-library tests wait for
 * theirs instead. The panel tests enter through the app's commands, and the main-window test calls
 * the router directly. Since clipboard, history and pending paste carry over from press to press
 * within one desk, the order of presses in a test matters.
 */
#include "application/orchestration/action_run.h"

#include "application/orchestration/overlays_for_runs.h"
#include "application/orchestration/trigger_router.h"
#include "application/overlays/overlays.h"
#include "application/post_pipeline.h"
#include "config/settings.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_foreground.h"
#include "fakes/fake_shell.h"
#include "infrastructure/clipboard/pending_paste.h"
#include "support/app/custom_api_service.h"
#include "support/app/run_desk.h"
#include "support/captured_log.h"
#include "support/checks.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// No connection is named, so such an action is served by the desk's default service, which counts
// its calls in `calls` and answers with the text in capitals.
ActionDefinition ai_action(std::string id, ExecutionMode mode, bool auto_copy) {
    return {.id = std::move(id),
            .mode = ActionMode::ai_transform,
            .hotkey_execution_mode = mode,
            .auto_copy_before = auto_copy,
            .prompt_text = "Shout it"};
}

// Runs four modes with and without auto-copy, eight runs in all, each on a fresh desk so that no
// clipboard or history entry leaks from one case into the next.
TEST(HotkeyRun, EachModeDeliversWhereItSaysWithAndWithoutAutoCopy) {
    struct Case {
        ExecutionMode mode;
        bool pastes;
        // True when the clipboard holds the result after the run, false when it holds the user's
        // own text.
        bool result_stays;
        bool shows_overlay;
    };
    for (const bool auto_copy : {true, false})
        for (const auto& c : {Case{ExecutionMode::paste, true, false, false},
                              Case{ExecutionMode::paste_clipboard, true, true, false},
                              Case{ExecutionMode::clipboard, false, true, false},
                              Case{ExecutionMode::overlay, false, false, true}}) {
            SCOPED_TRACE(fmt::format("{} auto_copy={}", name_of(c.mode), auto_copy));
            RunDesk desk;
            // Without auto-copy the user has copied the text already.
            desk.app.clipboard->copy_by_user({.text = "héllo мир"});
            // The selection equals the text copied above, so both ways of getting the input must
            // lead to the same result.
            if (auto_copy) desk.selection = "héllo мир";
            desk.add(ai_action("a1", c.mode, auto_copy));
            desk.press("a1");

            // The desk's service raises ASCII letters only: "héllo" becomes "HéLLO" and "мир"
            // stays as it is. Text damaged on its way through the clipboard, the request or the
            // history would show up here.
            const auto expected = std::string("HéLLO мир");
            EXPECT_EQ(desk.pasted.copy(), c.pastes ? std::vector{expected} : std::vector<std::string>{});
            // In paste mode the result passes through the clipboard as well, but the user's text
            // is back by the end of the run. Only paste_clipboard and clipboard leave the result
            // there.
            EXPECT_EQ(desk.app.clipboard->text(), c.result_stays ? expected : "héllo мир");
            const auto shown = desk.overlays->shown();
            EXPECT_EQ(std::ranges::count(shown, "result: " + expected), c.shows_overlay ? 1 : 0);
            // The processing overlay is shown once in every mode, including those that never show
            // a result overlay.
            EXPECT_EQ(std::ranges::count(shown, "processing: show"), 1);
            const auto history = desk.history();
            ASSERT_FALSE(history.empty());
            EXPECT_EQ(history.front().output_full, expected);
            EXPECT_EQ(history.front().status, HistoryStatus::success);
            // The pages get exactly one true and one false, in that order; a missing false would
            // leave them showing a run that has ended.
            EXPECT_EQ(desk.app.shell->emitted("action-executing"), (std::vector<Json>{true, false}));
            EXPECT_FALSE(desk.app.state().action_running);
        }
}

TEST(HotkeyRun, ACustomServiceConnectionRunsEveryStepAndPastesItsAnswer) {
    RunDesk desk;
    CustomApiService jobs;
    desk.selection = "copied text";
    auto action = ai_action("jobs", ExecutionMode::paste, true);
    // connect() returns the id of a connection made in this app, and naming it in the action is
    // what takes the run away from the default service.
    action.llm_connection_id = jobs.connect(desk.app);
    desk.add(action);
    desk.press("jobs");

    EXPECT_EQ(desk.pasted.copy(), std::vector<std::string>{"Hello"});
    // The prompt is read under its lock. It must contain the selection, which shows that auto-copy
    // ran before the request was built.
    EXPECT_THAT(*jobs.prompt.lock(), testing::HasSubstr("copied text"));
    EXPECT_EQ(jobs.polls, 3);
    EXPECT_EQ(desk.calls, 0) << "the action's own connection serves it, not the default one";
    const auto history = desk.history();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.front().status, HistoryStatus::success);
    EXPECT_EQ(history.front().output_full, "Hello");
}

// Traces "a b" through two steps: the local transform replaces the space to give "a-b", and the AI
// step raises that to "A-B".
TEST(HotkeyRun, AChainFeedsEachStepThePreviousResultAndPastesTheLast) {
    RunDesk desk;
    desk.selection = "a b";
    auto& first =
        desk.add({.id = "spaced",
                  .mode = ActionMode::local_transform,
                  .auto_copy_before = true,
                  .local_transform_config = LocalTransformConfig{.pattern = " ", .replacement = "-"}});
    // The link is set through the reference that add() returned, so it changes the action the desk
    // runs and not a copy of it.
    first.chained_action_id = "loud";
    // Without auto-copy this step takes its input from the step before it.
    desk.add(ai_action("loud", ExecutionMode::paste, false));
    desk.press("spaced");

    EXPECT_EQ(desk.pasted.copy(), std::vector<std::string>{"A-B"});
    // What comes back after the paste is the selection that auto-copy put on the clipboard.
    // Neither "a-b" nor "A-B" stays behind.
    EXPECT_EQ(desk.app.clipboard->text(), "a b");
    const auto steps = desk.app.shell->emitted("chain-step");
    ASSERT_EQ(steps.size(), 2u);
    // Steps are numbered from 1, so the second event, at index 1, carries step 2.
    EXPECT_EQ(steps[1], (Json{{"action_name", "loud"}, {"step", 2}}));
    const auto history = desk.history();
    ASSERT_GE(history.size(), 2u);
    // History has the newest entry first: the final result is at 0 and the step before it at 1,
    // with a status of its own that tells it from a finished run.
    EXPECT_EQ(history[0].output_full, "A-B");
    EXPECT_EQ(history[1].status, HistoryStatus::success_chain_step);
    EXPECT_EQ(history[1].output_full, "a-b");
}

// Follows one held result through four endings on the same desk: a plain paste, a paste after the
// user copied something else, a trigger with nothing waiting, and a paste whose keys are refused.
TEST(HotkeyRun, APasteTriggerPastesTheResultAndPutsBackTheUsersLatestCopy) {
    RunDesk desk;
    // One pixel takes 1 x 1 x 4 = 4 bytes, which is the length given to the string.
    const ClipboardImage picture{.width = 1, .height = 1, .rgba = std::string("\x01\x02\x03\xff", 4)};
    desk.app.clipboard->copy_by_user({.image = picture});
    desk.add({.id = "a1",
              .mode = ActionMode::static_text_paste,
              .hotkey_execution_mode = ExecutionMode::paste,
              .paste_trigger_mode = PasteTriggerMode::wait_for_enter,
              .prompt_text = "Kind regards"});

    // The picture that was there before the run comes back.
    desk.press("a1");
    // The run has ended, but the result only waits; the paste needs the second trigger.
    EXPECT_TRUE(desk.pasted.copy().empty());
    EXPECT_EQ(desk.overlays->shown().back(), "paste trigger: Press Enter to paste (30s)");
    desk.press(std::string(trigger_id::paste_trigger));
    EXPECT_EQ(desk.pasted.copy(), std::vector<std::string>{"Kind regards"});
    EXPECT_EQ(desk.app.clipboard->content().image, picture);

    // A copy made while the result waited is not what is pasted, and is what comes back.
    desk.press("a1");
    desk.app.clipboard->copy_by_user({.text = "copied meanwhile"});
    desk.press(std::string(trigger_id::paste_trigger));
    // The same text twice shows that the held result is put on the clipboard again just before
    // Ctrl+V. Otherwise the second paste would have been "copied meanwhile".
    EXPECT_EQ(desk.pasted.copy(), (std::vector<std::string>{"Kind regards", "Kind regards"}));
    EXPECT_EQ(desk.app.clipboard->text(), "copied meanwhile");
    // An empty take() shows that the delivery used up the pending result, which is why the next
    // Enter does nothing.
    EXPECT_FALSE(desk.app.state().pending_paste->take());

    // A second Enter has nothing left to paste.
    desk.press(std::string(trigger_id::paste_trigger));
    EXPECT_EQ(desk.pasted.copy().size(), 2u);

    // A Ctrl+V that cannot be sent leaves the user's clipboard as it was.
    desk.press("a1");
    // Set only after the action has run, so that the refusal hits the Ctrl+V of the trigger.
    desk.keys->refusal = "no input device";
    desk.press(std::string(trigger_id::paste_trigger));
    EXPECT_EQ(desk.pasted.copy().size(), 2u);
    EXPECT_EQ(desk.app.clipboard->text(), "copied meanwhile");
}

TEST(HotkeyRun, AWaitingResultThatExpiresIsGoneAndLeavesTheClipboard) {
    RunDesk desk;
    desk.add({.id = "s",
              .mode = ActionMode::static_text_paste,
              .paste_trigger_mode = PasteTriggerMode::wait_for_click,
              .prompt_text = "Hi"});
    desk.press("s");
    // The generation names the result that is waiting now. Passing it to expire_pending_paste
    // expires that result at once, without waiting for a timer.
    const auto generation = desk.app.state().pending_paste->generation();
    // This copy comes after the result began to wait, so the expiry must not replace it with an
    // older clipboard.
    desk.app.clipboard->copy_by_user({.text = "mine"});
    expire_pending_paste(desk.app.state(), generation);
    desk.press(std::string(trigger_id::paste_trigger));
    EXPECT_TRUE(desk.pasted.copy().empty());
    EXPECT_EQ(desk.app.clipboard->text(), "mine");
    // The hide is still the last overlay event after the late trigger, so that press brought
    // nothing back on screen.
    EXPECT_EQ(desk.overlays->shown().back(), "paste trigger: hide");
}

// Covers two ways to reach a failing clipboard write: the trigger for a waiting result, and a
// chain run from its first step. Pasting after such a failure would insert the user's old text in
// place of the result.
TEST(HotkeyRun, AResultThatCannotBeWrittenIsNeverPasted) {
    RunDesk desk;
    desk.add({.id = "w",
              .mode = ActionMode::static_text_paste,
              .paste_trigger_mode = PasteTriggerMode::wait_for_enter,
              .prompt_text = "Held"});
    auto& chained = desk.add({.id = "c", .mode = ActionMode::static_text_paste, .prompt_text = "First"});
    chained.chained_action_id = "w";
    desk.app.clipboard->copy_by_user({.text = "old"});
    // Pressed while writes still work, so that a result is waiting when they begin to fail.
    desk.press("w");
    desk.app.clipboard->fail_writes("locked by another program");
    desk.press(std::string(trigger_id::paste_trigger));
    desk.press("c");
    // No key at all was sent, so neither run got as far as Ctrl+V.
    EXPECT_TRUE(desk.keys->sent().empty());
    const auto errors = desk.app.shell->emitted("action-error");
    ASSERT_EQ(errors.size(), 2u);
    // The waiting result is told of as undelivered, and the chain as stopped.
    for (const auto& [error, category] : {std::pair{errors[0], "delivery"}, {errors[1], "chain"}}) {
        // Both errors carry the clipboard's own message, and the category tells them apart. They
        // come in the order of the presses, the waiting result first.
        EXPECT_EQ(error["category"], category);
        EXPECT_EQ(error["message"], "Failed to write text to clipboard: locked by another program");
    }
}

TEST(HotkeyRun, EscapeDuringASlowCallPastesAndRecordsNothing) {
    RunDesk desk;
    desk.selection = "secret";
    // The desk runs this hook while the service call is under way, so both presses arrive in the
    // middle of the first run.
    desk.during_call = [&] {
        // A second press while the first runs is ignored.
        desk.press("a1");
        desk.press(std::string(trigger_id::processing_cancel));
    };
    desk.add(ai_action("a1", ExecutionMode::paste, true));
    desk.press("a1");
    // One call in total: the nested press of "a1" started no second run.
    EXPECT_EQ(desk.calls, 1);
    EXPECT_TRUE(desk.pasted.copy().empty());
    // A cancelled run leaves no history entry, not even a failed one, so the selected text is not
    // kept.
    EXPECT_TRUE(desk.history().empty());
    EXPECT_TRUE(desk.app.shell->emitted("action-error").empty());
    // The flag is down again once the run is over; left up, it would still mark a cancel when the
    // next run starts.
    EXPECT_FALSE(desk.app.state().processing_cancelled);
}

// A service failure is told in three places, the error event, the result overlay and the history,
// while the clipboard keeps the user's text.
TEST(HotkeyRun, AFailingServiceShowsItsErrorAndPastesNothing) {
    RunDesk desk;
    desk.status = 503;
    desk.app.clipboard->copy_by_user({.text = "text"});
    desk.add(ai_action("a1", ExecutionMode::paste, false));
    desk.press("a1");
    EXPECT_TRUE(desk.pasted.copy().empty());
    const auto errors = desk.app.shell->emitted("action-error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["category"], "provider_error");
    EXPECT_EQ(errors[0]["level"], "error");
    EXPECT_EQ(errors[0]["bring_to_front"], true);
    const std::string message = errors[0]["message"];
    // The overlay shows the same message as the event, so the text is taken from the event and not
    // written out here.
    EXPECT_EQ(std::ranges::count(desk.overlays->shown(), "result: " + message), 1);
    ASSERT_EQ(desk.history().size(), 1u);
    EXPECT_EQ(desk.history()[0].status, HistoryStatus::error);
    EXPECT_EQ(desk.app.clipboard->text(), "text");
}

// No selection is set on the desk, so the copy yields nothing. The run must stop before the
// service is called, and the copied files must still be on the clipboard.
TEST(HotkeyRun, AnAutoCopyThatFindsNoSelectionStopsTheRun) {
    RunDesk desk;
    desk.app.clipboard->copy_by_user({.files = {"/tmp/a.txt"}});
    desk.add(ai_action("a1", ExecutionMode::paste, true));
    desk.press("a1");
    EXPECT_EQ(desk.calls, 0);
    EXPECT_EQ(desk.app.clipboard->content().files, std::vector<std::string>{"/tmp/a.txt"});
    const auto errors = desk.app.shell->emitted("action-error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["category"], "auto_copy");
    // Nothing selected counts as a warning, unlike the failing service above, which reports an
    // error.
    EXPECT_EQ(errors[0]["level"], "warning");
}

TEST(TriggerRouter, RepastesTheLastResultAndCancelsAWaitingOneWithoutKeys) {
    RunDesk desk;
    // With no earlier result, repaste sends no keys.
    desk.press(std::string(trigger_id::repaste));
    EXPECT_TRUE(desk.keys->sent().empty());

    desk.add({.id = "s", .mode = ActionMode::static_text_paste, .prompt_text = "Signed"});
    desk.app.clipboard->copy_by_user({.text = "before"});
    desk.press("s");
    desk.app.clipboard->copy_by_user({.text = "later"});
    desk.press(std::string(trigger_id::repaste));
    EXPECT_EQ(desk.pasted.copy(), (std::vector<std::string>{"Signed", "Signed"}));
    // Repaste leaves its result on the clipboard: "later" was there before the press and does not
    // come back.
    EXPECT_EQ(desk.app.clipboard->text(), "Signed");

    auto& waiting = desk.add({.id = "w",
                              .mode = ActionMode::static_text_paste,
                              .paste_trigger_mode = PasteTriggerMode::wait_for_enter,
                              .prompt_text = "Held"});
    (void)waiting;
    desk.app.clipboard->copy_by_user({.text = "mine", .html = "<b>mine</b>"});
    desk.press("w");
    // While a result waits it is already on the clipboard, so cancelling has to put the user's
    // content back.
    EXPECT_EQ(desk.app.clipboard->text(), "Held");
    // Taken before the cancel, since the pastes above have sent keys already and only a change in
    // the count matters.
    const auto keys_before = desk.keys->sent().size();
    desk.press(std::string(trigger_id::paste_trigger_cancel));
    EXPECT_EQ(desk.keys->sent().size(), keys_before);
    // The HTML comes back too, so the whole clipboard content was kept and not just its plain
    // text.
    EXPECT_EQ(desk.app.clipboard->content().html, "<b>mine</b>");
    EXPECT_FALSE(desk.app.state().pending_paste->take());

    // A copy made while the result waited is not undone by cancelling it.
    desk.press("w");
    desk.app.clipboard->copy_by_user({.text = "copied meanwhile"});
    desk.press(std::string(trigger_id::paste_trigger_cancel));
    EXPECT_EQ(desk.app.clipboard->text(), "copied meanwhile");
    EXPECT_EQ(desk.keys->sent().size(), keys_before);
}

// The trigger either asks the page to show the window or acts on the window itself, never both:
// each case that expects "show-window" expects no actions.
TEST(TriggerRouter, TheMainTriggerBringsBackAHiddenWindowAndPutsAShownOneAwayByTheWindowMode) {
    struct Case {
        std::optional<FakeShell::Window> main;  ///< none: the window does not exist
        WindowMode mode;
        bool shows;                     ///< through the page, with "show-window"
        std::vector<std::string> acts;  ///< what the core does to the window itself
    };
    const FakeShell::Window hidden{};
    const FakeShell::Window shown{.visible = true};
    // A minimized window is still marked visible. The router has to look at both flags, or this
    // case would minimize the window again instead of bringing it back.
    const FakeShell::Window minimized{.visible = true, .minimized = true};
    const Case cases[] = {
        {std::nullopt, WindowMode::always_taskbar, true, {}},
        {hidden, WindowMode::always_taskbar, true, {}},
        {minimized, WindowMode::always_taskbar, true, {}},
        {shown, WindowMode::always_taskbar, false, {"main: minimize"}},
        {shown, WindowMode::always_tray, false, {"main: hide"}},
        {shown, WindowMode::usually_tray, false, {"main: hide"}},
    };
    for (const auto& c : cases) {
        RunDesk desk;
        if (c.main) {
            // The window is added and then brought into its state by real actions. Those are
            // cleared afterwards, so that only what the router does is left to compare.
            desk.app.shell->add_window("main", {});
            if (c.main->visible) (void)desk.app.shell->act("main", WindowAction::show);
            if (c.main->minimized) (void)desk.app.shell->act("main", WindowAction::minimize);
            desk.app.shell->clear_actions();
        }
        desk.app.state().main_window_mode = [mode = c.mode] { return mode; };
        // No trigger id stands for the main trigger.
        route_hotkey_trigger(desk.app.state(), std::nullopt);
        EXPECT_EQ(desk.app.shell->emitted("show-window").size(), c.shows ? 1u : 0u);
        EXPECT_EQ(desk.app.shell->actions(), c.acts);
    }
}

// Uses real Overlays on the fake shell, because the placement and the return of the keyboard are
// worked out there and the desk's own overlays only record calls.
TEST(TriggerRouter, AResultShowsBesideTheWindowInFrontAndEscapeGivesThatWindowTheKeyboardBack) {
    RunDesk desk;
    auto& state = desk.app.state();
    const auto foreground = std::make_shared<FakeForeground>();
    foreground->focus(42);
    // The window starts at x 100 and is 300 wide, so its right edge is at 400. The cursor at 150
    // lies inside it, which tells placing by window from placing by cursor.
    foreground->place(42, {100, 100, 300, 200});
    state.platform.foreground = foreground;
    desk.app.shell->set_cursor({150, 150});
    Overlays overlays(*desk.app.shell, state.tasks, *desk.app.clock);
    connect_overlays(overlays, state);

    ASSERT_TRUE(state.overlays->show_result({.text = "Hi", .duration_secs = 0}));
    EXPECT_GE(desk.app.shell->window("result-overlay").frame.x, 400);  // right of the window, not the cursor
    desk.press(std::string(trigger_id::result_overlay_dismiss));
    EXPECT_FALSE(desk.app.shell->window("result-overlay").visible);
    EXPECT_EQ(foreground->activated(), std::vector<WindowHandle>{42});
}

TEST(HotkeyRun, ASaveToFileActionSavesTheSelection) {
    RunDesk desk;
    desk.selection = "From the hotkey";
    desk.app.state().settings->lock()->app.default_save_folder = to_text(desk.app.home.path());
    desk.add({.id = "keep",
              .mode = ActionMode::save_to_file,
              .auto_copy_before = true,
              .save_file_config =
                  SaveFileConfig{.save_mode = SaveMode::auto_folder, .filename_template = "{text}"}});
    desk.press("keep");
    // The file name comes from the text through the "{text}" template, with the spaces turned into
    // underscores and ".txt" added.
    const auto saved = desk.app.home / "From_the_hotkey.txt";
    EXPECT_EQ(read_file(saved, no_size_limit).value(), "From the hotkey");
    // For a saved file the history holds the path and not the text.
    EXPECT_EQ(desk.history().front().output_full, to_text(saved));
    // Only the closing false is emitted here, while an AI run sends true first.
    EXPECT_EQ(desk.app.shell->emitted("action-executing"), std::vector<Json>{false});
}

TEST(HotkeyRun, ASpokenActionSpeaksTheSelectionAndNotWhatTheClipboardHeld) {
    for (const auto type : {AudioGenerationType::text_to_speech, AudioGenerationType::sound_effects})
        for (const bool something_selected : {true, false}) {
            RunDesk desk;
            desk.app.clipboard->copy_by_user({.text = "copied an hour ago"});
            if (something_selected) desk.selection = "Read this aloud";
            desk.add({.id = "speak",
                      .mode = ActionMode::audio_generation,
                      .auto_copy_before = true,
                      .audio_gen_config = AudioGenConfig{.generation_type = type},
                      .audio_gen_connection_id = "voices"});
            desk.press("speak");
            // A single copy and no paste, with or without a selection.
            EXPECT_EQ(desk.keys->sent(), std::vector<std::string>{"copy"});
            const auto errors = desk.app.shell->emitted("action-error");
            ASSERT_EQ(errors.size(), 1U);
            // With a selection the run goes on to the service, which is not there; without one it stops
            // before it, the old copy unspoken.
            EXPECT_EQ(errors[0]["category"], something_selected ? "audio_gen" : "auto_copy");
            EXPECT_EQ(desk.app.clipboard->text(),
                      something_selected ? "Read this aloud" : "copied an hour ago");
        }
}

// The speech-to-text requirement turns the press into a recording request. The core sends no keys,
// although auto-copy is on, and passes the execution mode and action id on to the pages.
TEST(HotkeyRun, ASpeechActionHandsTheRecordingToThePages) {
    RunDesk desk;
    desk.add({.id = "dictate",
              .hotkey_execution_mode = ExecutionMode::paste_clipboard,
              .auto_copy_before = true,
              .capability_requirements = {{.capability = Capability::stt}}});
    desk.press("dictate");
    EXPECT_TRUE(desk.keys->sent().empty());
    const auto recordings = desk.app.shell->emitted("start-recording");
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recordings[0]["execution_mode"], "paste_clipboard");
    EXPECT_EQ(recordings[0]["action_id"], "dictate");
}

// Here the caller gets the result or the error as the answer to its command, and the execution
// mode in the request overrides the one the action has for hotkeys.
TEST(PanelRun, AnswersTheResultOrTheReasonItDidNotRun) {
    RunDesk desk;
    desk.selection = "panel";
    desk.add(ai_action("a1", ExecutionMode::paste, true));
    EXPECT_EQ(
        desk.app.ok("execute_action", {{"actionId", "a1"}, {"request", {{"execution_mode", "clipboard"}}}}),
        (Json{{"result", "PANEL"}}));
    EXPECT_EQ(desk.app.clipboard->text(), "PANEL");
    // The clipboard holds "PANEL" at this point; with "exclude" only the prompt "x" is answered,
    // giving "X".
    EXPECT_EQ(
        desk.app.ok("execute_quick_prompt",
                    {{"request",
                      {{"prompt_text", "x"}, {"execution_mode", "overlay"}, {"clipboard_mode", "exclude"}}}}),
        (Json{{"result", "X"}}));

    const std::string big(600'001, 'a');
    // The cases also fix the order of the checks: an oversized prompt for a missing action is
    // refused for its size, so the size is looked at before the action.
    for (const auto& [id, request, error] :
         {std::tuple{"a b", Json::object(), "Invalid action ID format"},
          {"missing", Json{{"prompt", big}}, "Input exceeds maximum allowed size."},
          {"missing", Json::object(), "Action not found"}}) {
        const auto answer = desk.app.call("execute_action", {{"actionId", id}, {"request", request}});
        ASSERT_FALSE(answer) << id;
        EXPECT_EQ(answer.error(), error);
    }
    for (const auto& request :
         {Json{{"execution_mode", nullptr}}, Json{{"audio_input_source", "microphone"}}})
        EXPECT_FALSE(desk.app.call("execute_action", {{"actionId", "a1"}, {"request", request}})) << request;
    desk.status = 500;
    EXPECT_FALSE(desk.app.call("execute_action", {{"actionId", "a1"}, {"request", Json::object()}}));
    EXPECT_TRUE(desk.pasted.copy().empty());

    // Without the processing overlay, Escape still cancels.
    desk.status = 200;
    desk.during_call = [&] { desk.press(std::string(trigger_id::processing_cancel)); };
    // The count is taken first because only this run is of interest; an equal count afterwards
    // means that it showed no processing overlay.
    const auto overlays_before = std::ranges::count(desk.overlays->shown(), "processing: show");
    const auto cancelled =
        desk.app.call("execute_action", {{"actionId", "a1"}, {"request", {{"execution_mode", "clipboard"}}}});
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error(), "Processing cancelled.");
    EXPECT_EQ(std::ranges::count(desk.overlays->shown(), "processing: show"), overlays_before);
}

TEST(Chain, StopsAtARepeatAMissingActionOrTheDailyLimitAndSkipsDisabledSteps) {
    struct Case {
        const char* name;
        std::function<void(RunDesk&)> arrange;
        std::vector<std::string> pasted;
        bool error;
    };
    // The edit runs while the catalog is locked, so it must only touch the action it is given.
    auto change = [](RunDesk& desk, const char* id, const std::function<void(ActionDefinition&)>& edit) {
        auto catalog = desk.app.state().action_catalog->lock();
        for (auto& action : catalog->actions())
            if (action.id == id) edit(action);
    };
    auto link = [&](RunDesk& desk, const char* from, const char* to) {
        change(desk, from, [to](ActionDefinition& action) { action.chained_action_id = to; });
    };
    // The base chain is a to b, and each case changes what follows. From "x", step a gives "xa"
    // and b gives "xab". A repeat or a missing action ends the chain quietly with "xab" pasted. A
    // disabled b adds no letter, but its link is still followed, giving "xac".
    const std::vector<Case> cases{
        {"repeat", [&](RunDesk& desk) { link(desk, "b", "b"); }, {"xab"}, false},
        {"missing", [&](RunDesk& desk) { link(desk, "b", "gone"); }, {"xab"}, false},
        {"disabled",
         [&](RunDesk& desk) {
             change(desk, "b", [](ActionDefinition& action) { action.enabled = false; });
             link(desk, "b", "c");
         },
         {"xac"},
         false},
        {"daily limit",
         [&](RunDesk& desk) {
             // With a limit of 0 the AI step may not call the service. The chain then fails as a
             // whole: the "xab" reached so far is not pasted, and one error is reported.
             desk.app.state().settings->lock()->safety.daily_api_call_limit = 0;
             link(desk, "b", "loud");
         },
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunDesk desk;
        desk.app.clipboard->copy_by_user({.text = "x"});
        // Each step adds its own letter.
        for (const char* id : {"a", "b", "c"})
            desk.add({.id = id,
                      .mode = ActionMode::local_transform,
                      .local_transform_config = LocalTransformConfig{.pattern = "$", .replacement = id}});
        // The steps above use the pattern "$", which matches at the end of the text, so each
        // replacement is appended. "loud" is linked only by the daily-limit case.
        desk.add(ai_action("loud", ExecutionMode::paste, false));
        link(desk, "a", "b");
        // Runs after the base link is set, so that a case can change the finished chain.
        c.arrange(desk);
        desk.press("a");
        EXPECT_EQ(desk.pasted.copy(), c.pasted);
        EXPECT_EQ(desk.app.shell->emitted("action-error").size(), c.error ? 1u : 0u);
        EXPECT_EQ(desk.calls, 0);
    }
}

TEST(PromptLibraryTrigger, ShowsAtTheCursorHidesOnTheNextPressAndFallsBackToTheMainWindow) {
    RunDesk desk;
    desk.app.shell->set_cursor({120, 340});
    desk.press(std::string(trigger_id::prompt_library));
    // The library is shown some time after the press returns. Pressing again before that would not
    // test the hide, as the trigger acts on whether the library is shown.
    ASSERT_TRUE(eventually([&] { return desk.overlays->prompt_library_shown(); }));
    desk.press(std::string(trigger_id::prompt_library));
    desk.press(std::string(trigger_id::prompt_library));
    ASSERT_TRUE(eventually([&] { return desk.overlays->shown().size() == 3; }));
    desk.press(std::string(trigger_id::pl_dismiss));
    // The trigger's own second press is recorded as a hide and Escape as a dismiss, so the two
    // ways of closing stay distinct.
    EXPECT_EQ(desk.overlays->shown(),
              (std::vector<std::string>{"prompt library: show at 120,340", "prompt library: hide",
                                        "prompt library: show at 120,340", "prompt library: dismiss"}));
    EXPECT_TRUE(desk.app.shell->emitted("prompt-library-open").empty());

    // When the overlay cannot show, the request goes to the main window's page instead, and that
    // window is asked to show.
    desk.overlays->refuse_prompt_library = true;
    desk.press(std::string(trigger_id::prompt_library));
    ASSERT_TRUE(eventually([&] { return !desk.app.shell->emitted("prompt-library-open").empty(); }));
    EXPECT_EQ(desk.app.shell->emitted("show-window").size(), 1U);
}

TEST(PromptLibraryTrigger, OpenedFromTheTrayItTooIsDismissedByEscape) {
    RunDesk desk;
    auto& state = desk.app.state();
    constexpr std::uint32_t escape = 0x1B;
    // Opened by a direct call and not by a press, so the call itself has to arm Escape.
    ASSERT_TRUE(open_prompt_library(state, {120, 340}));
    EXPECT_FALSE(state.hotkey_service->lock()->handle_key_press(escape)) << "Escape reaches the program too";
    ASSERT_TRUE(eventually([&] { return desk.overlays->shown().size() == 2; }));
    EXPECT_EQ(desk.overlays->shown().back(), "prompt library: dismiss");

    // A library that cannot show leaves Escape alone.
    desk.overlays->refuse_prompt_library = true;
    EXPECT_FALSE(open_prompt_library(state, {120, 340}));
    // Created just before the key press, so the line found below comes from this Escape and shows
    // that the failed opening armed nothing.
    CapturedLog log;
    state.hotkey_service->lock()->handle_key_press(escape);
    EXPECT_THAT(log.text(), testing::HasSubstr("Escape pressed but no handler active"));
}

}  // namespace
}  // namespace bw
