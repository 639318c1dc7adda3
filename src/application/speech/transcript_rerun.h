#pragma once

#include "base/result.h"
#include "domain/action_audio.h"
#include "domain/modes.h"

#include <optional>
#include <string>

namespace bw {

struct AppState;

/// Sends the recording of a history entry again, in another form each time so that a reply that failed
/// need not fail again, and puts the new transcript on the clipboard. Answers it; empty when the service
/// heard nothing. Blocks: run it on a task.
Result<std::string> rerun_transcription(AppState& state, const std::string& entry_id,
                                        std::optional<AudioMode> audio_mode);

}  // namespace bw
