/*
 * Runs the clipboard's first audio file through the speech run under a made-up action, then hands
 * the transcript to the common delivery step. The file is read before any state changes, so a
 * missing or oversized one fails without the pages being told that something runs. After that the
 * cancel flag is lowered, the pages are told, the run blocks, and its outcome becomes a
 * cancellation, a history entry for a failure, or a delivery. The connection and the options both
 * come from one copy of the settings, so a change made during the run does not mix into it.
 */
#include "application/speech/audio_quick_prompt.h"

#include "application/orchestration/action_run.h"
#include "application/pipeline/run_history.h"
#include "application/post_pipeline.h"
#include "application/speech/audio_run.h"
#include "application/speech/transcript_delivery.h"
#include "base/clock.h"
#include "base/file_io.h"
#include "base/scope_exit.h"
#include "config/settings.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/clipboard/clipboard_snapshot.h"
#include "locale/translate.h"
#include "state/app_state.h"

#include <filesystem>

namespace bw {
namespace {

constexpr std::string_view quick_prompt_action_id = "__quick_prompt__";

// The size is asked for before the read, so a file over the limit is refused with its size in the
// message and without being loaded. A file of exactly max_recording_bytes passes.
Result<std::string> clipboard_audio(AppState& state) {
    const auto path = first_clipboard_file_with_extension(*state.clipboard, clipboard_files::audio);
    if (!path) return fail(translate("error.clipboard.no_audio_file"));
    std::error_code error;
    // This overload reports through the error code instead of throwing, so a file that vanished
    // after it was copied becomes an ordinary failure.
    const auto size = std::filesystem::file_size(to_path(*path), error);
    if (error) return fail("{}: {}", translate("error.file.read_failed"), error.message());
    if (size > max_recording_bytes) return fail(recording_too_large_message(size));
    // The file can change after the size check, so the read carries the same limit.
    auto bytes = read_file(to_path(*path), max_recording_bytes);
    if (!bytes) return fail("{}: {}", translate("error.file.read_failed"), bytes.error());
    return *std::move(bytes);
}

}  // namespace

Result<std::string> run_audio_quick_prompt(AppState& state, AudioMode audio_mode, const std::string& label,
                                           ExecutionMode mode) {
    TRY_ASSIGN(auto audio, clipboard_audio(state));
    // run_audio_action reads this flag once the service has replied. Left up from an earlier
    // cancellation, it would discard this run too.
    state.processing_cancelled = false;
    emit_action_executing(state, true);
    // Placed right after the signal, so each return below, early or not, tells the pages that the
    // run is over.
    const ScopeExit executing_ends([&] { emit_action_executing(state, false); });

    const auto settings = state.settings->copy();
    const auto options = stt_options_for_mode(settings, SttOptionsMode::promptbar);
    const auto override_id = settings.promptbar_stt_connection_id;

    // Declared outside the block because the outcome must outlive the feedback object.
    std::optional<Result<AudioRunResult, AudioRunFailure>> run;
    {
        // The feedback lasts for this block alone and is gone before history is written or text
        // delivered. The condition is true for the two pasting modes.
        ProcessingFeedback feedback(state,
                                    mode == ExecutionMode::paste || mode == ExecutionMode::paste_clipboard);
        run = run_audio_action(state, {.audio = std::move(audio),
                                       .action_id = std::string(quick_prompt_action_id),
                                       .connection_override = override_id,
                                       .options = options,
                                       .label = "audio_qp",
                                       .audio_mode = audio_mode});
    }
    const auto now = state.platform.clock->wall_time();
    // Stands in for a stored action, which history and delivery both ask for. Its times are taken
    // after the run has ended.
    const ActionDefinition action{.id = std::string(quick_prompt_action_id),
                                  .mode = ActionMode::ai_transform,
                                  .name = label,
                                  .enabled = true,
                                  .hotkey_execution_mode = mode,
                                  .stt_connection_id = override_id,
                                  .overlay_duration_secs = 5,
                                  .is_promptbar_execution = true,
                                  .created_at = now,
                                  .updated_at = now};
    // Only a connection chosen for the prompt bar is named in its history.
    const auto shown = resolve_connection_info(state, override_id);
    // One star opens the optional, which the block above has filled; the test is on the Result
    // inside it.
    if (!*run) {
        const auto& failure = run->error();
        if (failure.cancelled) {
            // The cancellation has been dealt with, so the flag goes down again. The caller gets
            // an error here and history gets no entry.
            state.processing_cancelled = false;
            return fail(translate_key(LocaleKey::status_processing_cancelled));
        }
        record_action_history(state, apply_connection_info({.action = action,
                                                            .input = {},
                                                            .output = failure.message,
                                                            .duration = failure.elapsed_seconds,
                                                            .status = HistoryStatus::error},
                                                           shown));
        return fail(failure.message);
    }
    auto& result = **run;
    auto context = transcript_context(with_run_result({.action = action,
                                                       .mode = mode,
                                                       .chosen_connection = override_id,
                                                       .options = options,
                                                       .source_name = label,
                                                       .shown = shown},
                                                      result));
    context.auto_clear_seconds = resolve_auto_clear_seconds(state, std::nullopt);
    context.forbid_paste_trigger = true;
    // A failed delivery is returned as the error, and the transcript is then not answered.
    TRY(post_pipeline(state, context, std::nullopt));
    return std::move(result.transcript);
}

}  // namespace bw
