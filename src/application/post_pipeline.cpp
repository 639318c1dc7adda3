#include "application/post_pipeline.h"

#include "application/chat/result_chat.h"
#include "application/orchestration/run_overlays.h"
#include "application/overlays/overlays.h"
#include "application/pipeline/run_history.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/tasks.h"
#include "infrastructure/clipboard/delivery.h"
#include "infrastructure/clipboard/pending_paste.h"
#include "infrastructure/history/token_usage.h"
#include "infrastructure/hotkeys/hotkey_service.h"
#include "locale/translate.h"
#include "state/app_state.h"

#include <chrono>
#include <utility>

namespace bw {
namespace {

void record(AppState& state, const PipelineContext& context) {
    // A chain's usage counts for the connection that served its first step.
    const auto connection = context.connection_id ? context.connection_id : context.llm_connection_id;
    if (connection && context.usage)
        state.token_tracker->lock()->record_token_usage(*connection, *context.usage);

    if (context.audio_options && !context.chain_ran) {
        const auto& options = *context.audio_options;
        record_transcription_history(state, context.action.id, context.action.name, context.result,
                                     context.elapsed_seconds, HistoryStatus::success, context.usage,
                                     {.rerun_stt_connection_id = context.stt_connection_id,
                                      .rerun_stt_fallback_model = options.fallback_model,
                                      .stt_note = context.stt_notice,
                                      .audio_base64 = context.audio_base64,
                                      .connection_name = context.connection.connection_name,
                                      .model_id = context.connection.model_id,
                                      .rerun_stt_retry_count = options.retry_count,
                                      .rerun_stt_fallback_retry_count = options.fallback_retry_count,
                                      .rerun_stt_unwrap_json = options.unwrap_json,
                                      .audio_mode = context.audio_mode,
                                      .is_local = context.connection.is_local});
        return;
    }
    ActionHistoryRecord entry{.action = context.action,
                              .input = context.input_text,
                              .output = context.result,
                              .duration = context.elapsed_seconds,
                              .usage = context.usage,
                              .image_base64 = context.image_base64,
                              .audio_base64 = context.audio_base64,
                              .audio_mode = context.audio_mode};
    if (context.chain_ran) {
        entry.chain_id = context.chain_id;
        entry.chain_step_index = context.chain_steps;
    }
    record_action_history(state, apply_connection_info(std::move(entry), context.connection));
}

PasteWait paste_wait(PasteTriggerMode mode) {
    switch (mode) {
        case PasteTriggerMode::wait_for_enter: return PasteWait::enter;
        case PasteTriggerMode::wait_for_click: return PasteWait::click;
        case PasteTriggerMode::wait_for_hotkey: return PasteWait::hotkey;
        case PasteTriggerMode::immediate: break;
    }
    return PasteWait::immediate;
}

std::string paste_trigger_message(PasteWait wait) {
    switch (wait) {
        case PasteWait::click: return translate("paste_trigger.overlay.click_target");
        case PasteWait::hotkey: return translate("paste_trigger.overlay.press_hotkey");
        default: return translate("paste_trigger.overlay.press_enter");
    }
}

bool holds_back(AppState& state, const PipelineContext& context) {
    const bool pastes = context.execution_mode == ExecutionMode::paste ||
                        context.execution_mode == ExecutionMode::paste_clipboard;
    return pastes && context.action.paste_trigger_mode != PasteTriggerMode::immediate &&
           state.pending_paste && state.hotkey_service && !context.deliver_at_once &&
           !context.forbid_paste_trigger;
}

Result<> hold_back(AppState& state, const PipelineContext& context, std::optional<ClipboardBackup> backup) {
    const bool restore = context.execution_mode == ExecutionMode::paste;
    if (!restore)
        backup.reset();
    else if (!backup)
        backup = state.clipboard->backup();

    TRY(state.clipboard->write_text(context.result));
    const auto wait = paste_wait(context.action.paste_trigger_mode);
    PendingPaste pending{
        .result_text = context.result,
        .trigger_hotkey = context.action.direct_hotkey,
        .created_at_ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        state.platform.clock->wall_time().time_since_epoch())
                                                        .count()),
        .timeout_secs = pending_paste_timeout_secs,
        .auto_clear_secs = context.auto_clear_seconds.value_or(0),
        .press_enter = context.auto_enter,
        .restore_clipboard = restore,
        .trigger_mode = wait,
    };
    if (backup) {
        if (const auto* text = std::get_if<ClipboardBackup::Text>(&backup->content))
            pending.backup_text = text->text;
        pending.backup = std::move(backup);
    }
    state.pending_paste->set(std::move(pending));
    const auto generation = state.pending_paste->generation();
    state.hotkey_service->lock()->set_paste_trigger_active(wait, context.action.direct_hotkey);
    log::info("[paste_diag] result of {} bytes waits for its paste trigger", context.result.size());
    // The overlay's countdown ends the wait: the page shows 0 as the result goes. A second timer of the
    // same length would hide the overlay before it got there. Only without an overlay does one stand in.
    if (state.overlays &&
        state.overlays->show_paste_trigger(paste_trigger_message(wait), pending_paste_timeout_secs))
        return {};
    state.tasks.after(std::chrono::seconds(pending_paste_timeout_secs), "pending-paste-expiry",
                      [&state, generation] { expire_pending_paste(state, generation); });
    return {};
}

Result<> deliver(AppState& state, const PipelineContext& context, std::optional<ClipboardBackup> backup) {
    if (context.no_delivery || context.execution_mode == ExecutionMode::overlay) return {};
    if (holds_back(state, context)) return hold_back(state, context, std::move(backup));
    Delivery delivery(state.clipboard, state.platform, state.tasks);
    return delivery.deliver_result(context.result, context.execution_mode, context.auto_enter,
                                   context.auto_clear_seconds.value_or(0), std::move(backup));
}

bool wants_overlay(const PipelineContext& context) {
    if (context.no_overlay) return false;
    if (context.execution_mode == ExecutionMode::overlay) return true;
    switch (context.action.overlay_mode) {
        case ResultOverlayMode::always: return true;
        case ResultOverlayMode::hotkey_only: return context.started_by_hotkey;
        case ResultOverlayMode::button: break;
    }
    return false;
}

Result<> show(AppState& state, const PipelineContext& context) {
    if (!wants_overlay(context) || !state.overlays) return {};
    const auto& action = context.action;
    if (action.overlay_display_type != OverlayDisplayType::popup) {
        // The result goes on as a conversation with the connection that gave it.
        return open_result_chat(
            state, context.connection_id.value_or(""), context.input_text, context.result,
            {.conversation_id = {},
             .auto_message = {},
             .duration_secs = action.overlay_duration_secs,
             .result_chat_mode = true,
             .sizing_text = {},
             .action_label = action.name,
             .position = action.overlay_position,
             .show_sidebar = action.overlay_display_type == OverlayDisplayType::sidebar_chat,
             .timer_style = std::string(name_of(action.overlay_timer_style))});
    }
    return state.overlays->show_result({.text = context.result,
                                        .position = action.overlay_position,
                                        .duration_secs = action.overlay_duration_secs,
                                        .timer_style = action.overlay_timer_style,
                                        .usage = context.usage,
                                        .response_seconds = context.elapsed_seconds,
                                        .input_text = context.input_text,
                                        .connection_id = context.connection_id});
}

/// Puts back what the clipboard held before the waiting result went on it, or what the user copied since.
Result<> restore_before_pending(AppState& state, const PendingPaste& pending,
                                const std::optional<ClipboardBackup>& copied_meanwhile) {
    if (copied_meanwhile) return state.clipboard->restore(*copied_meanwhile);
    if (pending.backup) return state.clipboard->restore(*pending.backup);
    if (pending.backup_text) return state.clipboard->write_text(*pending.backup_text);
    return {};
}

}  // namespace

Result<> post_pipeline(AppState& state, const PipelineContext& context,
                       std::optional<ClipboardBackup> backup) {
    record(state, context);
    TRY(deliver(state, context, std::move(backup)));
    return show(state, context);
}

void expire_pending_paste(AppState& state, std::uint64_t generation) {
    if (state.pending_paste->generation() != generation || !state.pending_paste->take()) return;
    log::info("[paste_diag] the waiting result expired unpasted");
    if (state.hotkey_service)
        state.hotkey_service->if_sound([](HotkeyService& hotkeys) { hotkeys.clear_paste_trigger(); });
    if (state.overlays) state.overlays->hide_paste_trigger();
}

Result<> paste_pending(AppState& state, const PendingPaste& pending) {
    Delivery delivery(state.clipboard, state.platform, state.tasks);
    auto& clock = *state.platform.clock;
    // What the user copied while the result waited is newer than the backup, and is what goes back.
    std::optional<ClipboardBackup> copied_meanwhile;
    if (pending.restore_clipboard && state.clipboard->read_text() != pending.result_text)
        copied_meanwhile = state.clipboard->backup();
    TRY(state.clipboard->write_text(pending.result_text));
    clock.sleep(delivery_wait::before_paste);
    const auto reads_before = delivery.reads_before_paste();
    auto pasted = delivery.send_paste();
    if (pasted && pending.press_enter) {
        clock.sleep(delivery_wait::before_enter);
        (void)delivery.send_enter();
    }
    if (pending.restore_clipboard) {
        // A paste that could not be sent still gives the user's clipboard back, at once.
        if (pasted) delivery.wait_for_paste_read(reads_before);
        auto restored = restore_before_pending(state, pending, copied_meanwhile);
        return pasted ? restored : pasted;
    }
    if (pending.auto_clear_secs != 0)
        delivery.schedule_auto_clear(pending.result_text, pending.auto_clear_secs);
    return pasted;
}

}  // namespace bw
