/*
 * Connects the pages' overlay calls to Overlays, mostly through lambdas that pass the arguments
 * straight on. The lambdas keep a reference to the overlays, which must therefore outlive the
 * dispatcher's use of them. Windows that took the focus have a matching call that restores the
 * foreground, told apart by OverlayKind.
 */
#include "commands/overlay_commands.h"

#include "application/overlays/overlays.h"
#include "base/enum_names.h"
#include "base/log.h"
#include "commands/dispatcher.h"

#include <cmath>

namespace bw {

void add_overlay_commands(Dispatcher& commands, Overlays& overlays, std::function<void()> cancel_run) {
    commands.task(
        "show_result_overlay",
        [&overlays](const std::string& text, const std::string& position,
                    std::uint32_t duration_secs) -> Result<> {
            // Parsed before anything is shown, so an unknown position gives an error and leaves
            // the current overlay as it was.
            const auto where = parse_enum<OverlayPosition>(position);
            if (!where) return fail("unknown overlay position '{}'", position);
            return overlays.show_result({.text = text, .position = *where, .duration_secs = duration_secs});
        },
        "text", "position", "durationSecs");
    commands.sync("hide_result_overlay", [&overlays] { overlays.dismiss_result(); });
    commands.sync("cancel_result_overlay_timer", [&overlays] { overlays.cancel_result_timer(); });
    commands.sync("restore_result_foreground",
                  [&overlays] { overlays.restore_foreground(OverlayKind::result); });

    commands.task("cancel_pending_paste", [&overlays](AppState&) { overlays.cancel_pending_paste(); });

    commands.task(
        "show_recording_overlay", [&overlays](double x, double y) { return overlays.show_recording(x, y); },
        "cursorX", "cursorY");
    commands.task("set_overlay_processing", [&overlays] { overlays.set_processing(); });
    commands.task("hide_recording_overlay", [&overlays] { overlays.hide_recording(); });
    commands.task(
        "show_pl_overlay_at",
        [&overlays](double x, double y) {
            // Rounds to the nearest whole number, halves away from zero: 10.5 gives 11 and -10.5
            // gives -11. The cast expects coordinates that fit in 32 bits.
            return overlays.show_prompt_library(
                {static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y))});
        },
        "cursorX", "cursorY");
    commands.sync("hide_pl_overlay", [&overlays] { overlays.hide_prompt_library(); });
    commands.sync(
        "resize_pl_overlay", [&overlays](double height) { overlays.resize_prompt_library(height); },
        "height");
    commands.sync(
        "set_pl_overlay_focusable",
        [&overlays](bool focusable) { overlays.set_prompt_library_focusable(focusable); }, "focusable");
    commands.sync("restore_pl_foreground",
                  [&overlays] { overlays.restore_foreground(OverlayKind::prompt_library); });
    commands.sync("restore_foreground_window",
                  [&overlays] { overlays.restore_foreground(OverlayKind::recording); });
    // The run sees the request at its next check and ends itself.
    commands.sync("cancel_processing", [&overlays, cancel_run = std::move(cancel_run)] {
        // The stop is requested first, and the overlay then goes away without waiting for the run
        // to end. cancel_run must hold a function, since calling an empty std::function throws.
        log::debug("[panel_overlay_diag] cancel_processing COMMAND invoked (X-button or frontend)");
        cancel_run();
        overlays.hide_processing();
        overlays.restore_foreground(OverlayKind::recording);
    });
    // Registered from here, so one call to add_overlay_commands brings the chat overlay's commands
    // along.
    add_chat_overlay_commands(commands, overlays);
}

}  // namespace bw
