// The low-level hooks see the user's keys, swallow the ones they claim and ignore our own. Keys sent
// without our mark play the user.
#include "platform/input_hooks.h"

#include "platform/keystrokes.h"
#include "platform/native.h"
#include "platform/windows/win32.h"
#include "platform_windows/user_input.h"
#include "support/checks.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace bw {
namespace {

void user_clicks_right() {
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}

/// What the hooks reported, filled on their thread.
struct Seen {
    std::mutex mutex;
    std::vector<std::uint32_t> pressed, released;
    std::vector<MouseButton> buttons;

    template <class T>
    std::vector<T> copy(const std::vector<T>& list) {
        const std::scoped_lock lock(mutex);
        return list;
    }
};

/// Hooks that record what reaches them, on a thread of their own.
class Recorder {
public:
    Recorder(std::shared_ptr<InputHooks> hooks, bool swallow) : hooks_(std::move(hooks)) {
        InputHooks::Handlers handlers{
            .key_pressed =
                [this](std::uint32_t key) {
                    if (key == probe_key) return false;
                    const std::scoped_lock lock(seen_.mutex);
                    seen_.pressed.push_back(key);
                    return key == 'B' || key == 'C';  // C is claimed but not claimable: it passes.
                },
            .key_released =
                [this](std::uint32_t key) {
                    if (key == probe_key) return hooked_.store(true);
                    const std::scoped_lock lock(seen_.mutex);
                    seen_.released.push_back(key);
                },
            .button_pressed =
                [this](MouseButton button) {
                    const std::scoped_lock lock(seen_.mutex);
                    seen_.buttons.push_back(button);
                },
        };
        thread_ = std::jthread(
            [this, swallow, handlers](std::stop_token stop) { ran_ = hooks_->run(swallow, handlers, stop); });
        // The hook is set once its thread runs, which on a fresh system takes a while: wait until it
        // hears the key that the recorders keep for that.
        EXPECT_TRUE(eventually([this] {
            user_types(probe_key);
            std::this_thread::sleep_for(20ms);
            return hooked_.load();
        }));
    }

    Result<> stop() {
        thread_.request_stop();
        thread_.join();
        return ran_;
    }

    Seen& seen() { return seen_; }

private:
    std::shared_ptr<InputHooks> hooks_;
    static constexpr std::uint32_t probe_key = VK_F24;
    std::atomic<bool> hooked_ = false;
    Seen seen_;
    Result<> ran_;
    std::jthread thread_;
};

TEST(WindowsInputHooks, SeeSwallowAndPassTheUsersKeysAndIgnoreOurOwn) {
    // The system asks the hook set last first, so the observer sees only what ours passes on.
    Recorder observer(native::make_input_hooks(), false);
    const auto hooks = native::make_input_hooks();
    hooks->set_claimable_keys({'B'});
    Recorder ours(hooks, true);

    for (const WORD key : {'A', 'C', 'B', 'D'}) user_types(key);
    ASSERT_OK(native::make_keystrokes()->enter());
    user_clicks_right();
    EXPECT_TRUE(eventually([&] { return observer.seen().copy(observer.seen().buttons).size() == 1; }));

    EXPECT_EQ(ours.seen().copy(ours.seen().pressed), (std::vector<std::uint32_t>{'A', 'C', 'B', 'D'}));
    EXPECT_EQ(observer.seen().copy(observer.seen().pressed), (std::vector<std::uint32_t>{'A', 'C', 'D'}));
    // Releases always pass, so that no key stays held for the system.
    EXPECT_EQ(observer.seen().copy(observer.seen().released),
              (std::vector<std::uint32_t>{'A', 'C', 'B', 'D'}));
    EXPECT_EQ(ours.seen().copy(ours.seen().buttons), std::vector<MouseButton>{MouseButton::right});

    user_key(VK_SHIFT, false);
    EXPECT_TRUE(eventually([&] { return hooks->held_modifiers() == HeldModifiers{.shift = true}; }));
    user_key(VK_SHIFT, true);
    EXPECT_TRUE(eventually([&] { return hooks->held_modifiers() == HeldModifiers{}; }));
    // A Shift still held from the hotkey goes up before our Ctrl+C, which it would make Ctrl+Shift+C.
    user_key(VK_SHIFT, false);
    EXPECT_TRUE(eventually([&] { return hooks->held_modifiers().shift; }));
    ASSERT_OK(native::make_keystrokes()->copy());
    EXPECT_TRUE(eventually([&] { return hooks->held_modifiers() == HeldModifiers{}; }));
    user_key(VK_SHIFT, true);

    EXPECT_OK(ours.stop());
    EXPECT_OK(observer.stop());
}

}  // namespace
}  // namespace bw
