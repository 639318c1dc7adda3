#pragma once

#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/hotkeys/hotkey_service.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace bw {

/// A result that waits on the clipboard for Enter, a click or a hotkey.
struct PendingPaste {
    std::string result_text;
    /// The text to put back after the paste.
    std::optional<std::string> backup_text;
    /// The whole clipboard to put back, so that an image or a file list survives the paste.
    std::optional<ClipboardBackup> backup;
    std::optional<std::string> trigger_hotkey;
    std::uint64_t created_at_ms = 0;
    std::uint32_t timeout_secs = 30;
    /// Seconds after which the pasted text leaves the clipboard, 0 for never; only without a restore.
    std::uint32_t auto_clear_secs = 0;
    bool press_enter = false;
    bool restore_clipboard = false;
    PasteWait trigger_mode = PasteWait::enter;
};

/// At most one waiting result. Each change moves the generation, so a countdown can tell that its
/// result is gone.
class PendingPasteStore {
public:
    /// Drops an older one.
    void set(PendingPaste paste);
    /// Leaves the store empty.
    std::optional<PendingPaste> take();
    [[nodiscard]] std::uint64_t generation() const { return generation_; }

private:
    std::atomic<std::uint64_t> generation_ = 0;
    std::mutex mutex_;
    std::optional<PendingPaste> paste_;
};

}  // namespace bw
