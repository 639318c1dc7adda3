#pragma once

#include "application/orchestration/run_overlays.h"
#include "application/overlays/overlays.h"
#include "base/tasks.h"

namespace bw {

class Shell;
struct AppState;

/// The overlay windows as a run sees them. The processing overlay comes and goes on a queue of its own, in
/// the order asked, so that a run goes on with its work while the window shows and hides.
class OverlaysForRuns final : public RunOverlays {
public:
    OverlaysForRuns(Overlays& overlays, Shell& shell, Tasks& tasks)
        : overlays_(overlays), shell_(shell), processing_(tasks, "processing-overlay") {}

    void show_processing() override;
    void hide_processing() override;
    Result<> show_result(const ResultOverlayRequest& request) override;
    void hide_result() override;
    Result<> show_paste_trigger(const std::string& message, std::uint32_t seconds) override;
    void hide_paste_trigger() override;
    Result<> show_chat(const ChatOverlayRequest& request) override;
    void hide_chat() override;
    [[nodiscard]] bool chat_visible() const override;
    Result<> show_prompt_library(std::int32_t x, std::int32_t y) override;
    void hide_prompt_library(bool restore_foreground) override;
    [[nodiscard]] bool prompt_library_shown() const override;
    void show_audio_preview(const AudioPreviewShow& show) override;
    void hide_audio_preview() override;

private:
    Overlays& overlays_;
    Shell& shell_;
    SerialQueue processing_;
};

/// Lets the overlays arm the Escape keys of the hotkey service and drop a waiting result, beside the
/// `hooks` given, and hands the overlays to the runs.
void connect_overlays(Overlays& overlays, AppState& state, OverlayHooks hooks = {});

}  // namespace bw
