/*
 * Shows a result text in an overlay beside the source window and, if a duration is given, hides it
 * when that time is up. Each show takes a new generation number and its timer remembers it; the
 * timer hides the overlay only if the number is still current. A later show, a dismissal or a
 * cancelled timer therefore disarms older timers just by moving the number on.
 */
#include "application/overlays/overlay_payload.h"
#include "application/overlays/overlay_size.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/tasks.h"
#include "base/text.h"
#include "locale/translate.h"
#include "platform/shell.h"

namespace bw {
namespace {

constexpr std::size_t text_limit = 50'000;
constexpr double result_margin = 20;

}  // namespace

Result<> Overlays::show_result(ResultShow show) {
    constexpr auto kind = OverlayKind::result;
    // Cut before the size is estimated, so that the window is fitted to the same text the page
    // receives.
    show.text = std::string(first_bytes(show.text, text_limit));
    // Taken before the page is waited for: an earlier timer that ends meanwhile must not park this show.
    const std::uint64_t generation = next_generation(kind);
    save_foreground(kind);
    TRY(ensure(kind));
    const OverlayAppearance look = appearance(kind);
    const OverlaySize fitted = estimate_overlay_size(show.text, result_text_box);
    const double width = fitted.width * look.scale;
    const double height = fitted.height * look.scale;

    const OverlayHooks hook = hooks();
    const OverlayPlacement placement = beside_source(kind, result_margin, show.position);
    // Holds the locals by reference, so it must not be called after show_result returns. It reuses
    // the placement worked out once above, so a retry lands in the same spot.
    const auto reshow = [&] {
        size_and_place(kind, placement, width, height);
        show_on_top(kind, "show_result_overlay(hard_retry)");
    };
    size_and_place(kind, placement, width, height);

    nlohmann::json payload = overlay_payload::appearance(look, "popup_scale", true);
    payload["text"] = show.text;
    payload["duration_secs"] = show.duration_secs;
    payload["timer_style"] = show.timer_style;
    payload["copied_label"] = translate("overlay.result.copied");
    payload["click_to_copy_label"] = translate("overlay.result.click_to_copy");
    payload["token_unit_label"] = translate("label.unit_tok");
    payload["seconds_label"] = translate("label.unit_seconds");
    // Null keeps a missing token count apart from a count of 0.
    payload["prompt_tokens"] = show.tokens ? nlohmann::json(show.tokens->prompt) : nlohmann::json(nullptr);
    payload["completion_tokens"] =
        show.tokens ? nlohmann::json(show.tokens->completion) : nlohmann::json(nullptr);
    payload["total_tokens"] = show.tokens ? nlohmann::json(show.tokens->total) : nlohmann::json(nullptr);
    payload["response_duration_secs"] =
        show.response_secs ? overlay_payload::number(*show.response_secs) : nlohmann::json(nullptr);
    payload["input_text"] = overlay_payload::optional_value(show.input_text);
    payload["connection_id"] = overlay_payload::optional_value(show.connection_id);

    show_sequence(kind, "result-overlay-show", payload.dump(), reshow);
    show_on_top(kind, "show_result_overlay");
    if (hook.set_result_dismiss) hook.set_result_dismiss(true);
    log::info("Result overlay shown, size={}x{}, duration={}s", width, height, show.duration_secs);

    // With a duration of 0 no timer starts, and the overlay stays until something else hides it.
    if (show.duration_secs > 0)
        tasks_.spawn("result-overlay-hide", [this, generation, seconds = show.duration_secs] {
            if (!clock_.sleep(std::chrono::seconds(seconds))) return;
            // Example: a first show holds generation 5 and a second takes 6 while the first timer
            // sleeps; the first timer wakes, finds 6 and leaves the second show alone.
            if (this->generation(OverlayKind::result) == generation) hide_result();
        });
    return {};
}

// Does not move the generation itself; dismiss_result does that first, so that a timer still
// asleep cannot hide a later show.
void Overlays::hide_result() {
    hide_and_park(OverlayKind::result);
    if (const auto set = hooks().set_result_dismiss) set(false);
}

void Overlays::dismiss_result() {
    next_generation(OverlayKind::result);
    hide_result();
}

// The sleeping task is not stopped; it wakes at its usual time, finds another generation and ends,
// while the overlay stays up.
void Overlays::cancel_result_timer() {
    next_generation(OverlayKind::result);
}

}  // namespace bw
