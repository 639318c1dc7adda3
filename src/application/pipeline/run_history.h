#pragma once

#include "domain/action.h"
#include "domain/provider.h"
#include "infrastructure/history/history_store.h"

#include <optional>
#include <string>
#include <vector>

/// Recording runs in the history, and telling the pages that it changed.
namespace bw {

struct AppState;

/// What the history shows of the connection that served a run. Absent where it cannot be told.
struct ConnectionDisplayInfo {
    std::optional<std::string> connection_name;
    std::optional<std::string> model_id;
    std::optional<bool> is_local;
};

struct ActionHistoryRecord {
    ActionDefinition action;
    std::string input;
    std::string output;
    double duration = 0;
    HistoryStatus status = HistoryStatus::success;
    std::optional<TokenUsage> usage;
    std::optional<std::string> image_base64;
    std::optional<std::string> audio_base64;
    std::optional<AudioMode> audio_mode;
    std::optional<std::string> chain_id;
    std::optional<std::uint32_t> chain_step_index;
    std::optional<std::string> connection_name;
    std::optional<std::string> model_id;
    std::optional<bool> is_local;
};

/// What a transcription keeps so that it can be run again from the history.
struct TranscriptionRerunInfo {
    std::optional<std::string> rerun_stt_connection_id;
    std::optional<std::vector<SttLanguage>> rerun_stt_languages;
    std::optional<std::string> rerun_stt_fallback_model;
    std::optional<std::string> stt_note;
    std::optional<std::string> audio_base64;
    std::optional<std::string> connection_name;
    std::optional<std::string> model_id;
    std::optional<std::uint32_t> rerun_stt_retry_count;
    std::optional<std::uint32_t> rerun_stt_fallback_retry_count;
    std::optional<bool> rerun_stt_unwrap_json;
    std::optional<AudioMode> audio_mode;
    std::optional<bool> is_local;
};

ConnectionDisplayInfo resolve_connection_info(AppState& state,
                                              const std::optional<std::string>& connection_id);
/// For no id, the routing default for text.
ConnectionDisplayInfo resolve_default_connection_info(AppState& state,
                                                      const std::optional<std::string>& connection_id);

/// Replaces the record's connection fields, absent ones included.
ActionHistoryRecord apply_connection_info(ActionHistoryRecord record, const ConnectionDisplayInfo& info);

/// Records a run while the history is on, in place of the clipboard capture of its own input.
void record_action_history(AppState& state, ActionHistoryRecord record);

void record_transcription_history(AppState& state, const std::string& action_id,
                                  const std::string& action_name, const std::string& transcript,
                                  double duration, HistoryStatus status,
                                  const std::optional<TokenUsage>& usage, TranscriptionRerunInfo info);

/// Records `entry` as it is while the history is on.
void record_history_if_enabled(AppState& state, HistoryEntry entry);

}  // namespace bw
