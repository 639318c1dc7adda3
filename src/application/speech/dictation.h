#pragma once

#include "base/result.h"

#include <optional>
#include <string>

namespace bw {

struct AppState;

struct DictationRequest {
    std::string audio;
    /// A name of `transcript_targets`.
    std::string target;
    /// Two or three lower-case letters, or empty for the service's own guess.
    std::string language;
    std::string output_language;
    /// The action whose speech settings, chain and output apply; none for plain dictation.
    std::optional<std::string> action_id;
    bool from_hotkey = false;
    /// Without an action of its own: the speech connection chosen by the caller.
    std::optional<std::string> stt_connection_id;
    bool is_promptbar = false;
};

/// Transcribes a recording, runs the action's chain on it and delivers the text as the target says.
/// Answers the text; empty when the user stopped the run. Blocks: run it on a task.
Result<std::string> dictate(AppState& state, const DictationRequest& request);

/// The chat's voice input: answers the transcript, which the chat itself places, and records it.
/// Empty when the user stopped the run.
Result<std::string> dictate_for_chat(AppState& state, std::string audio,
                                     const std::optional<std::string>& language,
                                     const std::optional<std::string>& stt_connection_id);

}  // namespace bw
