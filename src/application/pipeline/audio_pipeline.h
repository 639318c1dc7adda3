#pragma once

#include "application/pipeline/pipeline.h"
#include "domain/action_audio.h"
#include "domain/provider.h"
#include "domain/stt_language.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// A recording's way through a speech service: retries on other forms of it, a fallback model, cleaning
/// and translation.
namespace bw {

struct AudioPipelineRequest {
    /// A WAV file in our layout, or an audio file of another kind, which is sent unchanged.
    std::string recording;
    /// Language codes; empty and "all" name none.
    std::optional<std::string> language;
    std::optional<std::string> output_language;
    /// The speech connection; absent: the routing default.
    std::optional<std::string> connection_id;
    /// Where the names of the languages come from before the built-in list.
    std::optional<std::vector<SttLanguage>> languages;
    std::optional<std::string> fallback_model;
    std::uint32_t retry_count = 0;
    std::uint32_t fallback_retry_count = 0;
    bool unwrap_json = false;
    bool filter_cjk = false;
    /// Absent: the connection's own mode, else transcribe.
    std::optional<AudioMode> audio_mode;
};

struct AudioPipelineOutput {
    /// Translated when an output language was asked for.
    std::string text;
    std::string source_text;
    /// The recording as received.
    std::optional<std::string> audio_base64;
    /// Summed over every call of the run.
    std::optional<TokenUsage> usage;
    std::uint32_t retry_count = 0;
    std::uint32_t fallback_attempts = 0;
    AudioMode audio_mode = AudioMode::transcribe;
    std::optional<std::string> connection_id;
};

/// Transcribes the recording, or answers it when the mode is instruct. A run where no attempt gave a usable
/// text succeeds with the empty text. Blocks until done; run it on a task. Emits nothing.
ProviderResult<AudioPipelineOutput> execute_audio_pipeline(AudioPipelineRequest request,
                                                           PipelinePorts& ports);

}  // namespace bw
