/*
 * Drives one small overlay window through its recording and processing states. Both show paths end
 * in show_recording_state, which sizes and places the window, sends the state to the page and
 * raises the window; set_processing instead narrows a window that is already there.
 * ProcessingGuard ties the processing state to a scope: its constructor turns the cancel hook on,
 * with or without the overlay, and its destructor undoes that unless disarm was called first.
 */
#include "application/overlays/overlay_payload.h"
#include "base/log.h"
#include "platform/shell.h"

namespace bw {
namespace {

constexpr auto kind = OverlayKind::recording;
constexpr std::string_view label = overlay_window(kind).label;

std::string state_payload(std::string_view state, const OverlayAppearance& look) {
    nlohmann::json payload = overlay_payload::appearance(look, "scale", true);
    payload["state"] = state;
    return payload.dump();
}

}  // namespace

Result<> Overlays::show_recording(double x, double y) {
    save_foreground(kind);
    TRY(ensure(kind));
    show_recording_state("recording", 200, x, y, "show_recording_overlay");
    return {};
}

// base_width is the width at scale 1, and x and y are physical pixels. At scale 1.5 the recording
// state's 200 by 60 becomes 300 by 90.
void Overlays::show_recording_state(std::string_view state, double base_width, double x, double y,
                                    std::string_view context) {
    const OverlayAppearance look = appearance(kind);
    const double width = base_width * look.scale;
    const double height = 60 * look.scale;
    const auto position = [&] { size_and_place(kind, PlaceAtPoint{x, y}, width, height); };
    // A missing window is made by the show sequence's last retry.
    if (shell_.has_window(label)) position();
    show_sequence(kind, "overlay-state", state_payload(state, look), [&] {
        position();
        show_on_top(kind, fmt::format("{}(hard_retry)", context));
    });
    // Looked up afresh, because the sequence above may have made the window since the first check.
    if (shell_.has_window(label)) show_on_top(kind, context);
}

void Overlays::set_processing() {
    if (shell_.has_window(label)) {
        // If the frame cannot be read, the move is skipped but the window still shrinks. The move
        // is in physical pixels: at zoom 1 the width drops from 200 to 100, so the left edge moves
        // by half the difference, 50, which is 75 pixels on a monitor with scale 1.5.
        const double z = zoom(kind);
        if (const auto frame = shell_.window_frame(label)) {
            const std::vector<Monitor> monitors = shell_.monitors();
            const double scale = monitor_at_point(monitors, frame->x, frame->y).scale;
            // The narrower window keeps the centre of the wide one.
            const std::int32_t shift = to_pixel(200 * z * 0.25 * scale);
            (void)shell_.move_window(label, {frame->x + shift, frame->y});
        }
        size_window(kind, 100 * z, 60 * z);
    }
    // Runs without a window too, so that cancelling does not depend on the overlay being there.
    set_processing_cancel(true);
}

// Leaves the cancel hook as it is, unlike hide_processing.
void Overlays::hide_recording() {
    hide_and_park(kind);
}

void Overlays::show_processing(double x, double y) {
    log::debug("[panel_overlay_diag] show_overlay_processing_sync CALLED cursor=({}, {})", x, y);
    save_foreground(kind);
    show_recording_state("processing", 140, x, y, "show_overlay_processing_sync");
    set_processing_cancel(true);
}

void Overlays::set_processing_cancel(bool active) {
    if (const auto set = hooks().set_processing_cancel) set(active);
}

Point Overlays::cursor() const {
    return shell_.cursor_position();
}

ProcessingGuard::ProcessingGuard(Overlays& overlays, bool show_overlay)
    : overlays_(overlays), show_overlay_(show_overlay) {
    log::debug("[panel_overlay_diag] Guard::show show_overlay={}", show_overlay_);
    if (show_overlay_) {
        const Point at = overlays_.cursor();
        overlays_.show_processing(at.x, at.y);
    } else {
        overlays_.set_processing_cancel(true);
    }
}

// After this the destructor does nothing, so the overlay and the cancel hook stay on until other
// code turns them off.
void ProcessingGuard::disarm() {
    log::debug("[panel_overlay_diag] Guard::disarm (was active={})", active_);
    active_ = false;
}

// Runs on early returns and exceptions as well. Both branches turn the cancel hook off, since
// hide_processing does so itself. The guard holds a reference, so the Overlays object must outlive
// it.
ProcessingGuard::~ProcessingGuard() {
    log::debug("[panel_overlay_diag] Guard::drop active={} show_overlay={} will_hide={}", active_,
               show_overlay_, active_ && show_overlay_);
    if (!active_) return;
    if (show_overlay_)
        overlays_.hide_processing();
    else
        overlays_.set_processing_cancel(false);
}

void Overlays::hide_processing() {
    log::debug("[panel_overlay_diag] hide_overlay_sync CALLED");
    set_processing_cancel(false);
    hide_and_park(kind);
}

}  // namespace bw
