/*
 * Builds history entries and keeps them in memory in a deque with the newest at the front. A
 * caller takes an entry from new_history_entry, fills in what that leaves open, such as model,
 * status or media, and hands it to push or push_replacing_capture. Both end in push, the one place
 * where oversized media and surplus entries are dropped. Nothing here takes a lock, so calls from
 * several threads must be serialised outside.
 */
#include "infrastructure/history/history_store.h"

#include "base/clock.h"
#include "base/crypto.h"
#include "base/log.h"
#include "base/redact.h"
#include "base/text.h"
#include "domain/provider.h"
#include "locale/translate.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace bw {

Fields<HistoryEntry> json_fields(Tag<HistoryEntry>) {
    using E = HistoryEntry;
    // The keys are spelled apart from the members: renaming a member leaves the JSON as it is, and
    // a new member stays out of it until it is listed here.
    return {"HistoryEntry",
            field("id", &E::id),
            field("action_id", &E::action_id),
            field("action_name", &E::action_name),
            field("timestamp", &E::timestamp),
            field("duration", &E::duration),
            field("input_preview", &E::input_preview),
            field("output_preview", &E::output_preview),
            field("input_full", &E::input_full),
            field("output_full", &E::output_full),
            field("model_id", &E::model_id),
            field("connection_name", &E::connection_name).omit_empty(),
            field("is_local", &E::is_local).omit_empty(),
            field("status", &E::status),
            field("image_base64", &E::image_base64).omit_empty(),
            field("audio_base64", &E::audio_base64).omit_empty(),
            field("audio_mode", &E::audio_mode).omit_empty(),
            field("entry_type", &E::entry_type),
            field("prompt_tokens", &E::prompt_tokens).omit_empty(),
            field("completion_tokens", &E::completion_tokens).omit_empty(),
            field("total_tokens", &E::total_tokens).omit_empty(),
            field("chain_id", &E::chain_id).omit_empty(),
            field("chain_step_index", &E::chain_step_index).omit_empty(),
            field("media_skipped_reason", &E::media_skipped_reason).omit_empty(),
            field("rerun_stt_connection_id", &E::rerun_stt_connection_id).omit_empty(),
            field("rerun_stt_languages", &E::rerun_stt_languages).omit_empty(),
            field("rerun_stt_retry_count", &E::rerun_stt_retry_count).omit_empty(),
            field("rerun_stt_unwrap_json", &E::rerun_stt_unwrap_json).omit_empty(),
            field("rerun_stt_fallback_model", &E::rerun_stt_fallback_model).omit_empty(),
            field("rerun_stt_fallback_retry_count", &E::rerun_stt_fallback_retry_count).omit_empty(),
            field("rerun_count", &E::rerun_count),
            field("stt_note", &E::stt_note).omit_empty()};
}

double now_epoch_seconds(Clock& clock) {
    const auto since_epoch = clock.wall_time().time_since_epoch();
    if (since_epoch.count() < 0) return 0;
    // Converting to seconds held in a double keeps the fraction, so 1500 ms becomes 1.5.
    return std::chrono::duration<double>(since_epoch).count();
}

HistoryEntry new_history_entry(Clock& clock, std::string_view input, std::string_view output,
                               std::size_t full_text_max_chars) {
    // Status and type keep their defaults, success and action_run, so a failed run or a clipboard
    // capture must set its own afterwards.
    HistoryEntry entry;
    entry.id = new_uuid();
    entry.timestamp = now_epoch_seconds(clock);
    // Redacted before it is cut: the part of a key before the cut no longer looks like one.
    const auto redacted_input = redact_secrets(input);
    entry.input_preview = first_chars(redacted_input, history_preview_chars);
    entry.input_full = first_chars(redacted_input, full_text_max_chars);
    // The output is cut but otherwise unchanged, because is_reusable_recent_entry later compares
    // it with the raw input of a run.
    entry.output_preview = first_chars(output, history_preview_chars);
    entry.output_full = first_chars(output, full_text_max_chars);
    return entry;
}

void set_token_counts(HistoryEntry& entry, const std::optional<TokenUsage>& usage) {
    if (!usage) return;
    entry.prompt_tokens = usage->prompt_tokens;
    entry.completion_tokens = usage->completion_tokens;
    entry.total_tokens = usage->total_tokens;
}

std::string media_skipped_note(std::size_t size) {
    const auto mebibytes = [](std::size_t bytes) {
        // Divides by 1,048,576, so the limit of 33,558,528 bytes reads "32.0 MB".
        return fmt::format("{:.1f} MB", static_cast<double>(bytes) / (1 << 20));
    };
    return translate("history.media_skipped",
                     {{"size", mebibytes(size)}, {"max", mebibytes(max_history_media)}});
}

namespace {

void drop_if_too_large(std::optional<std::string>& media, std::string_view kind,
                       std::optional<std::string>& reason) {
    // A text exactly at the limit stays. The size is that of the Base64 text, four characters for
    // three bytes, so the limit allows about 24 MiB of actual media.
    if (!media || media->size() <= max_history_media) return;
    log::warn("{} too large for history ({} bytes), skipping", kind, media->size());
    // Replaces an earlier note: if image and audio are both too large, the audio's size remains.
    reason = media_skipped_note(media->size());
    media.reset();
}

/// Whether `entry` is the capture that the run's own copy of `input` made moments ago.
bool is_reusable_recent_entry(const HistoryEntry& entry, std::string_view input, double now) {
    // An age of exactly 30 seconds is already too old.
    if (entry.entry_type != HistoryEntryType::clipboard || now - entry.timestamp >= 30.0) return false;
    // A stored full text decides alone; the looser preview test is only for captures without one.
    if (!entry.output_full.empty()) return entry.output_full == input;
    const std::string_view preview = entry.output_preview;
    // The preview holds at most 400 characters, so a 1000-character input can only match by
    // starting with it.
    return preview == input || input.starts_with(preview) || preview.starts_with(input);
}

}  // namespace

void HistoryStore::push(HistoryEntry entry) {
    drop_if_too_large(entry.image_base64, "Image", entry.media_skipped_reason);
    drop_if_too_large(entry.audio_base64, "Audio", entry.media_skipped_reason);
    // Inserting at the front gives the order that recent relies on and leaves the oldest entry at
    // the back for the trim. With a bound of 0 the new entry is removed too.
    entries_.push_front(std::move(entry));
    while (entries_.size() > bound_) entries_.pop_back();
}

void HistoryStore::push_replacing_capture(HistoryEntry entry, std::string_view input, double now) {
    // Every preview starts with the empty text, so without this test an empty input would match
    // any recent capture that has no full text.
    if (!input.empty()) {
        // The search runs from the newest entry and stops at the first match, so one push replaces
        // at most one capture.
        const auto reusable = std::ranges::find_if(
            entries_, [&](const HistoryEntry& old) { return is_reusable_recent_entry(old, input, now); });
        if (reusable != entries_.end()) entries_.erase(reusable);
    }
    push(std::move(entry));
}

std::vector<HistoryEntry> HistoryStore::recent(std::size_t limit) const {
    // Keeps the end iterator inside the deque when more entries are requested than exist. The
    // result is a copy, media included, and stays valid after later pushes.
    const auto count = std::min(limit, entries_.size());
    return {entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(count)};
}

void HistoryStore::increment_rerun_count(std::string_view id) {
    // An id whose entry has been trimmed or cleared is not found, and the call then does nothing.
    const auto found = std::ranges::find(entries_, id, &HistoryEntry::id);
    if (found != entries_.end()) ++found->rerun_count;
}

}  // namespace bw
