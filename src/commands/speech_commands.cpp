#include "application/events.h"
#include "base/log.h"
#include "commands/commands.h"
#include "commands/connection_steps.h"
#include "commands/dispatcher.h"
#include "config/settings.h"
#include "infrastructure/whisper/graphics_adapters.h"
#include "infrastructure/whisper/whisper_manager.h"
#include "locale/translate.h"
#include "platform/shell.h"
#include "state/app_state.h"

#include <optional>
#include <string>

namespace bw {
namespace {

struct DownloadProgressEvent {
    std::uint64_t downloaded_bytes = 0;
    std::uint64_t total_bytes = 0;
    std::string model_variant;
};

Fields<DownloadProgressEvent> json_fields(Tag<DownloadProgressEvent>) {
    using E = DownloadProgressEvent;
    return {"DownloadProgressEvent", field("downloaded_bytes", &E::downloaded_bytes),
            field("total_bytes", &E::total_bytes), field("model_variant", &E::model_variant)};
}

struct GpuDetection {
    std::optional<std::string> gpu_name;
    WhisperServerVariant recommended_variant = WhisperServerVariant::open_blas;
};

Fields<GpuDetection> json_fields(Tag<GpuDetection>) {
    return {"GpuDetection", field("gpu_name", &GpuDetection::gpu_name),
            field("recommended_variant", &GpuDetection::recommended_variant)};
}

Result<Guarded<WhisperManager>*> manager_of(AppState& state) {
    if (!state.whisper_manager) return fail("The local speech server is not available");
    return state.whisper_manager.get();
}

void emit_status(AppState& state, WhisperManager& manager) {
    state.platform.shell->emit_event("whisper-status", manager.status());
}

WhisperStatus whisper_get_status(AppState& state) {
    log::info("[cmd] whisper_get_status called");
    if (!state.whisper_manager) return {};
    return state.whisper_manager->lock()->status();
}

Result<> whisper_download_model(AppState& state, const std::string& variant) {
    log::info("[cmd] whisper_download_model called with variant={}", variant);
    const auto model = parse_enum<WhisperModel>(variant);
    if (!model) return fail(translate("whisper.error.download_failed"));
    TRY_ASSIGN(auto* const guarded, manager_of(state));
    {
        const auto manager = guarded->lock();
        if (manager->downloading()) return fail(translate("whisper.error.already_downloading"));
        TRY(manager->download_model(*model, [&](std::uint64_t done, std::uint64_t total) {
            state.platform.shell->emit_event("whisper-download-progress",
                                             DownloadProgressEvent{done, total, variant});
        }));
        emit_status(state, *manager);
    }
    const auto settings = state.settings->lock();
    settings->whisper_installed_model = variant;
    return connection_steps::save_settings(state, *settings);
}

void whisper_cancel_download(AppState& state) {
    log::info("[cmd] whisper_cancel_download called");
    state.whisper_cancel_flag = true;
}

Result<> whisper_start_server(AppState& state) {
    log::info("[cmd] whisper_start_server called");
    TRY_ASSIGN(auto* const guarded, manager_of(state));
    const auto manager = guarded->lock();
    TRY(manager->start());
    emit_status(state, *manager);
    return {};
}

Result<> whisper_stop_server(AppState& state) {
    log::info("[cmd] whisper_stop_server called");
    TRY_ASSIGN(auto* const guarded, manager_of(state));
    const auto manager = guarded->lock();
    manager->stop();
    emit_status(state, *manager);
    return {};
}

Result<> whisper_download_server(AppState& state, const std::optional<std::string>& variant) {
    const auto chosen = parse_whisper_server_variant(variant.value_or(""));
    log::info("[cmd] whisper_download_server called with variant={}", name_of(chosen));
    TRY_ASSIGN(auto* const guarded, manager_of(state));
    return guarded->lock()->install_server(chosen);
}

GpuDetection whisper_detect_gpu() {
    log::info("[cmd] whisper_detect_gpu called");
    const auto names = list_graphics_adapters("/sys/class/drm");
    const auto recommendation = recommend_server_variant(names);
    log::info("GPU detection: gpu_name={}, recommended={}", recommendation.gpu_name.value_or("(none)"),
              name_of(recommendation.recommended_variant));
    return {recommendation.gpu_name, recommendation.recommended_variant};
}

}  // namespace

void add_speech_commands(Dispatcher& commands) {
    commands.task("whisper_get_status", whisper_get_status);
    commands.task("whisper_download_model", whisper_download_model, "variant");
    commands.task("whisper_cancel_download", whisper_cancel_download);
    commands.task("whisper_start_server", whisper_start_server);
    commands.task("whisper_stop_server", whisper_stop_server);
    commands.task("whisper_download_server", whisper_download_server, "serverVariant");
    commands.task("whisper_detect_gpu", whisper_detect_gpu);
}

}  // namespace bw
