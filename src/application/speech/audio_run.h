#pragma once

#include "base/result.h"
#include "domain/action.h"
#include "domain/provider.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// One transcription of a recording, as dictation, the chat and the prompt bar run it.
namespace bw {

struct AppState;
struct SettingsSchema;

/// How hard a run tries before it gives up on a recording.
struct SttOptions {
    std::uint32_t retry_count = 3;
    std::uint32_t fallback_retry_count = 1;
    std::optional<std::string> fallback_model;
    bool unwrap_json = true;
    bool filter_cjk_hallucinations = true;
};

/// Whose overrides apply to the general audio settings.
enum class SttOptionsMode { action, chat, promptbar, general };

/// The mode's own values where set, else the general ones. `action` is read for the mode action only.
SttOptions stt_options_for_mode(const SettingsSchema& settings, SttOptionsMode mode,
                                const ActionDefinition* action = nullptr);

/// The options, read under the settings' lock; absent when it cannot be taken.
std::optional<SttOptions> stt_options_from_state(AppState& state, SttOptionsMode mode,
                                                 const ActionDefinition* action = nullptr);

/// A recording larger than this is refused before anything is sent.
inline constexpr std::size_t max_recording_bytes = 24u << 20;
/// Smaller than this, the microphone caught nothing.
inline constexpr std::size_t min_recording_bytes = 1000;

struct AudioRunRequest {
    std::string audio;
    /// Named in the warning about an empty transcript.
    std::string action_id;
    std::optional<std::string> language;
    std::optional<std::string> output_language;
    std::optional<std::string> connection_override;
    std::optional<std::vector<SttLanguage>> languages;
    SttOptions options;
    /// Names the caller in the log.
    std::string label;
    std::optional<AudioMode> audio_mode;
};

struct AudioRunResult {
    std::string transcript;
    /// Before translation.
    std::string source_transcript;
    std::optional<std::string> audio_base64;
    std::optional<std::string> retry_notice;
    std::optional<TokenUsage> usage;
    double elapsed_seconds = 0;
    AudioMode audio_mode = AudioMode::transcribe;
    /// The speech connection that served the run.
    std::optional<std::string> connection_id;
};

struct AudioRunFailure {
    std::string message;
    double elapsed_seconds = 0;
    /// The user stopped the run; the message is empty.
    bool cancelled = false;
};

/// Checks the recording's size and transcribes it. An empty transcript is a success, of which the user
/// is warned. Leaves the processing flag and the pages' indicators to the caller. Blocks: run it on a task.
Result<AudioRunResult, AudioRunFailure> run_audio_action(AppState& state, AudioRunRequest request);

/// Tells the user that the service answered every attempt with nothing.
void warn_empty_transcription(AppState& state, const std::string& action_id, std::uint32_t retries,
                              std::uint32_t fallback_attempts, const std::optional<TokenUsage>& usage);

/// "Audio data too large (30.5 MB, max 24 MB)".
std::string recording_too_large_message(std::uintmax_t bytes);

}  // namespace bw
