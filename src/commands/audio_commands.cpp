/*
 * Carries out the commands that turn a recording into new audio through an action, and those that
 * work on the audio preview. The first kind checks the recording and the action before it starts a
 * generation, so a bad request fails early with a translated message. The preview commands hand
 * their arguments to the functions that do the work and pass errors back unchanged.
 */
#include "application/orchestration/chain.h"
#include "application/speech/audio_generation.h"
#include "base/json_codec.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "commands/run_reply.h"
#include "domain/action.h"
#include "infrastructure/audio/wav.h"
#include "locale/translate.h"
#include "state/app_state.h"

#include <string>
#include <vector>

namespace bw {
namespace {

bool changes_a_voice(const ActionDefinition& action) {
    // The configuration is optional, so it must be known to exist before the next line reads
    // through it.
    if (action.mode != ActionMode::audio_generation || !action.audio_gen_config) return false;
    const auto type = action.audio_gen_config->generation_type;
    return type == AudioGenerationType::voice_changer || type == AudioGenerationType::audio_isolation;
}

Result<RunReply> execute_sts_with_audio(AppState& state, const std::string& action_id, const Bytes& audio) {
    // Anything shorter than a WAV header cannot hold sound, so it is refused before the action is
    // looked up. Data of exactly that size passes.
    if (audio.data.size() < wav_header_size) return fail(translate("error.audio_gen.no_audio"));
    const auto action = find_action(state, action_id);
    if (!action) return fail(translate("error.action_not_found"));
    // Other kinds of action, and those without an audio configuration, do not take a recording as
    // their input.
    if (!changes_a_voice(*action)) return fail(translate("error.audio_gen.not_supported"));
    // The text is left empty because the recording is the input.
    TRY_ASSIGN(auto saved,
               run_audio_action_generation(state, *action, {.text = {}, .audio = audio.data}, std::nullopt));
    return RunReply{std::move(saved)};
}

Result<Bytes> read_audio_preview_file(AppState& state, std::uint32_t take_index) {
    TRY_ASSIGN(auto audio, read_preview_take(state, take_index));
    return Bytes{std::move(audio)};
}

Result<> audio_preview_regenerate_take(AppState& state) {
    return regenerate_preview_take(state);
}

Result<std::vector<std::string>> audio_preview_apply_selection(AppState& state,
                                                               const std::vector<std::uint32_t>& discarded) {
    return apply_preview_selection(state, discarded);
}

void dismiss_audio_preview(AppState& state) {
    dismiss_preview(state);
}

}  // namespace

void add_audio_commands(Dispatcher& commands) {
    // All of these are registered with `task`, and the trailing names follow the handler's
    // parameters after `state`: "takeIndex" fills `take_index`, "discardIndices" fills
    // `discarded`.
    commands.task("execute_sts_with_audio", execute_sts_with_audio, "actionId", "audioData");
    commands.task("read_audio_preview_file", read_audio_preview_file, "takeIndex");
    commands.task("audio_preview_regenerate_take", audio_preview_regenerate_take);
    commands.task("audio_preview_apply_selection", audio_preview_apply_selection, "discardIndices");
    commands.task("dismiss_audio_preview", dismiss_audio_preview);
}

}  // namespace bw
