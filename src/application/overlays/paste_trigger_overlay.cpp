#include "application/overlays/overlay_payload.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/tasks.h"
#include "locale/translate.h"
#include "platform/shell.h"

namespace bw {
namespace {

constexpr auto kind = OverlayKind::paste_trigger;
constexpr std::string_view label = overlay_window(kind).label;

}  // namespace

Result<> Overlays::show_paste_trigger(std::string message, std::uint32_t countdown_secs) {
    // The trigger is armed before the overlay shows, and a slow page keeps the show waiting: a paste or a
    // cancel that comes meanwhile moves the generation on, and the overlay must not come back after it.
    const std::uint64_t own = next_generation(kind);
    latest_paste_trigger_show_.store(own);
    save_foreground(kind);
    TRY(ensure(kind));
    const OverlayAppearance look = appearance(kind);
    const double width = overlay_window(kind).width * look.scale;
    const double height = overlay_window(kind).height * look.scale;
    const OverlayPlacement placement = place_at(shell_.cursor_position());
    size_and_place(kind, placement, width, height);

    nlohmann::json payload = overlay_payload::appearance(look, "scale", false);
    payload["message"] = std::move(message);
    payload["countdown"] = countdown_secs;
    payload["ready_label"] = translate("paste_trigger.overlay.ready");
    show_sequence(kind, "paste-trigger-show", payload.dump(), [&] {
        if (generation(kind) != own) return;
        size_and_place(kind, placement, width, height);
        show_on_top(kind, "show_paste_trigger_overlay(hard_retry)");
    });
    if (generation(kind) == own) show_on_top(kind, "show_paste_trigger_overlay");
    // Checked after the show: a hide moves the generation before it hides, so one that raced the show
    // above is seen here, and its hide is made good.
    if (generation(kind) != own) {
        log::info("Paste-trigger overlay ended while it was being shown");
        if (latest_paste_trigger_show_.load() == own) hide_and_park(kind);
        return {};
    }
    log::info("Paste-trigger overlay shown, countdown={}s", countdown_secs);
    if (countdown_secs > 0)
        tasks_.spawn("paste-trigger-countdown",
                     [this, own, countdown_secs] { run_countdown(own, countdown_secs); });
    return {};
}

void Overlays::run_countdown(std::uint64_t own, std::uint32_t seconds) {
    for (std::uint32_t remaining = seconds; remaining-- > 0;) {
        if (!clock_.sleep(std::chrono::seconds(1))) return;
        if (generation(kind) != own) {
            log::debug("'{}' countdown cancelled (stale generation)", label);
            return;
        }
        shell_.emit_json_to(label, "paste-trigger-countdown",
                            fmt::format(R"({{"remaining":{}}})", remaining));
    }
    if (generation(kind) != own) return;
    shell_.emit_json_to(label, "paste-trigger-dismiss", "{}");
    // An expired paste must not wait on: a later Enter or click would paste it anywhere. The clipboard
    // stays as it is, since the user may have copied something of their own meanwhile.
    if (const auto drop = hooks().drop_pending_paste) drop(false);
    hide_paste_trigger();
    restore_foreground(kind);
}

void Overlays::hide_paste_trigger() {
    next_generation(kind);
    if (!shell_.has_window(label)) return;
    (void)shell_.run_script(label, "document.getElementById('glass')?.classList.remove('visible');");
    hide_and_park(kind);
}

void Overlays::cancel_pending_paste() {
    log::debug("cancel_pending_paste called");
    if (const auto drop = hooks().drop_pending_paste) drop(true);
    hide_paste_trigger();
    restore_foreground(kind);
}

}  // namespace bw
