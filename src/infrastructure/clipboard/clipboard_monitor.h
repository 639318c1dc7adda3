#pragma once

#include "base/guarded.h"
#include "infrastructure/clipboard/clipboard_snapshot.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace bw {

class Clock;
class ClipboardHandle;
class Tasks;

/// A copy of the user's that the history keeps: a text, a picture or an audio file.
struct ClipboardCapture {
    /// "text", "image" or "audio".
    std::string content_type;
    /// The snapshot's preview; for audio the file's name.
    std::string preview;
    /// For text: the clipboard's text, cut to the history's length.
    std::string full_text;
    std::optional<std::string> image_base64;
    std::optional<std::string> audio_base64;
};

/// The history's settings that the monitor reads for each change.
struct ClipboardHistorySettings {
    bool enabled = false;
    std::uint64_t full_text_max_chars = 50'000;
};

/// What the monitor tells the rest of the program. An empty one is skipped.
struct ClipboardMonitorPorts {
    /// "clipboard-changed" for every change; "history-changed" after each capture.
    std::function<void(std::string_view event)> emit;
    /// Nothing where the settings cannot be read: the change is then not recorded.
    std::function<std::optional<ClipboardHistorySettings>()> history_settings;
    /// Puts a capture at the front of the history; answers false where it could not.
    std::function<bool(ClipboardCapture capture)> record;
};

/// Watches the clipboard: keeps the latest snapshot for the front end, tells it of every change, and
/// keeps the user's own copies in the history, never those of the program and never anything shaped
/// like a key.
class ClipboardMonitor {
public:
    ClipboardMonitor(std::shared_ptr<ClipboardHandle> clipboard, SnapshotReaders readers,
                     ClipboardMonitorPorts ports, std::shared_ptr<Clock> clock);
    ClipboardMonitor(const ClipboardMonitor&) = delete;
    ClipboardMonitor& operator=(const ClipboardMonitor&) = delete;
    ~ClipboardMonitor();

    /// Takes the first snapshot, then watches on the "clipboard-monitor" task.
    void start(Tasks& tasks);
    /// Ends the task and waits for it.
    void stop();

    /// Looks once; the task does this after each write of ours, and at least once a second.
    void check_now();

    [[nodiscard]] ClipboardSnapshot latest_snapshot();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace bw
