/*
 * Turns changes of the clipboard into snapshots, events and history entries. The task made by
 * start calls check, then sleeps until a write of the program's wakes it or the poll interval is
 * over. A look goes on only when the sequence number has moved; it publishes the snapshot,
 * announces it, and passes it to record unless the program caused the change. capture_of then
 * picks what is stored, and a repeat of the last capture is dropped. State is shared between the
 * monitor and its task, and its looking mutex keeps two looks from overlapping.
 */
#include "infrastructure/clipboard/clipboard_monitor.h"

#include "base/clock.h"
#include "base/crypto.h"
#include "base/log.h"
#include "base/redact.h"
#include "base/tasks.h"
#include "base/text.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/clipboard/delivery.h"

#include <filesystem>
#include <future>
#include <utility>

namespace bw {
namespace {

// Copies made in other programs wake nobody, so this bounds how late they are noticed.
constexpr auto poll_interval = std::chrono::seconds(1);
/// The same copy again within this is not kept twice.
constexpr auto duplicate_window = std::chrono::seconds(30);
/// A speech service takes no larger file.
constexpr std::uintmax_t audio_history_limit = 24U << 20;
constexpr std::string_view data_url_prefix = "data:image/png;base64,";

// The last entry that the history accepted. The key is the base64 data of a picture, and otherwise
// the preview: the start of a text, or an audio file's name.
struct LastCapture {
    std::string content_type;
    std::string key;
    std::chrono::system_clock::time_point at;
};

}  // namespace

struct ClipboardMonitor::State {
    State(std::shared_ptr<ClipboardHandle> clipboard, SnapshotReaders readers, ClipboardMonitorPorts ports,
          std::shared_ptr<Clock> clock)
        : clipboard(std::move(clipboard)),
          readers(std::move(readers)),
          ports(std::move(ports)),
          clock(std::move(clock)) {}

    std::shared_ptr<ClipboardHandle> clipboard;
    SnapshotReaders readers;
    ClipboardMonitorPorts ports;
    std::shared_ptr<Clock> clock;
    Guarded<ClipboardSnapshot> latest{"Clipboard snapshot"};
    /// Only the monitor's task, or a test in its place, looks.
    std::mutex looking;
    // Guarded by looking, as is last_capture.
    std::uint64_t last_sequence = 0;
    std::optional<LastCapture> last_capture;
    std::stop_source task;
    // Ready once the task has left its loop; stop waits on it.
    std::future<void> ended;

    void emit(std::string_view event) const {
        if (ports.emit) ports.emit(event);
    }

    // The ports are called with looking held, so a port must not call check_now: the mutex is not
    // recursive.
    void check() {
        const std::scoped_lock lock(looking);
        const auto sequence = clipboard->sequence_number();
        if (sequence == last_sequence) return;
        // Stored before the snapshot is built, so a change that arrives during the build still
        // differs from it and is seen at the next look.
        last_sequence = sequence;
        const ClipboardSnapshot snapshot = build_clipboard_snapshot(*clipboard, readers);
        // The marker that auto-copy leaves there for a moment is nothing the user copied or should see.
        if (snapshot.preview == auto_copy_sentinel) {
            (void)clipboard->take_own_writes();
            // The own writes are taken even here; a count left behind would make the next look
            // discard a copy of the user's.
            return;
        }
        *latest.lock() = snapshot;
        // Sent for the program's writes too; just the history leaves them out. The snapshot's lock
        // is already released, so a listener can ask for the latest snapshot.
        emit("clipboard-changed");

        // Asked before the own writes are taken, so that a write of ours ends the selection's mark.
        const bool selection = clipboard->holds_copied_selection();
        if (clipboard->take_own_writes()) {
            log::debug("ClipboardMonitor: internal write suppressed");
            return;
        }
        // An action copied it for its run; it may be a password the user never meant to keep.
        if (selection) {
            log::debug("ClipboardMonitor: selection copied for an action suppressed");
            return;
        }
        // Only a copy of the user's gets this far. The mark ends here and not in record, which
        // returns early when the history is off.
        clipboard->end_cleared();
        record(snapshot);
    }

    void record(const ClipboardSnapshot& snapshot) {
        const auto settings = ports.history_settings ? ports.history_settings() : std::nullopt;
        if (!settings) return;
        if (!settings->enabled) {
            log::debug("ClipboardMonitor: clipboard history disabled in settings");
            return;
        }
        auto capture = capture_of(snapshot, *settings);
        if (!capture) return;
        const auto now = clock->wall_time();
        const std::string key = capture->image_base64.value_or(capture->preview);
        // Only the last capture is compared, so A, B, A within the window gives three entries. A
        // skipped repeat does not move the time: with A kept at second 0, a repeat at 20 is
        // dropped and one at 31 is kept.
        if (last_capture && last_capture->content_type == capture->content_type && last_capture->key == key &&
            now - last_capture->at <= duplicate_window) {
            log::debug("Clipboard history: skipping duplicate entry");
            return;
        }
        log::debug("ClipboardMonitor: recording clipboard history entry (type={})", capture->content_type);
        // Copied first, because the capture is moved into the port on the next line.
        const std::string type = capture->content_type;
        // A refused capture is not remembered, so copying the same thing again tries once more.
        if (!ports.record || !ports.record(*std::move(capture))) return;
        last_capture = LastCapture{type, key, now};
        emit("history-changed");
    }

    std::optional<ClipboardCapture> capture_of(const ClipboardSnapshot& snapshot,
                                               const ClipboardHistorySettings& settings) const {
        const std::string& type = snapshot.content_type;
        if (type == "text") {
            if (!snapshot.preview || snapshot.preview->empty()) return std::nullopt;
            // Ours, written where the clipboard was left empty: another program's quitting empties it too.
            if (*snapshot.preview == clipboard_placeholder) return std::nullopt;
            // A copied document has no clipboard text: its text is the snapshot's.
            std::string whole = clipboard->read_text();
            // The snapshot has no full_text when the text fits in the preview, and then the
            // preview is the whole text.
            if (whole.empty()) whole = snapshot.full_text.value_or(*snapshot.preview);
            std::string full(first_chars(whole, settings.full_text_max_chars));
            // Both are stored, and either can be the longer one: with full_text_max_chars at 100,
            // the preview still holds up to 400 characters.
            if (looks_like_secret(*snapshot.preview) || looks_like_secret(full)) {
                log::debug("Clipboard history: skipping entry that looks like an API key/token");
                return std::nullopt;
            }
            return ClipboardCapture{
                .content_type = type, .preview = *snapshot.preview, .full_text = std::move(full)};
        }
        if (type == "image") {
            if (!snapshot.preview) return std::nullopt;
            std::string_view data = *snapshot.preview;
            // The history takes bare base64: "data:image/png;base64,AAAA" becomes "AAAA".
            if (data.starts_with(data_url_prefix)) data.remove_prefix(data_url_prefix.size());
            return ClipboardCapture{.content_type = type, .image_base64 = std::string(data)};
        }
        if (type == "audio") {
            // Looked up again, since the snapshot holds the file's name without its folder.
            const auto path = first_clipboard_file_with_extension(*clipboard, clipboard_files::audio);
            if (!path) return std::nullopt;
            std::error_code error;
            const auto size = std::filesystem::file_size(to_path(*path), error);
            if (error) return std::nullopt;
            // A file of exactly 24 << 20 bytes still passes. The log rounds down, so one of 24.5
            // MB is reported as 24 MB.
            if (size > audio_history_limit) {
                log::debug("Clipboard history: skipping audio file ({} MB) — exceeds API limit", size >> 20);
                return std::nullopt;
            }
            const auto bytes = read_file(to_path(*path), audio_history_limit);
            if (!bytes) return std::nullopt;
            return ClipboardCapture{.content_type = type,
                                    .preview = snapshot.preview.value_or(""),
                                    .audio_base64 = to_base64(*bytes)};
        }
        // A list of files of other kinds ends here, as the type "files".
        log::debug("ClipboardMonitor: skipping non-recordable content (type={})", type);
        return std::nullopt;
    }
};

ClipboardMonitor::ClipboardMonitor(std::shared_ptr<ClipboardHandle> clipboard, SnapshotReaders readers,
                                   ClipboardMonitorPorts ports, std::shared_ptr<Clock> clock)
    : state_(std::make_shared<State>(std::move(clipboard), std::move(readers), std::move(ports),
                                     std::move(clock))) {}

ClipboardMonitor::~ClipboardMonitor() {
    stop();
}

void ClipboardMonitor::start(Tasks& tasks) {
    {
        // What is on the clipboard at the start becomes the baseline: it can be asked for as the
        // latest snapshot, but is neither announced nor recorded.
        const std::scoped_lock lock(state_->looking);
        *state_->latest.lock() = build_clipboard_snapshot(*state_->clipboard, state_->readers);
        // Read after the snapshot, so that a placeholder it wrote is not taken for a change.
        state_->last_sequence = state_->clipboard->sequence_number();
        (void)state_->clipboard->take_own_writes();
    }
    // Held by shared_ptr because a promise cannot be copied, while the task's function may have to
    // be.
    auto ended = std::make_shared<std::promise<void>>();
    state_->ended = ended->get_future();
    // The task holds the state itself and not the monitor, so the state lives as long as either
    // needs it.
    state_->task = tasks.spawn("clipboard-monitor", [state = state_, ended] {
        log::info("ClipboardMonitor started");
        while (!this_task::stop_requested()) {
            state->check();
            state->clipboard->wait_for_write(poll_interval, this_task::stop_token());
        }
        log::info("ClipboardMonitor stopped");
        ended->set_value();
    });
}

// May be called twice or without start: the future is emptied after the wait, so the destructor's
// call returns at once. It must not be called from the task, and so not from a port either, as it
// would wait for itself.
void ClipboardMonitor::stop() {
    state_->task.request_stop();
    if (state_->ended.valid()) {
        state_->ended.wait();
        state_->ended = {};
    }
}

// Looks on the caller's thread, waiting first if the task is in the middle of a look.
void ClipboardMonitor::check_now() {
    state_->check();
}

ClipboardSnapshot ClipboardMonitor::latest_snapshot() {
    return state_->latest.copy();
}

}  // namespace bw
