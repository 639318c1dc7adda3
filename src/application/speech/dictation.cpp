/*
 * Turns a recording into text, for a delivery target or for the chat. The first path validates the
 * request, picks the action and its options, transcribes, lets a chained action rework the text,
 * and passes the result to the common delivery step. The chat path transcribes, writes its own
 * history and token count, and answers the text for the page to use. Both lower the shared cancel
 * flag before the run and again after a cancellation, which they answer with an empty text and not
 * an error.
 */
#include "application/speech/dictation.h"

#include "application/orchestration/action_run.h"
#include "application/orchestration/chain.h"
#include "application/pipeline/pipeline.h"
#include "application/pipeline/run_history.h"
#include "application/post_pipeline.h"
#include "application/speech/audio_run.h"
#include "application/speech/transcript_delivery.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "config/settings.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/history/token_usage.h"
#include "locale/translate.h"
#include "platform/shell.h"
#include "state/app_state.h"

#include <algorithm>
#include <chrono>

namespace bw {
namespace {

using namespace std::chrono_literals;

/// Two or three lower-case ASCII letters.
bool is_valid_language_code(std::string_view code) {
    // "en" and "eng" pass, "EN" fails on its letters and "en-US" on its length. Comparing with the
    // range a to z keeps the test independent of the locale.
    return (code.size() == 2 || code.size() == 3) &&
           std::ranges::all_of(code, [](char c) { return c >= 'a' && c <= 'z'; });
}

// The request writes "no language" as an empty string, while the run expects an absent value.
std::optional<std::string> unless_empty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional(text);
}

/// The action that a dictation without one of its own runs under.
ActionDefinition dictation_action() {
    return {.id = "stt_paste",
            .name = translate("builtin.paste_audio_microphone_to_text"),
            .overlay_duration_secs = 5,
            .overlay_timer_style = OverlayTimerStyle::countdown};
}

/// The dictation's own windows must not catch the paste.
void clear_the_way(AppState& state, bool from_hotkey) {
    // The overlay is moved far off the screen, not closed. The main window is minimized unless a
    // hotkey started the dictation. The pause gives the desktop time to act on this before the
    // paste; without it the keystrokes could reach the wrong window.
    auto& shell = *state.platform.shell;
    if (shell.has_window("recording-overlay")) (void)shell.move_window("recording-overlay", {-10000, -10000});
    if (!from_hotkey && shell.has_window("main")) (void)shell.act("main", WindowAction::minimize);
    state.platform.clock->sleep(150ms);
}

constexpr std::string_view chat_voice_action_id = "__chat_stt__";

}  // namespace

// The checks come first and change nothing, so a bad target or language code is refused before the
// cancel flag or the pages are touched. The cancel flag goes down before the action is looked up,
// and the executing signal is raised just before the run.
Result<std::string> dictate(AppState& state, const DictationRequest& request) {
    const auto& audio = request.audio;
    const auto* target = std::ranges::find(transcript_targets, request.target, &TranscriptTarget::name);
    if (target == transcript_targets.end()) return fail(translate("error.transcribe.invalid_target"));
    log::info("[transcribe] received audio: {} bytes ({:.1f} KB), target={}, action_id={}", audio.size(),
              static_cast<double>(audio.size()) / 1024.0, target->log_name,
              request.action_id.value_or("None"));
    // An empty code skips the check and means that no language was given.
    if (!request.language.empty() && !is_valid_language_code(request.language)) {
        log::warn("[transcribe] invalid language code: {}", request.language);
        return fail(translate("error.audio.invalid_language"));
    }
    if (!request.output_language.empty() && !is_valid_language_code(request.output_language)) {
        log::warn("[transcribe] invalid output_language code: {}", request.output_language);
        return fail(translate("error.audio.invalid_output_language"));
    }
    state.processing_cancelled = false;

    std::optional<ActionDefinition> found;
    // An id that finds no action is not an error: the dictation goes on under the built-in one, as
    // if no id had been sent.
    if (request.action_id) found = find_action(state, *request.action_id);
    const bool own_action = found.has_value();
    ActionDefinition action = own_action ? *std::move(found) : dictation_action();
    // An action found decides the connection alone. When it names none, the request's connection
    // is still not used.
    const auto override_id = own_action ? action.stt_connection_id : request.stt_connection_id;
    std::optional<std::vector<SttLanguage>> languages;
    if (own_action && action.stt_config) languages = action.stt_config->stt_languages;
    // A found action outranks the prompt bar: with both present, the action's overrides apply.
    const auto mode = own_action
                          ? SttOptionsMode::action
                          : (request.is_promptbar ? SttOptionsMode::promptbar : SttOptionsMode::general);
    // The lock is held for this statement and not during the run, which can take long; the options
    // are kept as values.
    const auto options = stt_options_for_mode(*state.settings->lock(), mode, &action);

    emit_action_executing(state, true);
    const ScopeExit executing_ends([&] { emit_action_executing(state, false); });
    // The audio is copied because the request is constant and belongs to the caller.
    auto run = run_audio_action(state, {.audio = audio,
                                        .action_id = action.id,
                                        .language = unless_empty(request.language),
                                        .output_language = unless_empty(request.output_language),
                                        .connection_override = override_id,
                                        .languages = languages,
                                        .options = options,
                                        .label = "transcribe",
                                        .audio_mode = own_action ? action.audio_mode : std::nullopt});

    // The speech connection, not the one that would serve a text run, is the dictation's.
    const auto shown = resolve_connection_info(state, speech_connection(state, override_id));
    // A cancellation leaves no history, while a failure is recorded under the action with the
    // options read anew, so the entry holds what a rerun needs.
    if (!run) {
        if (run.error().cancelled) {
            state.processing_cancelled = false;
            return std::string();
        }
        record_transcription_history(
            state, action.id, action.name, run.error().message, run.error().elapsed_seconds,
            HistoryStatus::error, std::nullopt,
            rerun_info(override_id, languages, stt_options_from_state(state, mode, &action), shown));
        return fail(run.error().message);
    }
    auto& result = *run;

    log::debug("[chain_cb_diag] STT path pre_chain_backup capture for action_id={}", action.id);
    // Taken before the chain and the delivery, so it holds what the user had on the clipboard
    // before either could write there. It is handed to the delivery step at the end.
    auto backup = state.clipboard->backup();

    auto delivery = with_run_result({.action = action,
                                     .mode = target->mode,
                                     .chosen_connection = override_id,
                                     .options = options,
                                     .source_name = action.name,
                                     .shown = shown},
                                    result);
    ChainOutcome chain;
    // A chain needs an action that was really found and that names a successor; the built-in
    // dictation names none.
    const bool chained = own_action && action.chained_action_id;
    if (chained) {
        auto ports = pipeline_ports_from_state(state);
        // The transcript enters the chain as the output of its first step, with the usage and
        // connection of the speech run.
        const ActionRunOutput root{
            .result = result.transcript, .usage = result.usage, .connection_id = result.connection_id};
        // A chain that fails ends the dictation here: nothing is delivered, and the scope guard
        // still signals the end.
        TRY_ASSIGN(chain, execute_chain(state, action, root, result.elapsed_seconds, ports));
        delivery.action = chain.action;
        // A depth of 0 means that no further step ran, so the text is still the transcript and the
        // recording's details stay.
        if (chain.depth > 0) {
            // What a chain made is text, not the recording, and its service is the text one.
            delivery.audio_base64.reset();
            delivery.audio_mode.reset();
            delivery.shown = resolve_default_connection_info(state, action.llm_connection_id);
        }
        delivery.text = chain.text;
        delivery.usage = chain.usage;
    }

    // This target wants the text as the answer alone: no window is moved, and delivery and overlay
    // are both switched off below.
    const bool answer_only = target->name == "text";
    if ((target->mode == ExecutionMode::paste || target->mode == ExecutionMode::paste_clipboard) &&
        !answer_only)
        clear_the_way(state, request.from_hotkey);

    // Built after the chain has changed the delivery; made earlier, it would carry the raw
    // transcript and the first action.
    auto context = transcript_context(delivery);
    // The clearing delay follows the action the chain ended with, while the connection two lines
    // down is that of the action the dictation began with.
    context.auto_clear_seconds =
        resolve_auto_clear_seconds(state, delivery.action.clipboard_auto_clear_seconds);
    context.llm_connection_id = action.llm_connection_id;
    context.started_by_hotkey = request.from_hotkey;
    context.deliver_at_once = true;
    context.no_delivery = answer_only;
    context.no_overlay = answer_only;
    if (chained) {
        context.chain_ran = chain.depth > 0;
        context.chain_id = chain.chain_id;
        context.chain_steps = chain.step_index;
    }
    // History and delivery details go through this call, so a failure here is answered as an error
    // although the text exists.
    TRY(post_pipeline(state, context, std::move(backup)));
    return std::move(delivery.text);
}

// Unlike the other path it checks no language code, runs no chain and touches no clipboard. The
// recording is its own by value and is moved into the run.
Result<std::string> dictate_for_chat(AppState& state, std::string audio,
                                     const std::optional<std::string>& language,
                                     const std::optional<std::string>& stt_connection_id) {
    const auto options = stt_options_for_mode(*state.settings->lock(), SttOptionsMode::chat);
    const auto action_name = translate("builtin.chat_audio_to_text");
    // A recording cancelled earlier must not void this one.
    state.processing_cancelled = false;
    auto run = run_audio_action(state, {.audio = std::move(audio),
                                        .action_id = std::string(chat_voice_action_id),
                                        .language = language,
                                        .connection_override = stt_connection_id,
                                        .options = options,
                                        .label = "chat_stt"});
    // Resolved once, after the run, and used both for the history and for the token count, so the
    // two name the same connection.
    const auto connection = speech_connection(state, stt_connection_id);
    const auto shown = resolve_connection_info(state, connection);
    if (!run) {
        if (run.error().cancelled) {
            state.processing_cancelled = false;
            return std::string();
        }
        record_transcription_history(state, std::string(chat_voice_action_id), action_name,
                                     run.error().message, run.error().elapsed_seconds, HistoryStatus::error,
                                     std::nullopt,
                                     rerun_info(stt_connection_id, std::nullopt, std::nullopt, shown));
        return fail(run.error().message);
    }
    // A success stores the options for a rerun, read from the settings again; the failure above
    // stores none.
    auto info = rerun_info(stt_connection_id, std::nullopt,
                           stt_options_from_state(state, SttOptionsMode::chat), shown);
    // Copied, not moved, and the transcript below likewise, because the usage and the text are
    // still read from the run afterwards.
    info.audio_base64 = run->audio_base64;
    info.audio_mode = run->audio_mode;
    info.stt_note = run->retry_notice;
    record_transcription_history(state, std::string(chat_voice_action_id), action_name, run->transcript,
                                 run->elapsed_seconds, HistoryStatus::success, run->usage, std::move(info));
    // Tokens are counted when the service reported them and a connection is known to book them on;
    // otherwise the count is skipped and the transcript is answered all the same.
    if (run->usage && connection)
        state.token_tracker->if_sound(
            [&](TokenUsageTracker& tracker) { tracker.record_token_usage(*connection, *run->usage); });
    return std::move(run->transcript);
}

}  // namespace bw
