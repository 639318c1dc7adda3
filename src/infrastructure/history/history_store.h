#pragma once

#include "base/record.h"
#include "domain/action_audio.h"
#include "domain/stt_language.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class Clock;
struct TokenUsage;

enum class HistoryStatus : std::uint8_t { success, error, cancelled, pending, success_chain_step };

constexpr auto enum_names(Tag<HistoryStatus>) {
    return std::array{"success", "error", "cancelled", "pending", "success (chain step)"};
}

enum class HistoryEntryType { action_run, clipboard };

constexpr auto enum_names(Tag<HistoryEntryType>) {
    return std::array{"", "clipboard"};
}

/// One action run, transcription or clipboard capture. Kept in memory only.
struct HistoryEntry {
    std::string id;
    std::string action_id;
    std::string action_name;
    double timestamp = 0;  ///< seconds since 1970
    double duration = 0;
    std::string input_preview;
    std::string output_preview;
    std::string input_full;
    std::string output_full;
    std::string model_id;
    std::optional<std::string> connection_name;
    std::optional<bool> is_local;
    HistoryStatus status = HistoryStatus::success;
    std::optional<std::string> image_base64;
    std::optional<std::string> audio_base64;
    std::optional<AudioMode> audio_mode;
    HistoryEntryType entry_type = HistoryEntryType::action_run;
    std::optional<std::uint32_t> prompt_tokens;
    std::optional<std::uint32_t> completion_tokens;
    std::optional<std::uint32_t> total_tokens;
    std::optional<std::string> chain_id;
    std::optional<std::uint32_t> chain_step_index;
    std::optional<std::string> media_skipped_reason;
    std::optional<std::string> rerun_stt_connection_id;
    std::optional<std::vector<SttLanguage>> rerun_stt_languages;
    std::optional<std::uint32_t> rerun_stt_retry_count;
    std::optional<bool> rerun_stt_unwrap_json;
    std::optional<std::string> rerun_stt_fallback_model;
    std::optional<std::uint32_t> rerun_stt_fallback_retry_count;
    std::uint32_t rerun_count = 0;
    std::optional<std::string> stt_note;
};

Fields<HistoryEntry> json_fields(Tag<HistoryEntry>);

inline constexpr std::size_t history_preview_chars = 400;
/// Base64 text of an image or a recording beyond this is not kept.
inline constexpr std::size_t max_history_media = (32u << 20) + (4u << 10);

/// Seconds since 1970 with their fraction; 0 before then.
double now_epoch_seconds(Clock& clock);

/// A new entry with id and time stamp, the texts cut to the previews and to `full_text_max_chars`.
/// The input is redacted before it is cut, so that no part of a key survives.
HistoryEntry new_history_entry(Clock& clock, std::string_view input, std::string_view output,
                               std::size_t full_text_max_chars);

void set_token_counts(HistoryEntry& entry, const std::optional<TokenUsage>& usage);

/// "Audio/image not stored (40.5 MB). Max: 32.0 MB. Rerun unavailable."
std::string media_skipped_note(std::size_t size);

/// The most recent entries, newest first, at most as many as the bound fixed at start-up.
class HistoryStore {
public:
    explicit HistoryStore(std::uint32_t bound) : bound_(bound) {}

    /// Drops media over the limit, with a note, and the oldest entries beyond the bound.
    void push(HistoryEntry entry);

    /// Pushes an action run in place of the clipboard capture that its own copy of `input` made just before.
    void push_replacing_capture(HistoryEntry entry, std::string_view input, double now);

    [[nodiscard]] std::vector<HistoryEntry> recent(std::size_t limit) const;
    void increment_rerun_count(std::string_view id);
    void clear() { entries_.clear(); }

private:
    std::uint32_t bound_;
    std::deque<HistoryEntry> entries_;
};

}  // namespace bw
