// The hotkey service on the real X server, with xdotool playing the user. Skipped without a display.

#include "base/clock.h"
#include "base/tasks.h"
#include "config/settings.h"
#include "infrastructure/hotkeys/hotkey_service.h"
#include "platform/keystrokes.h"
#include "platform/native.h"
#include "support/checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace bw {
namespace {

/// A window of the test's own that has the keyboard, and the letters it received.
class TargetWindow {
public:
    TargetWindow() : display_(XOpenDisplay(nullptr)) {
        // The window belongs to the connection opened just above; SetUp has skipped the test if
        // DISPLAY is not set.
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
        XSelectInput(display_, window_, KeyPressMask | ExposureMask);
        XMapRaised(display_, window_);
        XSync(display_, False);
        // Mapping is asynchronous, and the X server answers a focus request for a window that is
        // not yet viewable with an error, which by default ends the process.
        EXPECT_TRUE(eventually([&] {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display_, window_, &attributes);
            return attributes.map_state == IsViewable;
        }));
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    ~TargetWindow() {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    TargetWindow(const TargetWindow&) = delete;
    TargetWindow& operator=(const TargetWindow&) = delete;

    /// The letters typed so far, lower case.
    std::string typed() {
        // XNextEvent blocks on an empty queue, so it is called only while events are pending. What
        // was read is kept in typed_, and each call returns all letters since the window opened.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != KeyPress) continue;
            // Index 0 is the key without Shift or Caps Lock, so a held Ctrl or a lock does not
            // change the letter. For Y, XK_y - XK_a is 24, and 'a' + 24 gives 'y'.
            const KeySym symbol = XLookupKeysym(&event.xkey, 0);
            if (symbol >= XK_a && symbol <= XK_z) typed_ += static_cast<char>('a' + (symbol - XK_a));
        }
        return typed_;
    }

private:
    Display* display_;
    Window window_;
    std::string typed_;
};

void user_types(const std::string& keys) {
    // xdotool plays the keys in order and the call returns when it has ended. A failed assertion
    // leaves only this helper, not the test that called it.
    ASSERT_EQ(std::system(("xdotool key --delay 30 " + keys).c_str()), 0);
}

class X11Hotkeys : public testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so no window is opened without a
        // display.
        if (!std::getenv("DISPLAY") || std::system("command -v xdotool >/dev/null") != 0)
            GTEST_SKIP() << "needs an X display and xdotool";
    }
};

TEST_F(X11Hotkeys, AConsumingModeSwallowsTheHotkeyAndThePassiveModeLetsItThrough) {
    for (const auto mode : {HotkeyMode::passive, HotkeyMode::consume_grab, HotkeyMode::consume_native}) {
        TargetWindow target;
        Tasks tasks;
        SystemClock clock;
        std::atomic<int> fired = 0;
        // Counts only triggers without an id, which is how the main trigger reports itself.
        HotkeyService service([&](const std::optional<std::string>& id) { fired += id ? 0 : 1; },
                              {.hotkey = "<ctrl>+<alt>+y"}, native::make_input_hooks(), clock, tasks);
        service.start(mode);
        // Unlike the fake hooks, the real ones give no sign here that they are listening, so the
        // test allows them time to start.
        std::this_thread::sleep_for(300ms);

        user_types("ctrl+alt+y");
        EXPECT_TRUE(eventually([&] { return fired == 1; })) << name_of(mode);
        // In the consuming modes this plain Y is the first letter the window should get. Events
        // arrive in order, so a hotkey that leaked through would stand before it and make "yy".
        user_types("y");
        EXPECT_TRUE(eventually([&] { return target.typed().ends_with('y'); }));
        EXPECT_EQ(target.typed(), mode == HotkeyMode::passive ? "yy" : "y")
            << name_of(mode) << ": other presses always pass on";

        // Caps Lock and Num Lock on, and the hotkey still works.
        user_types("Caps_Lock Num_Lock");
        // The real clock runs here, so the service's minimum gap between two triggers has to be
        // waited out.
        std::this_thread::sleep_for(350ms);
        user_types("ctrl+alt+y");
        EXPECT_TRUE(eventually([&] { return fired == 2; })) << name_of(mode) << " with the locks on";
        // Both locks are toggles: the second press switches them off again for the next mode and
        // for the desktop.
        user_types("Caps_Lock Num_Lock");
        service.stop();
        // Lets the hook's work end before the objects of this round are destroyed.
        ASSERT_TRUE(tasks.stop(2s));
    }
}

TEST_F(X11Hotkeys, OurOwnKeysNeverFireAHotkey) {
    TargetWindow target;
    Tasks tasks;
    SystemClock clock;
    std::atomic<int> fired = 0;
    HotkeyService service([&](const std::optional<std::string>&) { ++fired; }, {.hotkey = "<ctrl>+v"},
                          native::make_input_hooks(), clock, tasks);
    service.start(HotkeyMode::consume_grab);
    std::this_thread::sleep_for(300ms);

    ASSERT_OK(native::make_keystrokes()->paste());
    EXPECT_TRUE(eventually([&] { return target.typed() == "v"; })) << "our Ctrl+V reaches the program";
    // Gives a wrongly fired trigger time to arrive before the count is compared with zero.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(fired, 0);
    user_types("ctrl+v");
    EXPECT_TRUE(eventually([&] { return fired == 1; })) << "the user's Ctrl+V is the hotkey";
    // Still one letter: the user's Ctrl+V was swallowed, otherwise this would read "vv".
    EXPECT_EQ(target.typed(), "v");
    service.stop();
}

TEST_F(X11Hotkeys, StoppingWhileKeysArriveIsSafe) {
    // Keys that the server reports while a run ends are still queued when it closes its connection; they
    // must reach nothing of the ended run. Under AddressSanitizer this fails at once if they do.
    std::atomic<bool> typing = true;
    // Shift alone never completes the hotkey. It only keeps events flowing while the rounds below
    // start and stop the service.
    std::thread user([&] {
        while (typing) (void)std::system("xdotool key --delay 2 shift shift shift shift shift shift");
    });
    for (int round = 0; round < 15; ++round) {
        Tasks tasks;
        SystemClock clock;
        HotkeyService service([](const std::optional<std::string>&) {}, {.hotkey = "<ctrl>+<alt>+y"},
                              native::make_input_hooks(), clock, tasks);
        // Even rounds listen passively and odd ones grab, so both ways of ending a run meet
        // incoming keys.
        service.start(round % 2 == 0 ? HotkeyMode::passive : HotkeyMode::consume_grab);
        std::this_thread::sleep_for(60ms);
        service.stop();
        ASSERT_TRUE(tasks.stop(2s));
    }
    typing = false;
    user.join();
}

}  // namespace
}  // namespace bw
