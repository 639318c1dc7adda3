#include "application/events.h"
#include "application/speech/local_speech_connection.h"
#include "base/crypto.h"
#include "base/log.h"
#include "commands/commands.h"
#include "commands/connection_steps.h"
#include "commands/dispatcher.h"
#include "config/settings.h"
#include "domain/connection.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/connections/routing.h"
#include "infrastructure/whisper/graphics_adapters.h"
#include "infrastructure/whisper/whisper_manager.h"
#include "locale/translate.h"
#include "platform/files.h"
#include "platform/graphics_adapters.h"
#include "platform/shell.h"
#include "state/app_state.h"

#include <algorithm>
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

/// Downloads go to the data folder past the file layer, so they ask it first.
Result<Guarded<WhisperManager>*> manager_for_download(AppState& state) {
    if (state.data_writes && state.data_writes->closed())
        return fail("Nothing is downloaded any more, since all data was deleted");
    return manager_of(state);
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
    TRY_ASSIGN(auto* const guarded, manager_for_download(state));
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
    std::optional<std::uint16_t> port;
    {
        const auto manager = guarded->lock();
        TRY(manager->start());
        emit_status(state, *manager);
        port = manager->running_port();
    }
    if (port) point_connection_at(state, *port);
    return {};
}

Result<> whisper_delete_model(AppState& state) {
    log::info("[cmd] whisper_delete_model called");
    TRY_ASSIGN(auto* const guarded, manager_of(state));
    TRY(guarded->lock()->delete_all());
    {
        const auto settings = state.settings->lock();
        settings->whisper_installed_model.reset();
        settings->whisper_server_variant.reset();
        TRY(connection_steps::save_settings(state, *settings));
    }
    std::optional<std::string> ours;
    {
        const auto catalog = state.connection_catalog->lock();
        const auto& connections = catalog->connections();
        const auto found =
            std::ranges::find(connections, local_connection_name, &ConnectionDefinition::display_name);
        if (found != connections.end()) ours = found->connection_id;
    }
    // As any deleted connection: the speech default and the actions that named it move on.
    const auto removed = ours ? connection_steps::remove_connection(state, *ours) : Result<>();
    state.platform.shell->emit_event("whisper-status");
    emit_refresh(state);
    return removed;
}

struct InstalledConnection {
    std::string connection_id;
};

Fields<InstalledConnection> json_fields(Tag<InstalledConnection>) {
    return {"InstalledConnection", field("connection_id", &InstalledConnection::connection_id)};
}

struct RunningServer {
    std::uint16_t port = 0;
    /// The build in place, which may be another than the one asked for.
    WhisperServerVariant variant = WhisperServerVariant::cpu;
};

Result<RunningServer> install_and_start(AppState& state, WhisperServerVariant variant) {
    TRY_ASSIGN(auto* const guarded, manager_of(state));
    const auto manager = guarded->lock();
    // A program already in place keeps its own label: it is what it is, whatever was asked for.
    if (!manager->executable_exists()) {
        log::info("[cmd] whisper_install_complete: downloading server binary...");
        TRY(manager->install_server(variant));
    }
    if (!manager->running_port()) TRY(manager->start());
    emit_status(state, *manager);
    const auto port = manager->running_port();
    if (!port) return fail(translate("whisper.error.server_failed"));
    return RunningServer{*port, manager->server_variant().value_or(variant)};
}

Result<InstalledConnection> whisper_install_complete(AppState& state,
                                                     const std::optional<std::string>& variant) {
    const auto chosen = parse_whisper_server_variant(variant.value_or(""));
    log::info("[cmd] whisper_install_complete called with variant={}", name_of(chosen));
    TRY_ASSIGN(const auto server, install_and_start(state, chosen));
    const std::string endpoint = local_endpoint(server.port);

    const auto settings = state.settings->lock();
    const auto catalog = state.connection_catalog->lock();
    auto& connections = catalog->connections();
    std::vector<std::string> ours;
    for (const auto& connection : connections)
        if (is_local_whisper_connection(connection)) ours.push_back(connection.connection_id);
    std::string kept;
    if (!ours.empty()) {
        kept = ours.front();
        std::erase_if(connections, [&](const ConnectionDefinition& connection) {
            return connection.connection_id != kept &&
                   std::ranges::find(ours, connection.connection_id) != ours.end();
        });
        if (auto& stt_default = routing_field(*settings, Capability::stt);
            stt_default && std::ranges::find(ours, *stt_default) != ours.end())
            stt_default = kept;
        auto& connection = *std::ranges::find(connections, kept, &ConnectionDefinition::connection_id);
        connection.display_name = local_connection_name;
        connection.provider_id = "localai";
        connection.model_id = "whisper-1";
        connection.endpoint_url = endpoint;
        connection.parent_id.reset();
        if (!connection.has(Capability::stt)) connection.capabilities.push_back(Capability::stt);
        fill_default_system_prompts(connection);
    } else {
        ConnectionDefinition connection;
        connection.connection_id = new_uuid();
        connection.display_name = local_connection_name;
        connection.provider_id = "localai";
        connection.capabilities = {Capability::stt};
        connection.model_id = "whisper-1";
        connection.default_for = {Capability::stt};
        connection.endpoint_url = endpoint;
        fill_default_system_prompts(connection);
        kept = connection.connection_id;
        connections.push_back(std::move(connection));
        state.action_catalog->lock()->auto_enable_actions_for_connection(connections.back().capabilities);
    }
    assign_routing_default(*settings, connections, "stt", kept);
    // The settings say what the status says: the build that runs.
    settings->whisper_server_variant = std::string(name_of(server.variant));
    connection_steps::save_connections(state, *catalog);
    TRY(connection_steps::save_settings(state, *settings));
    emit_refresh(state);
    return InstalledConnection{kept};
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
    TRY_ASSIGN(auto* const guarded, manager_for_download(state));
    return guarded->lock()->install_server(chosen);
}

Result<GpuDetection> whisper_detect_gpu(const Platform& platform) {
    log::info("[cmd] whisper_detect_gpu called");
    const auto names = platform.graphics_adapters->names();
    if (!names) return fail("{}: {}", translate("whisper.error.gpu_detection"), names.error());
    const auto recommendation = recommend_server_variant(*names);
    log::info("GPU detection: gpu_name={}, recommended={}", recommendation.gpu_name.value_or("(none)"),
              name_of(recommendation.recommended_variant));
    return GpuDetection{recommendation.gpu_name, recommendation.recommended_variant};
}

}  // namespace

void add_speech_commands(Dispatcher& commands) {
    commands.task("whisper_get_status", whisper_get_status);
    commands.task("whisper_download_model", whisper_download_model, "variant");
    commands.task("whisper_cancel_download", whisper_cancel_download);
    commands.task("whisper_start_server", whisper_start_server);
    commands.task("whisper_delete_model", whisper_delete_model);
    commands.task("whisper_install_complete", whisper_install_complete, "serverVariant");
    commands.task("whisper_stop_server", whisper_stop_server);
    commands.task("whisper_download_server", whisper_download_server, "serverVariant");
    commands.task("whisper_detect_gpu", whisper_detect_gpu);
}

}  // namespace bw
