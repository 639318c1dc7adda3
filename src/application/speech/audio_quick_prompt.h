#pragma once

#include "base/result.h"
#include "domain/action_audio.h"
#include "domain/modes.h"

#include <string>

namespace bw {

struct AppState;

/// The prompt bar's run of the audio file on the clipboard: transcribed, or followed as an instruction,
/// through the prompt bar's speech connection, and delivered as `mode` says. Answers the transcript.
/// Blocks: run it on a task.
Result<std::string> run_audio_quick_prompt(AppState& state, AudioMode audio_mode, const std::string& label,
                                           ExecutionMode mode);

}  // namespace bw
