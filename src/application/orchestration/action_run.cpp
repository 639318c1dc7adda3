#include "application/orchestration/action_run.h"

#include "application/events.h"
#include "application/orchestration/chain.h"
#include "application/orchestration/run_overlays.h"
#include "application/pipeline/pipeline_context.h"
#include "application/pipeline/run_history.h"
#include "application/post_pipeline.h"
#include "application/speech/audio_generation.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "config/settings.h"
#include "infrastructure/clipboard/delivery.h"
#include "infrastructure/clipboard/pending_paste.h"
#include "infrastructure/file_output/save_to_file.h"
#include "infrastructure/hotkeys/hotkey_service.h"
#include "locale/translate.h"
#include "platform/shell.h"
#include "state/app_state.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace bw {
namespace {

bool needs_speech(const ActionDefinition& action) {
    return std::ranges::any_of(action.capability_requirements, [](const auto& requirement) {
        return requirement.capability == Capability::stt;
    });
}

template <class Enum>
std::string_view diagnostic_name(Enum value, const auto& names) {
    return names.at(static_cast<std::size_t>(value));
}

constexpr std::array action_mode_names{"AiTransform", "LocalTransform", "StaticTextPaste", "SaveToFile",
                                       "AudioGeneration"};
constexpr std::array execution_mode_names{"Paste", "PasteClipboard", "Clipboard", "Overlay"};

struct StartRecording {
    std::string action_id;
    double cursor_x = 0;
    double cursor_y = 0;
    ExecutionMode execution_mode = ExecutionMode::paste;
};

Fields<StartRecording> json_fields(Tag<StartRecording>) {
    return {"StartRecording", field("action_id", &StartRecording::action_id),
            field("cursor_x", &StartRecording::cursor_x), field("cursor_y", &StartRecording::cursor_y),
            field("execution_mode", &StartRecording::execution_mode)};
}

double seconds_since(AppState& state, std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(state.platform.clock->now() - start).count();
}

RunFailure failure(RunStop stop, std::string message, ErrorCategory category = ErrorCategory::unknown) {
    return {.stop = stop, .message = std::move(message), .category = category};
}

Result<> copy_selection(AppState& state, const RunRequest& request) {
    Delivery delivery(state.clipboard, state.platform, state.tasks);
    auto copied = delivery.auto_copy_selection(request.from_hotkey);
    if (!copied) {
        if (copied.error().modifier_timeout)
            log::warn("Auto-copy: modifiers still held after timeout — aborting action {}",
                      request.action.id);
        else
            log::info("Auto-copy: no new text captured — aborting action {}", request.action.id);
        return fail(copied.error().message);
    }
    // Only the length: the selection may be a password.
    log::info("Auto-copy: captured {} chars for action {}", copied->size(), request.action.id);
    return {};
}

FileOutput file_output_from_state(AppState& state) {
    return {.clipboard = *state.clipboard,
            .dialogs = state.platform.dialogs.get(),
            .images = *state.platform.images,
            .now = state.platform.clock->wall_time(),
            .data_dir = state.data_dir};
}

}  // namespace

ProcessingFeedback::ProcessingFeedback(AppState& state, bool show_overlay)
    : state_(state), overlay_(show_overlay) {
    set_processing_cancel_key(state_, true);
    if (overlay_ && state_.overlays) state_.overlays->show_processing();
}

ProcessingFeedback::~ProcessingFeedback() {
    if (overlay_ && state_.overlays) state_.overlays->hide_processing();
    set_processing_cancel_key(state_, false);
}

void set_processing_cancel_key(AppState& state, bool active) {
    if (state.hotkey_service)
        state.hotkey_service->if_sound(
            [&](HotkeyService& hotkeys) { hotkeys.set_processing_cancel_active(active); });
}

void emit_action_executing(AppState& state, bool executing) {
    state.platform.shell->emit_json("action-executing", executing ? "true" : "false");
}

void report_undelivered(AppState& state, const std::string& action_id, const std::string& message) {
    emit_action_error(state, {.message = message,
                              .action_id = action_id,
                              .category = "delivery",
                              .level = Severity::error,
                              .bring_to_front = false});
    if (state.overlays)
        (void)state.overlays->show_result({.text = message, .timer_style = OverlayTimerStyle::bar});
}

std::uint32_t resolve_auto_clear_seconds(AppState& state, std::optional<std::uint32_t> action_seconds) {
    if (action_seconds) return *action_seconds;
    return state.settings->read_or(
        0u, [](const SettingsSchema& settings) { return settings.app.clipboard_auto_clear_seconds; });
}

void resolve_routed_connection(AppState& state, std::string_view caller,
                               const std::optional<std::string>& own_id) {
    const auto fallback = state.settings->read_or(
        std::optional<std::string>(),
        [](const SettingsSchema& settings) { return settings.routing_defaults.default_llm_connection_id; });
    log::debug("[connection] {}: override={}, global_default={}, resolved={}", caller,
               own_id.value_or("None"), fallback.value_or("None"),
               own_id ? *own_id : fallback.value_or("None"));
}

std::optional<std::string> stt_retry_notice(std::uint32_t retries, std::uint32_t fallback_attempts,
                                            std::string_view final_text) {
    if (retries == 0 && fallback_attempts == 0) return std::nullopt;
    const bool succeeded = !is_blank(final_text);
    const auto r = std::to_string(retries);
    const auto f = std::to_string(fallback_attempts);
    const auto attempts = std::to_string(retries + 1);
    if (succeeded && fallback_attempts == 0) return translate("info.stt.retry_succeeded", {{"retries", r}});
    if (succeeded)
        return translate("info.stt.fallback_succeeded", {{"primary_retries", r}, {"fallback_attempt", f}});
    if (fallback_attempts == 0) return translate("info.stt.retry_failed", {{"total", attempts}});
    const auto total = std::to_string(retries + fallback_attempts + 1);
    return translate("info.stt.fallback_failed",
                     {{"primary_attempts", attempts}, {"fallback_attempts", f}, {"total", total}});
}

Result<std::string, RunFailure> run_action(AppState& state, const RunRequest& request) {
    const auto& action = request.action;
    const bool is_ai = action.mode == ActionMode::ai_transform;
    const bool overlay_mode = request.execution_mode == ExecutionMode::overlay;

    // A panel run that only shows its result leaves the clipboard and the selection alone.
    if (action.auto_copy_before && !needs_speech(action) && (request.from_hotkey || !overlay_mode))
        if (auto copied = copy_selection(state, request); !copied)
            return std::unexpected(failure(RunStop::auto_copy, copied.error()));

    resolve_routed_connection(state, request.from_hotkey ? "handle_action_trigger" : "execute_action",
                              action.llm_connection_id);
    auto ports = pipeline_ports_from_state(state);
    state.processing_cancelled = false;

    // The hotkey tells the pages only of AI runs; the panel of every run that does not just show its result.
    const bool announced = request.from_hotkey ? is_ai : !overlay_mode;
    if (announced) emit_action_executing(state, true);
    const ScopeExit executing_ends([&] {
        if (request.from_hotkey || !overlay_mode) emit_action_executing(state, false);
    });

    std::optional<ProcessingFeedback> feedback;
    if (is_ai)
        feedback.emplace(state, request.from_hotkey || request.execution_mode == ExecutionMode::paste ||
                                    request.execution_mode == ExecutionMode::paste_clipboard);

    const auto start = state.platform.clock->now();
    auto output = execute_pipeline({.action = action,
                                    .typed_text = request.typed_text,
                                    .clipboard_mode = action.clipboard_mode,
                                    .from_prompt_bar = action.is_promptbar_execution},
                                   ports);
    const double pipeline_seconds = seconds_since(state, start);

    if (feedback && state.processing_cancelled.exchange(false)) {
        log::info("Action {} cancelled by user during processing", action.id);
        return std::unexpected(
            failure(RunStop::cancelled, translate_key(LocaleKey::status_processing_cancelled)));
    }
    if (!output) {
        auto& error = output.error();
        log::warn("Action {} failed: {}", action.id, error.message);
        ActionHistoryRecord entry{.action = action,
                                  .input = error.input_text.value_or(request.prompt_text),
                                  .output = error.message,
                                  .duration = seconds_since(state, start),
                                  .status = HistoryStatus::error};
        record_action_history(
            state, apply_connection_info(std::move(entry),
                                         resolve_default_connection_info(state, action.llm_connection_id)));
        return std::unexpected(failure(RunStop::pipeline, error.message, error.category));
    }
    log::info("Action {} executed successfully: {} chars", action.id, output->result.size());
    if (output->prompt_injection_detected)
        state.platform.shell->emit_json("prompt-injection-warning", "\"\"");

    // Taken once the pipeline has read its input and before a chain step writes, so it is what delivery
    // puts back.
    auto backup = state.clipboard->backup();
    auto chain = execute_chain(state, action, *output, pipeline_seconds, ports);
    feedback.reset();
    if (!chain) return std::unexpected(failure(RunStop::chain, chain.error()));

    if (request.from_hotkey) state.platform.clock->sleep(hotkey_delivery_pause);

    const bool chain_ran = chain->depth > 0;
    PipelineContext context{
        .action = chain->action,
        .result = chain->text,
        .input_text = chain->input,
        .execution_mode = request.execution_mode,
        .auto_enter = request.auto_enter,
        .auto_clear_seconds =
            chain_ran ? resolve_auto_clear_seconds(state, chain->action.clipboard_auto_clear_seconds)
                      : request.auto_clear_seconds,
        .elapsed_seconds = seconds_since(state, start),
        .chain_ran = chain_ran,
        .chain_id = chain->chain_id,
        .chain_steps = chain->step_index,
        .usage = chain->usage,
        .stt_notice = stt_retry_notice(output->stt_retry_count, output->stt_fallback_attempts, chain->text),
        .llm_connection_id = action.llm_connection_id,
        .connection_id = output->connection_id,
        .started_by_hotkey = request.from_hotkey,
        .forbid_paste_trigger = !request.allow_paste_trigger,
        .image_base64 = output->image_base64,
    };
    context = set_run_source_info(std::move(context), action.name,
                                  resolve_default_connection_info(state, action.llm_connection_id));
    if (auto delivered = post_pipeline(state, context, std::move(backup)); !delivered)
        return std::unexpected(failure(RunStop::delivery, delivered.error()));
    return chain->text;
}

Result<std::string> run_save_to_file(AppState& state, const ActionDefinition& action,
                                     std::optional<SaveMode> save_mode_override) {
    if (!action.save_file_config) return fail(translate_key(LocaleKey::error_save_to_file_folder_missing));
    auto config = *action.save_file_config;
    if (save_mode_override) config.save_mode = *save_mode_override;
    const auto default_folder = state.settings->lock()->app.default_save_folder;
    TRY_ASSIGN(auto saved,
               save_clipboard_to_file(file_output_from_state(state), config, default_folder, action.name));
    if (!saved.empty())
        record_action_history(state, {.action = action, .input = {}, .output = saved, .duration = 0});
    return saved;
}

void handle_action_trigger(AppState& state, const std::string& action_id) {
    if (state.action_running.exchange(true)) {
        log::info("Hotkey action already in progress, ignoring trigger for {}", action_id);
        return;
    }
    const ScopeExit run_ends([&] { state.action_running = false; });

    if (state.pending_paste && state.pending_paste->take()) {
        // Its backup is not put back: the new run backs up what is there now.
        if (state.hotkey_service)
            state.hotkey_service->if_sound([](HotkeyService& hotkeys) { hotkeys.clear_paste_trigger(); });
        if (state.overlays) state.overlays->hide_paste_trigger();
        log::info("Cleared stale pending paste before new action {}", action_id);
    }

    const auto found = find_action(state, action_id);
    if (!found) {
        log::warn("Action not found for trigger: {}", action_id);
        return;
    }
    const auto& action = *found;
    const bool speech = needs_speech(action);
    log::info("[trigger_diag] action={} auto_copy_before={} auto_enter={} needs_stt={} mode={} exec_mode={}",
              action.id, action.auto_copy_before, action.auto_enter, speech,
              diagnostic_name(action.mode, action_mode_names),
              diagnostic_name(action.hotkey_execution_mode, execution_mode_names));

    auto report = [&](const std::string& message, std::string category, Severity level, bool to_front) {
        emit_action_error(state, {.message = message,
                                  .action_id = action.id,
                                  .category = std::move(category),
                                  .level = level,
                                  .bring_to_front = to_front});
    };
    auto show_message = [&](const std::string& message, OverlayTimerStyle style) {
        if (state.overlays) (void)state.overlays->show_result({.text = message, .timer_style = style});
    };

    auto copy_failed = [&](const std::string& message) {
        show_message(message, OverlayTimerStyle::countdown);
        report(message, "auto_copy", Severity::warning, false);
    };
    // The branches that read the clipboard themselves take the selection first, as a run does.
    auto copied_if_asked = [&] {
        if (!action.auto_copy_before) return true;
        auto copied = copy_selection(state, {.action = action, .from_hotkey = true});
        if (!copied) copy_failed(copied.error());
        return copied.has_value();
    };

    if (speech) {
        // The pages record; the transcription delivers the result.
        const auto cursor = state.platform.shell->cursor_position();
        log::info("emit start-recording: action_id={}, cursor=({}, {})", action.id, cursor.x, cursor.y);
        state.platform.shell->emit_event("start-recording",
                                         StartRecording{.action_id = action.id,
                                                        .cursor_x = static_cast<double>(cursor.x),
                                                        .cursor_y = static_cast<double>(cursor.y),
                                                        .execution_mode = action.hotkey_execution_mode});
        return;
    }
    if (action.mode == ActionMode::audio_generation && action.audio_gen_config) {
        const auto type = action.audio_gen_config->generation_type;
        // A voice change needs a recording, which a hotkey does not make.
        if (type == AudioGenerationType::voice_changer || type == AudioGenerationType::audio_isolation) {
            report(translate("error.audio_gen.not_supported"), "audio_gen", Severity::error, true);
            emit_action_executing(state, false);
            return;
        }
        // What it speaks, or the sound it describes, is the selection.
        if (!copied_if_asked()) return;
        auto input = gather_audio_gen_input(state, action, std::nullopt, std::nullopt);
        if (!input) {
            report(input.error(), "audio_gen", Severity::error, true);
            emit_action_executing(state, false);
            return;
        }
        state.processing_cancelled = false;
        emit_action_executing(state, true);
        std::optional<ProcessingFeedback> feedback(std::in_place, state, true);
        const auto made = run_audio_action_generation(state, action, *std::move(input), std::nullopt);
        feedback.reset();
        if (state.processing_cancelled.exchange(false))
            log::info("Audio gen {} cancelled by user during processing", action.id);
        else if (!made)
            report(made.error(), "audio_gen", Severity::error, true);
        emit_action_executing(state, false);
        return;
    }
    if (action.mode == ActionMode::save_to_file) {
        // What it saves is the selection.
        if (!copied_if_asked()) return;
        if (const auto saved = run_save_to_file(state, action, std::nullopt); !saved)
            report(saved.error(), "save_to_file", Severity::error, true);
        emit_action_executing(state, false);
        return;
    }

    const auto outcome = run_action(
        state, {.action = action,
                .execution_mode = action.hotkey_execution_mode,
                .auto_enter = action.auto_enter,
                .auto_clear_seconds = resolve_auto_clear_seconds(state, action.clipboard_auto_clear_seconds),
                .from_hotkey = true});
    if (outcome) return;
    const auto& stop = outcome.error();
    switch (stop.stop) {
        case RunStop::auto_copy: copy_failed(stop.message); break;
        case RunStop::pipeline:
            report(stop.message, std::string(name_of(stop.category)),
                   stop.category == ErrorCategory::empty_input ? Severity::warning : Severity::error, true);
            show_message(stop.message, OverlayTimerStyle::bar);
            break;
        case RunStop::chain: report(stop.message, "chain", Severity::error, true); break;
        case RunStop::cancelled: break;
        case RunStop::delivery:
            log::warn("Post-pipeline failed for action {}: {}", action.id, stop.message);
            report_undelivered(state, action.id, stop.message);
            break;
    }
}

}  // namespace bw
