#pragma once

#include "platform/input_hooks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class Clock;
class Tasks;
enum class HotkeyMode;

/// The ids with which the service fires its own triggers. The main trigger fires with no id, an action's
/// binding with the action's id.
namespace trigger_id {
inline constexpr std::string_view main = "__main__";
inline constexpr std::string_view chat = "__chat__";
inline constexpr std::string_view repaste = "__repaste__";
inline constexpr std::string_view prompt_library = "__prompt_library__";
inline constexpr std::string_view paste_trigger = "__paste_trigger__";
inline constexpr std::string_view paste_trigger_cancel = "__paste_trigger_cancel__";
inline constexpr std::string_view recording_cancel = "__recording_cancel__";
inline constexpr std::string_view pl_dismiss = "__pl_dismiss__";
inline constexpr std::string_view chat_dismiss = "__chat_dismiss__";
inline constexpr std::string_view result_overlay_dismiss = "__result_overlay_dismiss__";
inline constexpr std::string_view processing_cancel = "__processing_cancel__";
}  // namespace trigger_id

/// Receives every fired trigger, each on a thread of its own; nothing means the main trigger.
using TriggerCallback = std::function<void(std::optional<std::string> trigger_id)>;

/// What a waiting result is pasted on.
enum class PasteWait : std::uint8_t { immediate, enter, click, hotkey };

/// What the service needs of one action.
struct ActionTrigger {
    std::string id;
    bool enabled = true;
    std::optional<std::string> hotkey;
    bool hotkey_double_tap = false;
    std::optional<std::string> mouse_trigger;
};

struct MainTrigger {
    std::string hotkey;
    bool double_tap = false;
    /// The one double-press window of every binding.
    std::uint32_t double_tap_timeout_ms = 400;
    std::optional<std::string> mouse_trigger;
};

/// The program's one owner of global hotkeys, mouse triggers and the Escape, Enter and click moments
/// that an overlay, a recording, a run or a waiting result makes meaningful. Input arrives on the hook
/// thread; every fired trigger runs the callback on a task of its own, so the hook never waits.
class HotkeyService {
public:
    /// Stopped and not suspended. A main hotkey that names no key falls back to Ctrl+V.
    HotkeyService(TriggerCallback callback, const MainTrigger& main, std::shared_ptr<InputHooks> hooks,
                  Clock& clock, Tasks& tasks);
    HotkeyService(const HotkeyService&) = delete;
    HotkeyService& operator=(const HotkeyService&) = delete;
    /// Stops the hook.
    ~HotkeyService();

    /// Starts the hook thread of `mode` unless one runs already.
    void start(HotkeyMode mode);
    /// The hook acts on nothing more, whatever it is still delivering; registrations stay.
    void stop();
    [[nodiscard]] bool running() const;
    /// While suspended every input passes untouched and nothing fires.
    void set_suspended(bool suspended);

    /// Replaces every action's binding; disabled actions get none.
    void update_actions(const std::vector<ActionTrigger>& actions);
    /// An unusable hotkey text leaves the old main trigger in force.
    void update_main_trigger(const MainTrigger& main);
    void update_chat_hotkey(const std::optional<std::string>& hotkey, bool double_tap);
    void update_repaste_hotkey(const std::optional<std::string>& hotkey, bool double_tap);
    void update_prompt_library_hotkey(const std::optional<std::string>& hotkey, bool double_tap);
    void update_chat_mouse_trigger(const std::optional<std::string>& trigger);
    void update_repaste_mouse_trigger(const std::optional<std::string>& trigger);
    void update_prompt_library_mouse_trigger(const std::optional<std::string>& trigger);

    /// Each makes the next Escape fire its trigger, once.
    void set_recording_cancel_active(bool active);
    void set_pl_dismiss_active(bool active);
    void set_chat_dismiss_active(bool active);
    void set_result_overlay_dismiss_active(bool active);
    void set_processing_cancel_active(bool active);

    /// Arms the moment that pastes a waiting result; Escape cancels it. `hotkey` serves `PasteWait::hotkey`.
    void set_paste_trigger_active(PasteWait wait, const std::optional<std::string>& hotkey);
    void clear_paste_trigger();

    /// A key press as the hook reports it. Answers whether the press is claimed.
    bool handle_key_press(std::uint32_t key);

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace bw
