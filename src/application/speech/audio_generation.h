#pragma once

#include "base/dates.h"
#include "base/file_io.h"
#include "base/result.h"
#include "domain/action.h"
#include "domain/action_audio.h"
#include "infrastructure/audio/audio_takes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Generated audio: speech, sound effects, a changed voice or a voice freed of noise, saved at once or
/// kept as takes in the preview until the user chooses.
namespace bw {

struct AppState;
class Dialogs;

/// Makes the configured number of takes. Saved at once, it answers their paths, and opens the first when
/// the configuration asks; for the preview it keeps them in memory, shows the window and answers none. The
/// user cancelling the folder dialog answers none too. Blocks: run it on a task.
Result<std::vector<std::string>> run_audio_generation(AppState& state, AudioGenInput input,
                                                      const std::string& action_name,
                                                      const std::string& connection_id,
                                                      const AudioGenConfig& config);

/// Where a voice change or a noise removal takes its recording from.
enum class AudioSource { file_picker, clipboard, record };

/// An audio file that the user picks. Nothing when the user cancels.
Result<std::optional<Path>> choose_audio_file(Dialogs* dialogs);

/// What an audio-generation action works on: the typed text, else the clipboard's, for speech and sound
/// effects; for a voice the file that `source` (else the configuration) names, read whole. A recording is
/// not taken here: it arrives with its own command.
Result<AudioGenInput> gather_audio_gen_input(AppState& state, const ActionDefinition& action,
                                             const std::optional<std::string>& typed,
                                             std::optional<AudioSource> source);

/// The action's own connection, else the routing default for speech (text to speech, sound effects) or for
/// voices (voice changer, noise removal); empty for none.
std::string audio_gen_connection(AppState& state, const ActionDefinition& action);

/// Runs an audio-generation action on `input`, with the save mode replaced when asked, and records what it
/// saved in the history. Answers the saved paths joined by ", ", empty for a preview.
Result<std::string> run_audio_action_generation(AppState& state, const ActionDefinition& action,
                                                AudioGenInput input,
                                                std::optional<SaveMode> save_mode_override);

/// The configuration's folder, else the default save folder, else the Desktop; each must exist.
Result<Path> resolve_audio_output_folder(AppState& state, const AudioGenConfig& config);

/// "2026-03-01_154502", in local time.
std::string timestamp_for_file_name(WallTime now);

/// The audio of a take of the open preview; empty for a take already saved.
Result<std::string> read_preview_take(AppState& state, std::uint32_t index);

/// One more take for the open preview. It arrives by event, and so does a failure of the service.
Result<> regenerate_preview_take(AppState& state);

/// Saves the takes not discarded, ends the preview and hides its window. Answers the saved paths.
Result<std::vector<std::string>> apply_preview_selection(AppState& state,
                                                         const std::vector<std::uint32_t>& discarded);

/// Hides the window; the takes stay until the next generation.
void dismiss_preview(AppState& state);

}  // namespace bw
