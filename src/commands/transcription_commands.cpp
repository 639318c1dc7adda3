#include "application/speech/audio_generation.h"
#include "application/speech/audio_quick_prompt.h"
#include "application/speech/dictation.h"
#include "application/speech/transcript_delivery.h"
#include "application/speech/transcript_rerun.h"
#include "base/crypto.h"
#include "base/json_codec.h"
#include "base/log.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "commands/run_reply.h"
#include "locale/translate.h"
#include "state/app_state.h"

#include <algorithm>
#include <string>

namespace bw {
namespace {

Result<RunReply> reply(Result<std::string> text) {
    if (!text) return std::unexpected(std::move(text).error());
    return RunReply{*std::move(text)};
}

Result<RunReply> transcribe_audio(AppState& state, const Bytes& audio, const std::string& target,
                                  const std::string& language, const std::string& output_language,
                                  const std::optional<std::string>& action_id, bool from_hotkey,
                                  const std::optional<std::string>& stt_connection_id, bool is_promptbar) {
    return reply(dictate(state, {.audio = audio.data,
                                 .target = target,
                                 .language = language,
                                 .output_language = output_language,
                                 .action_id = action_id,
                                 .from_hotkey = from_hotkey,
                                 .stt_connection_id = stt_connection_id,
                                 .is_promptbar = is_promptbar}));
}

Result<RunReply> rerun_audio_from_history(AppState& state, const std::string& entry_id,
                                          const std::optional<std::string>& audio_mode_name) {
    log::info("[rerun] called — entry_id={}, audio_mode={}", entry_id, audio_mode_name.value_or("None"));
    std::optional<AudioMode> audio_mode;
    if (audio_mode_name)
        audio_mode = *audio_mode_name == "instruct" ? AudioMode::instruct : AudioMode::transcribe;
    return reply(rerun_transcription(state, entry_id, audio_mode));
}

Result<std::string> transcribe_chat_audio(AppState& state, const std::string& audio_base64,
                                          const std::optional<std::string>& language,
                                          const std::optional<std::string>& stt_connection_id) {
    auto audio = from_base64(audio_base64);
    if (!audio) return fail("{}: {}", translate("error.invalid_audio_data"), "not canonical Base64");
    return dictate_for_chat(state, *std::move(audio), language, stt_connection_id);
}

/// A target's mode; "text" and unknown names paste.
ExecutionMode execution_mode_named(std::string_view name) {
    for (const auto& target : transcript_targets)
        if (target.name == name && target.name != "text") return target.mode;
    return ExecutionMode::paste;
}

Result<RunReply> execute_audio_quick_prompt(AppState& state, const std::string& audio_mode_name,
                                            const std::string& label,
                                            const std::string& execution_mode_name) {
    return reply(run_audio_quick_prompt(
        state, audio_mode_name == "instruct" ? AudioMode::instruct : AudioMode::transcribe, label,
        execution_mode_named(execution_mode_name)));
}

/// Answers the chosen file, or nothing when the user cancelled.
std::optional<std::string> pick_audio_file(const Platform& platform) {
    const auto chosen = choose_audio_file(platform.dialogs.get());
    if (!chosen || !*chosen) return std::nullopt;
    return to_text(**chosen);
}

}  // namespace

void add_transcription_commands(Dispatcher& commands) {
    commands.task("transcribe_audio", transcribe_audio, "audioData", "target", "language", "outputLanguage",
                  "actionId", "fromHotkey", "sttConnectionId", "isPromptbar");
    commands.task("rerun_audio_from_history", rerun_audio_from_history, "entryId", "audioMode");
    commands.task("transcribe_chat_audio", transcribe_chat_audio, "audioBase64", "language",
                  "sttConnectionId");
    commands.task("execute_audio_quick_prompt", execute_audio_quick_prompt, "audioMode", "label",
                  "executionMode");
    commands.task("pick_audio_file", pick_audio_file);
}

}  // namespace bw
