#pragma once

#include "platform/clipboard.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace bw {

/// Left on the clipboard in place of what the user asked to clear, so that a paste shows what happened.
inline constexpr std::string_view clipboard_placeholder =
    "Your clipboard is ready. Ctrl+C any text or type to transform it with AI.";

/// What was on the clipboard before a run, to be put back after the paste. File lists come first, since
/// a file manager puts their names beside them as text.
struct ClipboardBackup {
    struct Files {
        std::vector<std::string> paths;
    };
    struct Image {
        ClipboardImage image;
    };
    struct Text {
        std::string text;
        std::optional<std::string> html;
    };
    struct Empty {};

    std::variant<Files, Image, Text, Empty> content = Empty{};

    /// For the log: the kind and its size, never the content.
    [[nodiscard]] std::string describe() const;
};

/// The program's one way to the clipboard. It counts its own writes, so that the clipboard monitor can
/// tell them from the user's copies, and wakes the monitor after each.
class ClipboardHandle {
public:
    explicit ClipboardHandle(std::shared_ptr<Clipboard> clipboard);

    /// Readers answer empty on any failure.
    std::string read_text();
    std::vector<std::string> read_files();
    std::optional<ClipboardImage> read_image();
    std::optional<std::string> read_html();
    bool is_empty();
    std::uint64_t sequence_number();
    std::optional<std::uint64_t> reads_by_others();

    /// Fails with "Failed to write text to clipboard: {}".
    Result<> write_text(std::string_view text);
    Result<> write_placeholder();
    Result<> write_image(const ClipboardImage& image);
    /// Not counted as ours: the monitor takes the files for a copy of the user's.
    Result<> write_files(const std::vector<std::string>& paths);
    /// Empties the clipboard, and has the monitor call it empty until the user copies something.
    Result<> clear_fully();
    /// Clears the text only while it is still `expected`, so that a later copy of the user's stays.
    void clear_if_still(std::size_t expected_hash);

    ClipboardBackup backup();
    Result<> restore(const ClipboardBackup& backup);

    /// Whether the program wrote since the last call. The monitor asks once for each change it sees.
    bool take_own_writes();
    /// Whether the clipboard was fully cleared since; the user's next copy ends that.
    [[nodiscard]] bool is_cleared() const { return cleared_; }
    void end_cleared() { cleared_ = false; }

    /// Marks the copy that the program asks of the program in front. Until the clipboard holds something
    /// else, what it brings is the user's selection, which they never copied themselves.
    void begin_selection_copy();
    /// Ends that mark with the selection that the copy brought, or with nothing when it brought none.
    void end_selection_copy(std::optional<std::string_view> selection);
    /// Whether the clipboard holds what a copy of the program's brought, or one is under way. Once it
    /// holds something else, the mark is gone.
    bool holds_copied_selection();

    /// Returns after a write, after `patience`, or once `stop` is signalled.
    void wait_for_write(std::chrono::milliseconds patience, const std::stop_token& stop);

private:
    /// Counts `write` as ours and wakes the monitor after it, whether it succeeded or not.
    template <class Write>
    Result<> own_write(Write&& write) {
        ++own_writes_;
        auto written = std::forward<Write>(write)();
        wake_monitor();
        return written;
    }
    void wake_monitor();

    std::shared_ptr<Clipboard> clipboard_;
    std::atomic<std::uint32_t> own_writes_ = 0;
    std::atomic<bool> cleared_ = false;
    std::atomic<bool> copying_selection_ = false;
    std::mutex selection_mutex_;
    std::optional<std::size_t> selection_hash_;
    std::mutex wake_mutex_;
    std::condition_variable_any woken_;
    bool wake_pending_ = false;
};

/// The hash with which a later check recognises a text without keeping it.
std::size_t clipboard_text_hash(std::string_view text);

}  // namespace bw
