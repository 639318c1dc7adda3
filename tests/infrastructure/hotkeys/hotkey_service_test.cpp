/*
 * These tests drive the hotkey service through fake input hooks and a fake clock, so key presses
 * and the time between them are exact. A press goes from the hook to the service, which answers at
 * once whether it claims the key and fires the trigger on another thread. Tests therefore check
 * the answer directly but wait for the triggers, and sleep briefly where none may follow. Each
 * start of the hook is a numbered run, counted from 0, which lets a test press keys on a run that
 * has already ended.
 */
#include "infrastructure/hotkeys/hotkey_service.h"

#include "base/tasks.h"
#include "config/settings.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input_hooks.h"
#include "support/checks.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// Windows virtual-key codes, here of the left-hand modifier keys. Letters use their upper-case
// ASCII value, so the V key is 'V' and not 'v'.
constexpr std::uint32_t ctrl = 0xA2;
constexpr std::uint32_t alt = 0xA4;
constexpr std::uint32_t shift = 0xA0;
constexpr std::uint32_t key_v = 'V';
constexpr std::uint32_t key_t = 'T';
constexpr std::uint32_t escape = 0x1B;
constexpr std::uint32_t enter = 0x0D;
constexpr HeldModifiers main_chord{.ctrl = true, .alt = true, .shift = true};
constexpr HeldModifiers ctrl_alt{.ctrl = true, .alt = true};

/// The service with its hook running in `mode`, fed by the test's keys.
struct Hotkeys {
    // Waits for the hook's first run, since a key pressed before it would have no run to go to.
    // The main trigger arrives without an id and is recorded as "main".
    explicit Hotkeys(HotkeyMode mode = HotkeyMode::consume_grab,
                     MainTrigger main = {.hotkey = "<ctrl>+<shift>+<alt>+v"})
        : service([this](std::optional<std::string> id) { fired.lock()->push_back(id.value_or("main")); },
                  main, hooks, clock, tasks) {
        service.start(mode);
        EXPECT_TRUE(hooks->wait_for_runs(1));
    }

    /// The triggers fired so far, once `count` have arrived.
    std::vector<std::string> fired_after(std::size_t count) {
        // Returns once at least `count` have arrived, so it cannot show by itself that no more
        // will come. Tests that need this sleep first and then look at the whole list.
        EXPECT_TRUE(eventually([&] { return fired.copy().size() >= count; }));
        return fired.copy();
    }

    /// Presses `key` with `held` and a pause long enough for the rate limit.
    bool press(std::uint32_t key, HeldModifiers held = {}) {
        // Returns whether the service claimed the key. `held` is what the modifier probe reports,
        // and it stays in force for later presses made directly on the hooks.
        clock.advance(1s);
        hooks->hold(held);
        return hooks->press(key);
    }

    Tasks tasks;
    FakeClock clock;
    std::shared_ptr<FakeInputHooks> hooks = std::make_shared<FakeInputHooks>();
    Guarded<std::vector<std::string>> fired{"Fired"};
    // Declared last, so it is built after what it is given and destroyed before `fired`, which its
    // callback writes to.
    HotkeyService service;
};

TEST(HotkeyService, ConsumingModesSwallowTheHotkeyAndThePassiveModeOnlyListens) {
    for (const auto mode : {HotkeyMode::passive, HotkeyMode::consume_native, HotkeyMode::consume_grab}) {
        Hotkeys hotkeys(mode);
        // Whether a run swallows keys is a property of its mode. The answer to a matching press is
        // true in all three modes, the passive one included.
        EXPECT_EQ(hotkeys.hooks->swallowing(0), mode != HotkeyMode::passive) << name_of(mode);
        EXPECT_TRUE(hotkeys.press(key_v, main_chord));
        EXPECT_FALSE(hotkeys.press(key_v, {.ctrl = true})) << "another chord on the same key passes";
        EXPECT_EQ(hotkeys.fired_after(1), std::vector<std::string>{"main"});
        EXPECT_THAT(hotkeys.hooks->claimable(), testing::Contains(key_v));
    }
}

TEST(HotkeyService, AStoppedOrReplacedHookNeverActsAgain) {
    Hotkeys hotkeys(HotkeyMode::passive);
    hotkeys.service.stop();
    hotkeys.service.start(HotkeyMode::consume_grab);
    ASSERT_TRUE(hotkeys.hooks->wait_for_runs(2));
    hotkeys.hooks->hold(main_chord);
    // The second argument picks the run: 0 is the stopped hook, 1 its replacement. The chord is
    // held, so only the end of run 0 can explain the refusal.
    EXPECT_FALSE(hotkeys.hooks->press(key_v, 0));
    // The old hook's end must not stop the new one.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(hotkeys.service.running());
    EXPECT_TRUE(hotkeys.hooks->press(key_v, 1));
    EXPECT_EQ(hotkeys.fired_after(1), std::vector<std::string>{"main"});

    hotkeys.service.stop();
    EXPECT_FALSE(hotkeys.hooks->press(key_v, 1));
    hotkeys.service.start(HotkeyMode::consume_grab);
    // Runs 0 and 1 have been used, so the first of these two starts makes the third run and this
    // one must not make a fourth.
    hotkeys.service.start(HotkeyMode::consume_grab);
    ASSERT_TRUE(hotkeys.hooks->wait_for_runs(3));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(hotkeys.hooks->runs(), 3) << "a second start while running starts nothing";
}

TEST(HotkeyService, ModifiersSeenBeforeASuspendOrStopDoNotCountAfterIt) {
    Hotkeys hotkeys;
    // These presses reach the service as key events, while press() below tells the probe that
    // nothing is held. The match can then come only from the modifiers the service has noted
    // itself, and no release ever clears them here.
    for (const auto key : {ctrl, shift, alt}) hotkeys.hooks->press(key);
    EXPECT_TRUE(hotkeys.press(key_v)) << "pressed modifiers count when the probe misses them";
    hotkeys.service.set_suspended(true);
    EXPECT_FALSE(hotkeys.press(key_v, main_chord)) << "while suspended nothing is claimed";
    hotkeys.service.set_suspended(false);
    EXPECT_FALSE(hotkeys.press(key_v)) << "a bare key must not fire the main trigger";

    // The same again across a stop and start: the new run must not inherit the noted modifiers, so
    // the bare V passes and the total stays at one.
    for (const auto key : {ctrl, shift, alt}) hotkeys.hooks->press(key);
    hotkeys.service.stop();
    hotkeys.service.start(HotkeyMode::consume_grab);
    ASSERT_TRUE(hotkeys.hooks->wait_for_runs(2));
    EXPECT_FALSE(hotkeys.press(key_v));
    EXPECT_EQ(hotkeys.fired_after(1).size(), 1U);
}

TEST(HotkeyService, ADoublePressFiresWithinTheWindowAndALateOneOnlyRearms) {
    Hotkeys hotkeys(HotkeyMode::consume_grab,
                    {.hotkey = "<ctrl>+<shift>+<alt>+v", .double_tap = true, .double_tap_timeout_ms = 400});
    hotkeys.hooks->hold(main_chord);
    EXPECT_TRUE(hotkeys.hooks->press(key_v)) << "the first press is swallowed and fires nothing";
    // The window includes its end: a gap of exactly 400 ms still makes a pair, and 401 ms below
    // does not.
    hotkeys.clock.advance(400ms);
    hotkeys.hooks->press(key_v);
    EXPECT_EQ(hotkeys.fired_after(1).size(), 1U);

    hotkeys.clock.advance(1s);
    hotkeys.hooks->press(key_v);
    hotkeys.clock.advance(401ms);
    hotkeys.hooks->press(key_v);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(hotkeys.fired.copy().size(), 1U) << "too late: this press is a new first one";
    // The late press counts as a first one, so this press, 300 ms after it, completes a pair and
    // brings the total to two.
    hotkeys.clock.advance(300ms);
    hotkeys.hooks->press(key_v);
    EXPECT_EQ(hotkeys.fired_after(2).size(), 2U);
}

TEST(HotkeyService, TriggersCloserThanTheLimitAreDroppedButEscapeStillFires) {
    Hotkeys hotkeys;
    hotkeys.service.set_chat_dismiss_active(true);
    hotkeys.press(key_v, main_chord);
    // The second match comes 299 ms after the first and fires nothing, yet it is claimed, so that
    // the program does not receive a stray V. Escape follows at the same instant and is not held
    // back by the limit.
    hotkeys.clock.advance(299ms);
    EXPECT_TRUE(hotkeys.hooks->press(key_v)) << "a dropped match is still swallowed";
    hotkeys.hooks->hold({});
    EXPECT_FALSE(hotkeys.hooks->press(escape));
    EXPECT_THAT(hotkeys.fired_after(2), testing::UnorderedElementsAre("main", "__chat_dismiss__"));
}

TEST(HotkeyService, TheArmedPasteHotkeyComesBeforeTheActionThatArmedIt) {
    Hotkeys hotkeys;
    hotkeys.service.update_actions({{.id = "translate", .hotkey = "<ctrl>+<alt>+t"}});
    // Both bindings use the same chord. The armed paste trigger takes the first press and is then
    // spent, so the second press reaches the action.
    hotkeys.service.set_paste_trigger_active(PasteWait::hotkey, "<ctrl>+<alt>+t");
    EXPECT_TRUE(hotkeys.press(key_t, ctrl_alt));
    EXPECT_EQ(hotkeys.fired_after(1), std::vector<std::string>{"__paste_trigger__"});
    EXPECT_TRUE(hotkeys.press(key_t, ctrl_alt));
    EXPECT_EQ(hotkeys.fired_after(2), (std::vector<std::string>{"__paste_trigger__", "translate"}));
}

TEST(HotkeyService, EscapeEndsOnlyTheFirstArmedMomentAndEnterReachesTheProgram) {
    Hotkeys hotkeys;
    hotkeys.service.set_paste_trigger_active(PasteWait::click, std::nullopt);
    // Arming again replaces the wait for a click, so one Escape cancels the paste, the next
    // dismisses the chat and the third finds nothing armed. The left click afterwards fires
    // nothing either.
    hotkeys.service.set_paste_trigger_active(PasteWait::enter, std::nullopt);
    hotkeys.service.set_chat_dismiss_active(true);
    EXPECT_FALSE(hotkeys.press(escape));
    // Triggers fire on threads of their own; waiting for the first one here fixes the order
    // compared below.
    EXPECT_EQ(hotkeys.fired_after(1).size(), 1U);
    EXPECT_FALSE(hotkeys.press(escape));
    EXPECT_FALSE(hotkeys.press(escape));
    hotkeys.hooks->click(MouseButton::left);
    EXPECT_EQ(hotkeys.fired_after(2),
              (std::vector<std::string>{"__paste_trigger_cancel__", "__chat_dismiss__"}));

    hotkeys.service.set_paste_trigger_active(PasteWait::enter, std::nullopt);
    // Enter is not claimed, so the program gets it too. The first press uses up the wait, the
    // second adds nothing and the click brings the total from two to four.
    EXPECT_FALSE(hotkeys.press(enter));
    EXPECT_FALSE(hotkeys.press(enter));
    hotkeys.service.set_paste_trigger_active(PasteWait::click, std::nullopt);
    hotkeys.hooks->click(MouseButton::left);
    EXPECT_EQ(hotkeys.fired_after(4).size(), 4U);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(hotkeys.fired.copy().size(), 4U);
}

TEST(HotkeyService, ActionsRegisterInCatalogOrderAndOnlyWhenEnabled) {
    Hotkeys hotkeys;
    // The disabled action leaves the chord free, and of the two that share it the earlier one
    // wins. An unfinished hotkey does not cost the last action its mouse trigger.
    hotkeys.service.update_actions({{.id = "off", .enabled = false, .hotkey = "<ctrl>+<alt>+t"},
                                    {.id = "first", .hotkey = "<ctrl>+<alt>+t"},
                                    {.id = "second", .hotkey = "<ctrl>+<alt>+t"},
                                    {.id = "mouse only", .hotkey = "<ctrl>+", .mouse_trigger = "ctrl+x2"}});
    hotkeys.press(key_t, ctrl_alt);
    hotkeys.press(key_t, {.ctrl = true, .alt = true, .shift = true});
    EXPECT_EQ(hotkeys.fired_after(2), (std::vector<std::string>{"first", "first"}))
        << "extra modifiers do not prevent a match";

    // Only the last of the four clicks has both the right button and its modifier. The second
    // between them keeps the rate limit from hiding a wrong match.
    for (const auto& [button, held] : {std::pair{MouseButton::left, HeldModifiers{}},
                                       {MouseButton::right, HeldModifiers{.ctrl = true}},
                                       {MouseButton::x2, HeldModifiers{}},
                                       {MouseButton::x2, HeldModifiers{.ctrl = true}}}) {
        hotkeys.clock.advance(1s);
        hotkeys.hooks->hold(held);
        hotkeys.hooks->click(button);
    }
    EXPECT_EQ(hotkeys.fired_after(3).back(), "mouse only");
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(hotkeys.fired.copy().size(), 3U);
}

TEST(HotkeyService, AnUnusableMainHotkeyKeepsTheOneInForce) {
    // One has no key besides its modifiers, one lacks the angle brackets and one has its modifier
    // in capitals. The update is taken whole or not at all, so the middle button must stay unbound
    // too.
    for (const char* unusable : {"<ctrl>+<alt>", "ctrl+alt+b", "<CTRL>+b"}) {
        Hotkeys hotkeys;
        hotkeys.service.update_main_trigger({.hotkey = unusable, .mouse_trigger = "middle"});
        EXPECT_FALSE(hotkeys.press('B')) << unusable << ": the bare key reaches the program";
        hotkeys.press(key_v, main_chord);
        hotkeys.clock.advance(1s);
        hotkeys.hooks->click(MouseButton::middle);
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(hotkeys.fired_after(1), std::vector<std::string>{"main"})
            << unusable << ": nor its mouse trigger changed";
    }
}

TEST(HotkeyService, AHotkeyWithModifiersItCannotReadBindsNoBareKeyAndTheOneInForceStays) {
    Hotkeys hotkeys;
    hotkeys.service.update_actions({{.id = "act", .hotkey = "<ctrl>+<alt>+t"}});
    hotkeys.service.update_chat_hotkey("<ctrl>+<alt>+v", false);
    // "act" keeps its earlier chord, while "new" has none to fall back on and stays unbound.
    // Reading "ctrl+t" as a plain T would take that letter away from every program.
    hotkeys.service.update_actions({{.id = "act", .hotkey = "ctrl+t"}, {.id = "new", .hotkey = "alt+v"}});
    hotkeys.service.update_chat_hotkey("ctrl+b", false);
    hotkeys.service.update_repaste_hotkey("<Ctrl>+v", false);
    for (const std::uint32_t bare : {key_t, key_v, std::uint32_t{'B'}})
        EXPECT_FALSE(hotkeys.press(bare)) << bare << " reaches the program as typed";
    EXPECT_TRUE(hotkeys.press(key_t, ctrl_alt));
    EXPECT_TRUE(hotkeys.press(key_v, ctrl_alt));
    // Each fires on a thread of its own, in either order.
    EXPECT_THAT(hotkeys.fired_after(2), testing::UnorderedElementsAre("act", "__chat__"));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(hotkeys.fired.copy().size(), 2U);
    EXPECT_THAT(hotkeys.hooks->claimable(), testing::Not(testing::Contains(std::uint32_t{'B'})));
}

}  // namespace
}  // namespace bw
