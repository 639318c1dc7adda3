#include "application/orchestration/run_overlays.h"
#include "application/overlays/overlay_payload.h"
#include "base/log.h"
#include "platform/shell.h"

namespace bw {
namespace {

constexpr auto kind = OverlayKind::audio_preview;

}  // namespace

void Overlays::show_audio_preview(const AudioPreviewShow& show) {
    save_foreground(kind);
    if (auto made = ensure(kind); !made) {
        log::warn("[audio_preview] no window: {}", made.error());
        return;
    }
    const OverlayAppearance look = appearance(kind);
    const double width = overlay_window(kind).width * look.scale;
    const double height = overlay_window(kind).height * look.scale;
    const OverlayPlacement placement = place_at(shell_.cursor_position());
    size_and_place(kind, placement, width, height);

    nlohmann::json payload = overlay_payload::appearance(look, "popup_scale", true);
    payload["takes"] = nlohmann::json::array();
    for (const auto& [index, file_name] : show.takes)
        payload["takes"].push_back({{"file_name", file_name}, {"index", index}});
    payload["session_id"] = show.session_id;
    payload["output_format"] = show.output_format;
    payload["action_name"] = show.action_name;
    payload["generation_type"] = show.generation_type;
    show_sequence(kind, "audio-preview-show", payload.dump(),
                  [&] { size_and_place(kind, placement, width, height); });
    show_on_top(kind, "audio_preview");
}

void Overlays::hide_audio_preview() {
    next_generation(kind);
    hide_and_park(kind);
    // A click on a take gave the preview the keyboard; the program the user works in gets it back.
    restore_foreground(kind);
}

}  // namespace bw
