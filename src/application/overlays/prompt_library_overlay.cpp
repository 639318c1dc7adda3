#include "application/overlays/overlay_payload.h"
#include "base/log.h"
#include "platform/shell.h"

#include <algorithm>
#include <cmath>

namespace bw {
namespace {

constexpr auto kind = OverlayKind::prompt_library;
constexpr std::string_view label = overlay_window(kind).label;
constexpr double min_height = 150;
/// The tallest the list grows; placement keeps room for it, so that growing never leaves the screen.
constexpr double max_height = 700;

}  // namespace

Result<> Overlays::show_prompt_library(Point cursor) {
    save_foreground(kind);
    TRY(ensure(kind));
    const OverlayAppearance look = appearance(kind);
    const double scale = look.scale;
    const double width = overlay_window(kind).width * scale;
    const double remembered = library_height_.load();
    const double height = remembered > 0 ? remembered : overlay_window(kind).height * scale;
    const OverlayPlacement placement = place_at(cursor);
    size_window(kind, width, height);
    place(kind, placement, width, max_height * scale);

    nlohmann::json payload = overlay_payload::appearance(look, "scale", true);
    show_sequence(kind, "pl-overlay-shown", payload.dump(), [&] {
        // A window made anew starts at its first height; the page then sets its own again.
        library_height_.store(0);
        size_window(kind, width, overlay_window(kind).height * scale);
        place(kind, placement, width, max_height * scale);
        show_on_top(kind, "show_pl_overlay(hard_retry)");
    });
    show_on_top(kind, "show_pl_overlay");
    library_shown_.store(true);
    log::info("PL overlay shown at cursor ({}, {}), pl_scale={:.2f}", cursor.x, cursor.y, scale);
    return {};
}

void Overlays::hide_prompt_library() {
    library_shown_.store(false);
    if (shell_.has_window(label)) {
        // The next show must again leave the keyboard where it is.
        if (library_focusable_.exchange(false)) (void)shell_.set_focusable(label, false);
        hide_and_park(kind);
    }
    if (const auto dismiss = hooks().set_prompt_library_dismiss) dismiss(false);
}

void Overlays::set_prompt_library_focusable(bool focusable) {
    if (!shell_.has_window(label)) {
        log::warn("set_pl_overlay_focusable: PL overlay window not found");
        return;
    }
    if (const auto set = shell_.set_focusable(label, focusable); !set) {
        log::warn("set_pl_overlay_focusable: {}", set.error());
        return;
    }
    library_focusable_.store(focusable);
    if (!focusable) restore_foreground(kind);
    // While the library has the keyboard, Escape is the page's own.
    if (const auto dismiss = hooks().set_prompt_library_dismiss) dismiss(!focusable && library_shown_.load());
    log::debug("set_pl_overlay_focusable: focusable={}", focusable);
}

void Overlays::resize_prompt_library(double requested) {
    const double zoom = appearance(kind).scale;
    // Rounded, so that a limit such as 700 x 1.4 is not a pixel short.
    const double low = std::round(min_height * zoom);
    const double high = std::round(max_height * zoom);
    const double height =
        std::isfinite(requested) ? std::clamp(std::round(requested * zoom), low, high) : low;
    if (!shell_.has_window(label)) return;
    library_height_.store(height);
    size_window(kind, overlay_window(kind).width * zoom, height);
    log::debug("resize_pl_overlay: set height to {} (requested {}, pl_scale={})", height, requested, zoom);
}

}  // namespace bw
