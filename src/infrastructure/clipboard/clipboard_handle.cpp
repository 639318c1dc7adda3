/*
 * Passes reads and writes through to the shared Clipboard and keeps the marks by which the
 * clipboard monitor judges a change. Writes other than write_files run inside own_write, which
 * raises a counter first and wakes the monitor afterwards; the monitor then empties that counter
 * with take_own_writes. A run brackets its copy of the selection with begin_selection_copy and
 * end_selection_copy, and backup and restore carry the former content across it. The counter and
 * the flags are atomic, while the selection's hash and the wake flag each have their own mutex.
 */
#include "infrastructure/clipboard/clipboard_handle.h"

#include "base/log.h"

#include <functional>
#include <utility>

namespace bw {

// The visitor has one overload for each kind, so a kind added to the variant does not compile
// until it is described here.
std::string ClipboardBackup::describe() const {
    struct Describe {
        std::string operator()(const Files& files) const {
            return fmt::format("Files(n={})", files.paths.size());
        }
        std::string operator()(const Image& image) const {
            return fmt::format("Image({}x{})", image.image.width, image.image.height);
        }
        std::string operator()(const Text& text) const {
            return fmt::format("Text(len={}{})", text.text.size(), text.html ? ", with HTML" : "");
        }
        std::string operator()(const Empty& /*empty*/) const { return "Empty"; }
    };
    return std::visit(Describe{}, content);
}

std::size_t clipboard_text_hash(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

ClipboardHandle::ClipboardHandle(std::shared_ptr<Clipboard> clipboard) : clipboard_(std::move(clipboard)) {}

std::string ClipboardHandle::read_text() {
    return clipboard_->read_text().value_or("");
}

std::vector<std::string> ClipboardHandle::read_files() {
    return clipboard_->read_files();
}

std::optional<ClipboardImage> ClipboardHandle::read_image() {
    return clipboard_->read_image();
}

std::optional<std::string> ClipboardHandle::read_html() {
    return clipboard_->read_html();
}

bool ClipboardHandle::is_empty() {
    return clipboard_->is_empty();
}

std::uint64_t ClipboardHandle::sequence_number() {
    return clipboard_->sequence_number();
}

std::optional<std::uint64_t> ClipboardHandle::reads_by_others() {
    return clipboard_->reads_by_others();
}

namespace {

// The write has already run when this is called, since it is an argument; this just puts the
// context before its error, as in "Failed to clear clipboard: <error>".
Result<> failed_as(std::string_view what, Result<> written) {
    if (!written) return fail("{}: {}", what, written.error());
    return {};
}

constexpr std::string_view text_failure = "Failed to write text to clipboard";

}  // namespace

Result<> ClipboardHandle::write_text(std::string_view text) {
    return failed_as(text_failure, own_write([&] { return clipboard_->write_text(text); }));
}

Result<> ClipboardHandle::write_placeholder() {
    return write_text(clipboard_placeholder);
}

Result<> ClipboardHandle::write_image(const ClipboardImage& image) {
    return failed_as("Failed to write image to clipboard",
                     own_write([&] { return clipboard_->write_image(image); }));
}

// Goes around own_write, so the monitor is not woken either and finds the files at its next timed
// look. The caller gets a fixed message; the cause goes to the log.
Result<> ClipboardHandle::write_files(const std::vector<std::string>& paths) {
    if (auto written = clipboard_->write_files(paths); !written) {
        log::error("[clipboard] Could not put {} file paths on the clipboard: {}", paths.size(),
                   written.error());
        return fail("Failed to write file paths to clipboard");
    }
    return {};
}

Result<> ClipboardHandle::clear_fully() {
    // Set before the write, because the monitor may look as soon as the clipboard is empty and
    // would otherwise put the placeholder there. It stays set when the write fails.
    cleared_ = true;
    return failed_as("Failed to clear clipboard", own_write([&] { return clipboard_->clear(); }));
}

void ClipboardHandle::clear_if_still(std::size_t expected_hash) {
    const auto text = clipboard_->read_text();
    // Text that cannot be read counts as changed, so nothing is overwritten.
    if (!text || clipboard_text_hash(*text) != expected_hash) return;
    if (auto cleared = own_write([&] { return clipboard_->write_text(""); }); !cleared)
        log::warn("Auto-clear failed: {}", cleared.error());
}

// The first kind that yields something wins: files, then text, then a picture. Text that comes
// with a picture is therefore kept without the picture, and content of another kind leaves the
// backup Empty.
ClipboardBackup ClipboardHandle::backup() {
    ClipboardBackup backup;
    if (auto files = read_files(); !files.empty())
        backup.content = ClipboardBackup::Files{std::move(files)};
    else if (auto text = read_text(); !text.empty())
        backup.content = ClipboardBackup::Text{std::move(text), read_html()};
    else if (auto image = read_image())
        backup.content = ClipboardBackup::Image{*std::move(image)};
    log::debug("[chain_cb_diag] backup_clipboard -> {}", backup.describe());
    return backup;
}

Result<> ClipboardHandle::restore(const ClipboardBackup& backup) {
    struct Restore {
        ClipboardHandle& handle;
        Clipboard& clipboard;
        Result<> operator()(const ClipboardBackup::Files& files) const {
            // Calls the clipboard directly instead of write_files, so that files put back count as
            // the program's write and stay out of the history.
            return failed_as("Clipboard restore (files) failed",
                             handle.own_write([&] { return clipboard.write_files(files.paths); }));
        }
        Result<> operator()(const ClipboardBackup::Image& image) const {
            return failed_as("Clipboard restore (image) failed",
                             handle.own_write([&] { return clipboard.write_image(image.image); }));
        }
        Result<> operator()(const ClipboardBackup::Text& text) const {
            // Without HTML the plain write does, and it fails with the same prefix as the write
            // below.
            if (!text.html) return handle.write_text(text.text);
            return failed_as(text_failure, handle.own_write([&] {
                return clipboard.write_text_and_html(text.text, *text.html);
            }));
        }
        // The clipboard keeps whatever the paste left on it.
        Result<> operator()(const ClipboardBackup::Empty& /*empty*/) const { return {}; }
    };
    auto restored = std::visit(Restore{*this, *clipboard_}, backup.content);
    if (!restored) log::warn("[clipboard] {}", restored.error());
    return restored;
}

bool ClipboardHandle::take_own_writes() {
    // Reads and resets in one step, so a write counted meanwhile is kept for the next call. Three
    // writes before one look answer true once, then false.
    return own_writes_.exchange(0) != 0;
}

void ClipboardHandle::begin_selection_copy() {
    copying_selection_ = true;
}

void ClipboardHandle::end_selection_copy(std::optional<std::string_view> selection) {
    {
        // The hash is stored before the flag drops. In the other order, a check between the two
        // would find neither and take the selection for the user's own copy.
        const std::scoped_lock lock(selection_mutex_);
        selection_hash_ = selection ? std::optional(clipboard_text_hash(*selection)) : std::nullopt;
    }
    copying_selection_ = false;
}

bool ClipboardHandle::holds_copied_selection() {
    if (copying_selection_) return true;
    // The hash is copied out so that the mutex is not held during the clipboard read, which may be
    // slow.
    const auto wanted = [this] {
        const std::scoped_lock lock(selection_mutex_);
        return selection_hash_;
    }();
    if (!wanted) return false;
    const auto held = clipboard_text_hash(read_text());
    if (held == *wanted) return true;
    const std::scoped_lock lock(selection_mutex_);
    // Another copy may have ended during the read and stored a new hash; the mark is dropped only
    // if it is still the one compared.
    if (selection_hash_ == wanted) selection_hash_.reset();
    return false;
}

void ClipboardHandle::wake_monitor() {
    {
        // Set under the mutex that the waiter holds while it tests the flag, so the wake cannot
        // fall between its test and its sleep.
        const std::scoped_lock lock(wake_mutex_);
        wake_pending_ = true;
    }
    woken_.notify_all();
}

void ClipboardHandle::wait_for_write(std::chrono::milliseconds patience, const std::stop_token& stop) {
    std::unique_lock lock(wake_mutex_);
    // A wake that came before the call ends the wait at once, because the flag is still set.
    // Several wakes before one wait count as one.
    woken_.wait_for(lock, stop, patience, [this] { return wake_pending_; });
    wake_pending_ = false;
}

}  // namespace bw
