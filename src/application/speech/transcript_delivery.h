#pragma once

#include "application/pipeline/pipeline_context.h"
#include "application/speech/audio_run.h"
#include "domain/action.h"
#include "domain/modes.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

/// What every road of a transcript to the user shares: dictation, its rerun and the audio quick prompt.
namespace bw {

struct AppState;

/// Where a dictation's text goes. "text" only answers it.
struct TranscriptTarget {
    std::string_view name;
    std::string_view log_name;
    ExecutionMode mode;
};

inline constexpr std::array transcript_targets{
    TranscriptTarget{"clipboard", "Clipboard", ExecutionMode::clipboard},
    TranscriptTarget{"paste", "Paste", ExecutionMode::paste},
    TranscriptTarget{"paste_clipboard", "PasteClipboard", ExecutionMode::paste_clipboard},
    TranscriptTarget{"text", "Text", ExecutionMode::paste},
    TranscriptTarget{"overlay", "Overlay", ExecutionMode::overlay}};

/// The speech connection of a run: the one chosen for it, else the routing default for speech.
std::optional<std::string> speech_connection(AppState& state, const std::optional<std::string>& chosen);

/// A finished transcription on its way to the user.
struct TranscriptDelivery {
    ActionDefinition action;
    std::string text;
    ExecutionMode mode = ExecutionMode::clipboard;
    double elapsed_seconds = 0;
    std::optional<TokenUsage> usage;
    std::optional<std::string> notice;
    /// The connection that served the run.
    std::optional<std::string> served_by;
    std::optional<std::string> audio_base64;
    std::optional<AudioMode> audio_mode;
    /// The speech connection chosen for the run; none stands for the routing default.
    std::optional<std::string> chosen_connection;
    /// How the run tried, for its history entry and a rerun.
    SttOptions options;
    /// The name under which the history shows the run, and the connection that it shows.
    std::string source_name;
    ConnectionDisplayInfo shown;
};

/// `delivery` with the transcript of a finished run and what the run reports of itself.
TranscriptDelivery with_run_result(TranscriptDelivery delivery, const AudioRunResult& result);

/// The output stage's context of a transcript. Callers add what only their road does.
PipelineContext transcript_context(const TranscriptDelivery& delivery);

/// What a history entry keeps for a later rerun of the recording.
TranscriptionRerunInfo rerun_info(const std::optional<std::string>& connection,
                                  const std::optional<std::vector<SttLanguage>>& languages,
                                  const std::optional<SttOptions>& options,
                                  const ConnectionDisplayInfo& shown);

}  // namespace bw
