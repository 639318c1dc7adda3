#include "application/orchestration/action_run.h"
#include "application/orchestration/chain.h"
#include "application/pipeline/audio_pipeline.h"
#include "application/pipeline/pipeline_context.h"
#include "application/pipeline/run_history.h"
#include "application/post_pipeline.h"
#include "application/speech/audio_generation.h"
#include "application/speech/audio_run.h"
#include "base/clock.h"
#include "base/crypto.h"
#include "base/file_io.h"
#include "base/json_codec.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "config/settings.h"
#include "infrastructure/audio/wav.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/clipboard/clipboard_snapshot.h"
#include "infrastructure/history/history_store.h"
#include "infrastructure/history/token_usage.h"
#include "locale/translate.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "state/app_state.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <string>

namespace bw {
namespace {

using namespace std::chrono_literals;

struct RunReply {
    std::string result;
};

Fields<RunReply> json_fields(Tag<RunReply>) {
    return {"RunReply", field("result", &RunReply::result)};
}

/// Where a dictation's text goes. "text" only answers it.
struct Target {
    std::string_view name;
    std::string_view log_name;
    ExecutionMode mode;
};

constexpr std::array targets{Target{"clipboard", "Clipboard", ExecutionMode::clipboard},
                             Target{"paste", "Paste", ExecutionMode::paste},
                             Target{"paste_clipboard", "PasteClipboard", ExecutionMode::paste_clipboard},
                             Target{"text", "Text", ExecutionMode::paste},
                             Target{"overlay", "Overlay", ExecutionMode::overlay}};

/// Two or three lower-case ASCII letters.
bool is_valid_language_code(std::string_view code) {
    return (code.size() == 2 || code.size() == 3) &&
           std::ranges::all_of(code, [](char c) { return c >= 'a' && c <= 'z'; });
}

std::optional<std::string> unless_empty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional(text);
}

std::optional<std::string> stt_connection_or_default(AppState& state, const std::optional<std::string>& id) {
    if (id && !id->empty()) return id;
    return state.settings->read_or(std::optional<std::string>(), [](const SettingsSchema& settings) {
        return settings.routing_defaults.default_stt_connection_id;
    });
}

AudioRunOptions run_options(const std::optional<std::string>& connection, const SttOptions& options) {
    return {.stt_connection_override = connection,
            .model_override = std::nullopt,
            .retry_count = options.retry_count,
            .unwrap_json = options.unwrap_json,
            .fallback_model = options.fallback_model,
            .fallback_retry_count = options.fallback_retry_count};
}

TranscriptionRerunInfo rerun_info(const std::optional<std::string>& connection,
                                  const std::optional<std::vector<SttLanguage>>& languages,
                                  const std::optional<SttOptions>& options,
                                  const ConnectionDisplayInfo& shown) {
    TranscriptionRerunInfo info{.rerun_stt_connection_id = connection,
                                .rerun_stt_languages = languages,
                                .connection_name = shown.connection_name,
                                .model_id = shown.model_id,
                                .is_local = shown.is_local};
    if (options) {
        info.rerun_stt_fallback_model = options->fallback_model;
        info.rerun_stt_retry_count = options->retry_count;
        info.rerun_stt_fallback_retry_count = options->fallback_retry_count;
        info.rerun_stt_unwrap_json = options->unwrap_json;
    }
    return info;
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
    auto& shell = *state.platform.shell;
    if (shell.has_window("recording-overlay")) (void)shell.move_window("recording-overlay", {-10000, -10000});
    if (!from_hotkey && shell.has_window("main")) (void)shell.act("main", WindowAction::minimize);
    state.platform.clock->sleep(150ms);
}

Result<RunReply> transcribe_audio(AppState& state, const Bytes& audio, const std::string& target_name,
                                  const std::string& language, const std::string& output_language,
                                  const std::optional<std::string>& action_id, bool from_hotkey,
                                  const std::optional<std::string>& stt_connection_id, bool is_promptbar) {
    const auto* target = std::ranges::find(targets, target_name, &Target::name);
    if (target == targets.end()) return fail(translate("error.transcribe.invalid_target"));
    log::info("[transcribe] received audio: {} bytes ({:.1f} KB), target={}, action_id={}", audio.data.size(),
              static_cast<double>(audio.data.size()) / 1024.0, target->log_name, action_id.value_or("None"));
    if (!language.empty() && !is_valid_language_code(language)) {
        log::warn("[transcribe] invalid language code: {}", language);
        return fail(translate("error.audio.invalid_language"));
    }
    if (!output_language.empty() && !is_valid_language_code(output_language)) {
        log::warn("[transcribe] invalid output_language code: {}", output_language);
        return fail(translate("error.audio.invalid_output_language"));
    }
    state.processing_cancelled = false;

    std::optional<ActionDefinition> found;
    if (action_id) found = find_action(state, *action_id);
    const bool own_action = found.has_value();
    ActionDefinition action = own_action ? *std::move(found) : dictation_action();
    const auto override_id = own_action ? action.stt_connection_id : stt_connection_id;
    std::optional<std::vector<SttLanguage>> languages;
    if (own_action && action.stt_config) languages = action.stt_config->stt_languages;
    const auto mode = own_action ? SttOptionsMode::action
                                 : (is_promptbar ? SttOptionsMode::promptbar : SttOptionsMode::general);
    const auto options = stt_options_for_mode(*state.settings->lock(), mode, &action);

    emit_action_executing(state, true);
    const ScopeExit executing_ends([&] { emit_action_executing(state, false); });
    auto run = run_audio_action(state, {.audio = audio.data,
                                        .action_id = action.id,
                                        .language = unless_empty(language),
                                        .output_language = unless_empty(output_language),
                                        .connection_override = override_id,
                                        .languages = languages,
                                        .options = options,
                                        .label = "transcribe",
                                        .audio_mode = own_action ? action.audio_mode : std::nullopt});

    // The speech connection, not the one that would serve a text run, is the dictation's.
    const auto speech_connection = stt_connection_or_default(state, override_id);
    if (!run) {
        if (run.error().cancelled) {
            state.processing_cancelled = false;
            return RunReply{};
        }
        record_transcription_history(
            state, action.id, action.name, run.error().message, run.error().elapsed_seconds,
            HistoryStatus::error, std::nullopt,
            rerun_info(override_id, languages, stt_options_from_state(state, mode, &action),
                       resolve_connection_info(state, speech_connection)));
        return fail(run.error().message);
    }
    auto& result = *run;
    const auto history_options = stt_options_for_mode(*state.settings->lock(), mode, &action);

    log::debug("[chain_cb_diag] STT path pre_chain_backup capture for action_id={}", action.id);
    auto backup = state.clipboard->backup();

    std::string text = result.transcript;
    auto usage = result.usage;
    bool chain_ran = false;
    std::optional<std::string> chain_id;
    std::uint32_t chain_steps = 0;
    ActionDefinition last = action;
    if (own_action && action.chained_action_id) {
        auto ports = pipeline_ports_from_state(state);
        const ActionRunOutput root{
            .result = result.transcript, .usage = result.usage, .connection_id = result.connection_id};
        TRY_ASSIGN(auto chain, execute_chain(state, action, root, result.elapsed_seconds, ports));
        chain_ran = chain.depth > 0;
        last = std::move(chain.action);
        text = std::move(chain.text);
        usage = chain.usage;
        chain_id = std::move(chain.chain_id);
        chain_steps = chain.step_index;
    }

    const bool answer_only = target->name == "text";
    if (target->mode == ExecutionMode::paste || target->mode == ExecutionMode::paste_clipboard)
        if (!answer_only) clear_the_way(state, from_hotkey);

    PipelineContext context{
        .action = last,
        .result = text,
        .execution_mode = target->mode,
        .auto_clear_seconds = resolve_auto_clear_seconds(state, last.clipboard_auto_clear_seconds),
        .elapsed_seconds = result.elapsed_seconds,
        .chain_ran = chain_ran,
        .chain_id = chain_id,
        .chain_steps = chain_steps,
        .usage = usage,
        .stt_notice = result.retry_notice,
        .llm_connection_id = action.llm_connection_id,
        .connection_id = result.connection_id,
        .started_by_hotkey = from_hotkey,
        .stt_connection_id = override_id,
        .no_delivery = answer_only,
        .deliver_at_once = true,
        .no_overlay = answer_only,
    };
    if (!chain_ran) {
        context.audio_base64 = result.audio_base64;
        context.audio_mode = result.audio_mode;
    }
    context = set_audio_run_options(std::move(context), run_options(override_id, history_options));
    context = set_run_source_info(std::move(context), action.name,
                                  chain_ran ? resolve_default_connection_info(state, action.llm_connection_id)
                                            : resolve_connection_info(state, speech_connection));
    TRY(post_pipeline(state, context, std::move(backup)));
    return RunReply{std::move(text)};
}

Result<RunReply> rerun_audio_from_history(AppState& state, const std::string& entry_id,
                                          const std::optional<std::string>& audio_mode_name) {
    log::info("[rerun] called — entry_id={}, audio_mode={}", entry_id, audio_mode_name.value_or("None"));
    const auto general = stt_options_from_state(state, SttOptionsMode::general);
    const auto entries = state.history->lock()->recent(std::numeric_limits<std::size_t>::max());
    const auto entry = std::ranges::find_if(entries, [&](const HistoryEntry& candidate) {
        return candidate.id == entry_id && candidate.audio_base64;
    });
    if (entry == entries.end()) {
        log::warn("[rerun] entry_not_found — looking for id={}, history has {} entries ({} with audio)",
                  entry_id, entries.size(), std::ranges::count_if(entries, [](const HistoryEntry& e) {
                      return e.audio_base64.has_value();
                  }));
        return fail(translate("error.rerun.entry_not_found"));
    }
    const SttOptions options{
        .retry_count = entry->rerun_stt_retry_count.value_or(general ? general->retry_count : 3),
        .fallback_retry_count =
            entry->rerun_stt_fallback_retry_count.value_or(general ? general->fallback_retry_count : 1),
        .fallback_model = entry->rerun_stt_fallback_model,
        .unwrap_json = entry->rerun_stt_unwrap_json.value_or(general ? general->unwrap_json : true),
        .filter_cjk_hallucinations = general ? general->filter_cjk_hallucinations : true};

    const auto recording = from_base64(*entry->audio_base64);
    if (!recording)
        return fail("{}: {}", translate("error.base64_decode"), "the stored recording is not Base64");
    // Each rerun of an entry sends another form of the recording, so that one that failed may not fail again.
    const auto transform = static_cast<std::uint8_t>(entry->rerun_count + 1);
    auto audio = apply_audio_transform(*recording, transform);
    log::info("[rerun] audio transform: {} (rerun_count={}, transform_index={}), size: {} -> {} bytes",
              display_name(audio_transform_for(transform)), entry->rerun_count, transform, recording->size(),
              audio.size());

    emit_action_executing(state, true);
    const ScopeExit executing_ends([&] { emit_action_executing(state, false); });
    state.processing_cancelled = false;
    std::optional<AudioMode> audio_mode;
    if (audio_mode_name)
        audio_mode = *audio_mode_name == "instruct" ? AudioMode::instruct : AudioMode::transcribe;

    auto ports = pipeline_ports_from_state(state);
    auto& clock = *state.platform.clock;
    const auto start = clock.now();
    ProcessingFeedback feedback(state, true);
    auto outcome = execute_audio_pipeline({.recording = std::move(audio),
                                           .connection_id = entry->rerun_stt_connection_id,
                                           .languages = entry->rerun_stt_languages,
                                           .fallback_model = options.fallback_model,
                                           .retry_count = options.retry_count,
                                           .fallback_retry_count = options.fallback_retry_count,
                                           .unwrap_json = options.unwrap_json,
                                           .filter_cjk = options.filter_cjk_hallucinations,
                                           .audio_mode = audio_mode},
                                          ports);
    const double elapsed = std::chrono::duration<double>(clock.now() - start).count();
    if (state.processing_cancelled.exchange(false)) return fail(translate("error.rerun.cancelled"));
    if (!outcome) {
        log::error("[rerun] failed after {:.1f}s: category={}, error={}", elapsed,
                   name_of(outcome.error().category), outcome.error().message);
        return fail(outcome.error().message);
    }
    auto& output = *outcome;
    log::info("[rerun] success — {} chars in {:.1f}s", output.text.size(), elapsed);
    if (is_blank(output.text)) {
        warn_empty_transcription(state, entry->action_id, output.retry_count, output.fallback_attempts,
                                 output.usage);
        return RunReply{};
    }
    state.history->lock()->increment_rerun_count(entry_id);
    const auto connection = stt_connection_or_default(state, entry->rerun_stt_connection_id);
    ActionDefinition action{.id = entry->action_id, .name = entry->action_name};
    PipelineContext context{
        .action = action,
        .result = output.text,
        .execution_mode = ExecutionMode::clipboard,
        .elapsed_seconds = elapsed,
        .usage = output.usage,
        .stt_notice = stt_retry_notice(output.retry_count, output.fallback_attempts, output.text),
        .connection_id = output.connection_id,
        .audio_base64 = output.audio_base64,
        .audio_mode = output.audio_mode,
        .stt_connection_id = entry->rerun_stt_connection_id,
        .deliver_at_once = true,
        .no_overlay = true};
    context = set_audio_run_options(std::move(context), run_options(entry->rerun_stt_connection_id, options));
    context = set_run_source_info(std::move(context), entry->action_name,
                                  resolve_connection_info(state, connection));
    TRY(post_pipeline(state, context, std::nullopt));
    return RunReply{std::move(output.text)};
}

constexpr std::string_view chat_voice_action_id = "__chat_stt__";

Result<std::string> transcribe_chat_audio(AppState& state, const std::string& audio_base64,
                                          const std::optional<std::string>& language,
                                          const std::optional<std::string>& stt_connection_id) {
    const auto audio = from_base64(audio_base64);
    if (!audio) return fail("{}: {}", translate("error.invalid_audio_data"), "not canonical Base64");
    const auto options = stt_options_for_mode(*state.settings->lock(), SttOptionsMode::chat);
    const auto action_name = translate("builtin.chat_audio_to_text");
    // A recording cancelled earlier must not void this one.
    state.processing_cancelled = false;
    auto run = run_audio_action(state, {.audio = *audio,
                                        .action_id = std::string(chat_voice_action_id),
                                        .language = language,
                                        .connection_override = stt_connection_id,
                                        .options = options,
                                        .label = "chat_stt"});
    const auto connection = stt_connection_or_default(state, stt_connection_id);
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
    auto info = rerun_info(stt_connection_id, std::nullopt,
                           stt_options_from_state(state, SttOptionsMode::chat), shown);
    info.audio_base64 = run->audio_base64;
    info.audio_mode = run->audio_mode;
    info.stt_note = run->retry_notice;
    record_transcription_history(state, std::string(chat_voice_action_id), action_name, run->transcript,
                                 run->elapsed_seconds, HistoryStatus::success, run->usage, std::move(info));
    if (run->usage && connection)
        state.token_tracker->if_sound(
            [&](TokenUsageTracker& tracker) { tracker.record_token_usage(*connection, *run->usage); });
    return std::move(run->transcript);
}

ExecutionMode execution_mode_named(std::string_view name) {
    for (const auto& target : targets)
        if (target.name == name && target.name != "text") return target.mode;
    return ExecutionMode::paste;
}

Result<RunReply> execute_audio_quick_prompt(AppState& state, const std::string& audio_mode_name,
                                            const std::string& label,
                                            const std::string& execution_mode_name) {
    const auto path = first_clipboard_file_with_extension(*state.clipboard, clipboard_files::audio);
    if (!path) return fail(translate("error.clipboard.no_audio_file"));
    std::error_code error;
    const auto size = std::filesystem::file_size(to_path(*path), error);
    if (error) return fail("{}: {}", translate("error.file.read_failed"), error.message());
    if (size > max_recording_bytes) return fail(recording_too_large_message(size));
    auto bytes = read_file(to_path(*path), max_recording_bytes);
    if (!bytes) return fail("{}: {}", translate("error.file.read_failed"), bytes.error());

    const auto mode = execution_mode_named(execution_mode_name);
    state.processing_cancelled = false;
    emit_action_executing(state, true);
    const ScopeExit executing_ends([&] { emit_action_executing(state, false); });

    const auto settings = state.settings->copy();
    const auto options = stt_options_for_mode(settings, SttOptionsMode::promptbar);
    const auto override_id = settings.promptbar_stt_connection_id;
    const auto fallback_connection = settings.routing_defaults.default_stt_connection_id;

    std::optional<Result<AudioRunResult, AudioRunFailure>> run;
    {
        ProcessingFeedback feedback(state,
                                    mode == ExecutionMode::paste || mode == ExecutionMode::paste_clipboard);
        run = run_audio_action(state, {.audio = *std::move(bytes),
                                       .action_id = "__quick_prompt__",
                                       .connection_override = override_id,
                                       .options = options,
                                       .label = "audio_qp",
                                       .audio_mode = audio_mode_name == "instruct" ? AudioMode::instruct
                                                                                   : AudioMode::transcribe});
    }
    const auto now = state.platform.clock->wall_time();
    const ActionDefinition action{.id = "__quick_prompt__",
                                  .mode = ActionMode::ai_transform,
                                  .name = label,
                                  .enabled = true,
                                  .hotkey_execution_mode = mode,
                                  .stt_connection_id = override_id,
                                  .overlay_duration_secs = 5,
                                  .is_promptbar_execution = true,
                                  .created_at = now,
                                  .updated_at = now};
    const auto shown = resolve_connection_info(state, override_id);
    if (!*run) {
        const auto& failure = run->error();
        if (failure.cancelled) {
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
    const auto delivery_options =
        stt_options_from_state(state, SttOptionsMode::promptbar)
            .value_or(SttOptions{.retry_count = 3, .fallback_retry_count = 1, .unwrap_json = true});
    PipelineContext context{.action = action,
                            .result = result.transcript,
                            .execution_mode = mode,
                            .auto_clear_seconds = resolve_auto_clear_seconds(state, std::nullopt),
                            .elapsed_seconds = result.elapsed_seconds,
                            .usage = result.usage,
                            .stt_notice = result.retry_notice,
                            .connection_id = result.connection_id,
                            .forbid_paste_trigger = true,
                            .audio_base64 = result.audio_base64,
                            .audio_mode = result.audio_mode,
                            .stt_connection_id = override_id ? override_id : fallback_connection};
    context = set_audio_run_options(std::move(context), run_options(override_id, delivery_options));
    context = set_run_source_info(std::move(context), label, shown);
    TRY(post_pipeline(state, context, std::nullopt));
    return RunReply{std::move(result.transcript)};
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
