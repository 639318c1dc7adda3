#include "application/orchestration/overlays_for_runs.h"

#include "application/orchestration/trigger_router.h"
#include "application/overlays/overlays.h"
#include "base/log.h"
#include "infrastructure/hotkeys/hotkey_service.h"
#include "platform/foreground.h"
#include "platform/shell.h"
#include "state/app_state.h"

namespace bw {

void OverlaysForRuns::show_processing() {
    const auto cursor = shell_.cursor_position();
    processing_.post([this, cursor] { overlays_.show_processing(cursor.x, cursor.y); });
}

void OverlaysForRuns::hide_processing() {
    processing_.post([this] { overlays_.hide_processing(); });
}

Result<> OverlaysForRuns::show_result(const ResultOverlayRequest& request) {
    std::optional<TokenCounts> tokens;
    if (request.usage)
        tokens = TokenCounts{request.usage->prompt_tokens, request.usage->completion_tokens,
                             request.usage->total_tokens};
    return overlays_.show_result({.text = request.text,
                                  .position = request.position,
                                  .duration_secs = request.duration_secs,
                                  .timer_style = std::string(name_of(request.timer_style)),
                                  .tokens = tokens,
                                  .response_secs = request.response_seconds,
                                  .input_text = request.input_text,
                                  .connection_id = request.connection_id});
}

void OverlaysForRuns::hide_result() {
    overlays_.dismiss_result();
    overlays_.restore_foreground(OverlayKind::result);
}

Result<> OverlaysForRuns::show_paste_trigger(const std::string& message, std::uint32_t seconds) {
    auto shown = overlays_.show_paste_trigger(message, seconds);
    if (!shown) log::warn("[paste_diag] paste-trigger overlay: {}", shown.error());
    return shown;
}

void OverlaysForRuns::hide_paste_trigger() {
    overlays_.hide_paste_trigger();
    overlays_.restore_foreground(OverlayKind::paste_trigger);
}

Result<> OverlaysForRuns::show_chat(const ChatOverlayRequest& request) {
    return overlays_.show_chat(request);
}

void OverlaysForRuns::show_audio_preview(const AudioPreviewShow& show) {
    overlays_.show_audio_preview(show);
}

void OverlaysForRuns::hide_audio_preview() {
    overlays_.hide_audio_preview();
}

void OverlaysForRuns::hide_chat() {
    overlays_.hide_chat();
    overlays_.restore_foreground(OverlayKind::chat);
}

bool OverlaysForRuns::chat_visible() const {
    return overlays_.chat_visible();
}

Result<> OverlaysForRuns::show_prompt_library(std::int32_t x, std::int32_t y) {
    return overlays_.show_prompt_library({x, y});
}

void OverlaysForRuns::hide_prompt_library(bool restore_foreground) {
    overlays_.hide_prompt_library();
    if (restore_foreground) overlays_.restore_foreground(OverlayKind::prompt_library);
}

bool OverlaysForRuns::prompt_library_shown() const {
    return overlays_.prompt_library_shown();
}

void connect_overlays(Overlays& overlays, AppState& state, OverlayHooks hooks) {
    auto with_hotkeys = [&state](auto change) {
        if (state.hotkey_service) state.hotkey_service->if_sound(change);
    };
    hooks.set_result_dismiss = [with_hotkeys](bool active) {
        with_hotkeys([active](HotkeyService& hotkeys) { hotkeys.set_result_overlay_dismiss_active(active); });
    };
    hooks.set_processing_cancel = [with_hotkeys](bool active) {
        with_hotkeys([active](HotkeyService& hotkeys) { hotkeys.set_processing_cancel_active(active); });
    };
    hooks.set_chat_dismiss = [with_hotkeys](bool active) {
        with_hotkeys([active](HotkeyService& hotkeys) { hotkeys.set_chat_dismiss_active(active); });
    };
    hooks.drop_pending_paste = [&state](bool restore) { drop_pending_paste(state, restore); };
    hooks.set_prompt_library_dismiss = [with_hotkeys](bool active) {
        with_hotkeys([active](HotkeyService& hotkeys) { hotkeys.set_pl_dismiss_active(active); });
    };
    if (const auto foreground = state.platform.foreground) {
        hooks.foreground = [foreground]() -> std::uint64_t { return foreground->current().value_or(0); };
        hooks.activate = [foreground](std::uint64_t window) {
            if (const auto done = foreground->activate(window); !done)
                log::debug("The window {} did not take the keyboard back: {}", window, done.error());
        };
        hooks.window_rect = [foreground](std::uint64_t window) -> std::optional<ScreenRect> {
            const auto frame = foreground->frame(window);
            if (!frame) return std::nullopt;
            return ScreenRect{.left = static_cast<double>(frame->x),
                              .top = static_cast<double>(frame->y),
                              .right = static_cast<double>(frame->x + frame->width),
                              .bottom = static_cast<double>(frame->y + frame->height)};
        };
    }
    overlays.set_hooks(std::move(hooks));
    state.overlays = std::make_shared<OverlaysForRuns>(overlays, *state.platform.shell, state.tasks);
}

}  // namespace bw
