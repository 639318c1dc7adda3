#pragma once

#include "base/result.h"
#include "domain/modes.h"
#include "infrastructure/clipboard/clipboard_handle.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

class Clock;
class InputHooks;
class Keystrokes;
class Tasks;
struct Platform;

/// The waits that the program in front needs: it reads the clipboard only when it gets round to our keys.
namespace delivery_wait {
inline constexpr auto after_copy = std::chrono::milliseconds(600);
inline constexpr auto before_paste = std::chrono::milliseconds(100);
inline constexpr auto before_restore = std::chrono::milliseconds(200);
/// Where the system tells of reads, the restore waits beyond `before_restore` for the program's read,
/// for at most this long after Ctrl+V: one that never reads gets its clipboard back all the same.
inline constexpr auto read_patience = std::chrono::milliseconds(2000);
inline constexpr auto read_poll = std::chrono::milliseconds(5);
inline constexpr auto before_enter = std::chrono::milliseconds(150);
inline constexpr auto modifier_poll = std::chrono::milliseconds(50);
inline constexpr auto modifier_patience = std::chrono::milliseconds(2000);
}  // namespace delivery_wait

/// Put on the clipboard before a copy, so that a copy that never comes is told from a selection.
inline constexpr std::string_view auto_copy_sentinel =
    std::string_view("\0__corven_moor_auto_copy_sentinel__", 35);

struct AutoCopyError {
    std::string message;
    /// The copy was never tried, since modifier keys stayed held.
    bool modifier_timeout = false;
};

/// Moves text between the program and the one the user works in, by the clipboard and simulated keys:
/// the copy of the selection before a run, and the delivery of its result after.
class Delivery {
public:
    Delivery(std::shared_ptr<ClipboardHandle> clipboard, const Platform& platform, Tasks& tasks);

    /// Whether Shift, Ctrl and Alt came up within two seconds.
    bool wait_for_modifiers_released();

    /// The selection of the program in front. On failure the clipboard holds again what it held.
    std::expected<std::string, AutoCopyError> auto_copy_selection(bool needs_modifier_release);

    /// Writes `text`, sends Ctrl+V and puts `pre_backup` (or what the clipboard holds now) back once the
    /// program has read it. With `keep_on_clipboard` the text stays, and leaves after `auto_clear` seconds.
    /// A text that cannot be written is never pasted: whatever is on the clipboard is not the result.
    Result<> paste_result(std::string_view text, bool keep_on_clipboard, std::uint32_t auto_clear,
                          std::optional<ClipboardBackup> pre_backup);

    /// Delivers a result as `mode` asks, and presses Enter after a paste when `auto_enter` is set.
    Result<> deliver_result(std::string_view text, ExecutionMode mode, bool auto_enter,
                            std::uint32_t auto_clear, std::optional<ClipboardBackup> pre_backup);

    /// Clears the clipboard after `seconds` unless it holds something else by then.
    void schedule_auto_clear(std::string_view text, std::uint32_t seconds);

    Result<> send_paste();
    Result<> send_enter();
    /// What `wait_for_paste_read` compares with: taken just before Ctrl+V.
    std::optional<std::uint64_t> reads_before_paste();
    /// Returns once what a paste put on the clipboard may go: after the fixed wait, and where the system
    /// tells of reads, once the program in front has read it, or `read_patience` after the paste.
    void wait_for_paste_read(std::optional<std::uint64_t> reads_before);

private:
    std::shared_ptr<ClipboardHandle> clipboard_;
    std::shared_ptr<Keystrokes> keys_;
    std::shared_ptr<InputHooks> hooks_;
    std::shared_ptr<Clock> clock_;
    Tasks& tasks_;
};

}  // namespace bw
