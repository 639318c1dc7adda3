#include "application/orchestration/trigger_router.h"

#include "application/orchestration/action_run.h"
#include "application/orchestration/run_overlays.h"
#include "application/overlays/overlays.h"
#include "application/post_pipeline.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/tasks.h"
#include "config/settings.h"
#include "infrastructure/clipboard/delivery.h"
#include "infrastructure/clipboard/pending_paste.h"
#include "infrastructure/history/history_store.h"
#include "infrastructure/hotkeys/hotkey_service.h"
#include "platform/shell.h"
#include "state/app_state.h"

#include <algorithm>

namespace bw {
namespace {

constexpr std::string_view main_window_label = "main";

void clear_paste_trigger(AppState& state) {
    if (state.hotkey_service)
        state.hotkey_service->if_sound([](HotkeyService& hotkeys) { hotkeys.clear_paste_trigger(); });
    if (state.overlays) state.overlays->hide_paste_trigger();
}

void paste_waiting_result(AppState& state) {
    const auto pending = state.pending_paste ? state.pending_paste->take() : std::nullopt;
    clear_paste_trigger(state);
    if (!pending) return;
    if (auto pasted = paste_pending(state, *pending); !pasted) {
        log::warn("[paste_diag] paste trigger: {}", pasted.error());
        report_undelivered(state, {}, pasted.error());
    }
}

void repaste(AppState& state) {
    Delivery delivery(state.clipboard, state.platform, state.tasks);
    (void)delivery.wait_for_modifiers_released();
    const auto entries = state.history->read_or(
        std::vector<HistoryEntry>(), [](const HistoryStore& history) { return history.recent(50); });
    const auto last = std::ranges::find_if(entries, [](const HistoryEntry& entry) {
        return entry.entry_type != HistoryEntryType::clipboard && entry.status == HistoryStatus::success &&
               !entry.output_full.empty();
    });
    if (last == entries.end()) return;
    // The repasted text stays on the clipboard. One that cannot be written is not pasted.
    if (auto written = state.clipboard->write_text(last->output_full); !written) {
        log::warn("[paste_diag] repaste: {}", written.error());
        return;
    }
    state.platform.clock->sleep(delivery_wait::before_paste);
    if (auto pasted = delivery.send_paste(); !pasted)
        report_undelivered(state, last->action_id, pasted.error());
}

/// Closes a chat that is open; else opens a full chat once the hotkey's keys are up, and arms Escape.
void toggle_chat(AppState& state) {
    if (!state.overlays) return;
    if (state.overlays->chat_visible()) {
        state.overlays->hide_chat();
        return;
    }
    (void)Delivery(state.clipboard, state.platform, state.tasks).wait_for_modifiers_released();
    if (state.hotkey_service)
        state.hotkey_service->if_sound([](HotkeyService& hotkeys) { hotkeys.set_chat_dismiss_active(true); });
    state.tasks.spawn("open-chat-overlay", [overlays = state.overlays] {
        if (const auto shown = overlays->show_chat({}); !shown)
            log::warn("Chat overlay failed: {}", shown.error());
    });
}

void set_prompt_library_dismiss(AppState& state, bool active) {
    if (state.hotkey_service)
        state.hotkey_service->if_sound(
            [active](HotkeyService& hotkeys) { hotkeys.set_pl_dismiss_active(active); });
}

/// Its hotkey shows the prompt library at the cursor, or hides it when it shows. Where it cannot show, the
/// main window shows the library itself.
void toggle_prompt_library(AppState& state) {
    if (!state.overlays) return;
    if (state.overlays->prompt_library_shown()) {
        state.overlays->hide_prompt_library(false);
        return;
    }
    Delivery delivery(state.clipboard, state.platform, state.tasks);
    (void)delivery.wait_for_modifiers_released();
    const Point cursor = state.platform.shell->cursor_position();
    state.tasks.spawn("pl-overlay-show", [&state, cursor] {
        if (auto shown = open_prompt_library(state, cursor); !shown) {
            log::warn("PL overlay failed, falling back to main window: {}", shown.error());
            state.platform.shell->emit_json("show-window", "\"\"");
            state.platform.shell->emit_json("prompt-library-open", "\"\"");
        }
    });
}

/// Brings a hidden or minimised main window back through its page, and puts a shown one away.
void toggle_main_window(AppState& state) {
    (void)Delivery(state.clipboard, state.platform, state.tasks).wait_for_modifiers_released();
    Shell& shell = *state.platform.shell;
    // A window that cannot say counts as hidden and minimised, so that the trigger brings it back.
    const auto window = shell.has_window(main_window_label) ? shell.window_state(main_window_label)
                                                            : Result<WindowState>(fail("no main window"));
    const bool visible = window && window->visible;
    const bool minimized = !window || window->minimized;
    log::info("Main trigger toggle: visible={}, minimized={}", visible, minimized);
    if (!visible || minimized) {
        shell.emit_json("show-window", "\"\"");
        return;
    }
    const WindowMode mode = state.main_window_mode ? state.main_window_mode() : WindowMode::always_tray;
    (void)shell.act(main_window_label,
                    mode == WindowMode::always_taskbar ? WindowAction::minimize : WindowAction::hide);
}

}  // namespace

void drop_pending_paste(AppState& state, bool restore) {
    const auto pending = state.pending_paste ? state.pending_paste->take() : std::nullopt;
    clear_paste_trigger(state);
    if (!restore || !pending || !pending->restore_clipboard) return;
    // Something the user copied while the result waited is newer than the backup, and stays.
    if (state.clipboard->read_text() != pending->result_text) return;
    if (pending->backup)
        (void)state.clipboard->restore(*pending->backup);
    else if (pending->backup_text)
        (void)state.clipboard->write_text(*pending->backup_text);
}

Result<> open_prompt_library(AppState& state, Point cursor) {
    if (!state.overlays) return fail("the prompt library overlay is not available");
    set_prompt_library_dismiss(state, true);
    auto shown = state.overlays->show_prompt_library(cursor.x, cursor.y);
    if (!shown) set_prompt_library_dismiss(state, false);
    return shown;
}

void route_hotkey_trigger(AppState& state, std::optional<std::string> trigger_id) {
    if (!trigger_id) {
        toggle_main_window(state);
        return;
    }
    const auto& id = *trigger_id;
    log::info("[router] Trigger {}", id);
    if (id == trigger_id::repaste) {
        repaste(state);
    } else if (id == trigger_id::paste_trigger) {
        paste_waiting_result(state);
    } else if (id == trigger_id::paste_trigger_cancel) {
        drop_pending_paste(state, true);
    } else if (id == trigger_id::result_overlay_dismiss) {
        if (state.overlays) state.overlays->hide_result();
    } else if (id == trigger_id::recording_cancel) {
        state.platform.shell->emit_json("recording-cancel", "\"\"");
    } else if (id == trigger_id::processing_cancel) {
        log::info("[cancel_diag] PROCESSING_CANCEL_SENTINEL received → set flag + hide");
        state.processing_cancelled = true;
        if (state.overlays) state.overlays->hide_processing();
    } else if (id == trigger_id::chat) {
        toggle_chat(state);
    } else if (id == trigger_id::chat_dismiss) {
        if (state.overlays) state.overlays->hide_chat();
    } else if (id == trigger_id::prompt_library) {
        toggle_prompt_library(state);
    } else if (id == trigger_id::pl_dismiss) {
        if (state.overlays) state.overlays->hide_prompt_library(true);
    } else {
        handle_action_trigger(state, id);
    }
}

}  // namespace bw
