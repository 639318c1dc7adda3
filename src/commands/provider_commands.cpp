#include "application/pipeline/pipeline.h"
#include "application/pipeline/provider_config.h"
#include "base/log.h"
#include "base/text.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "commands/status_response.h"
#include "config/settings.h"
#include "domain/connection.h"
#include "infrastructure/history/usage_record.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/http/url.h"
#include "infrastructure/locale_service/locale_files.h"
#include "infrastructure/model_catalog/model_catalog.h"
#include "infrastructure/providers/clients.h"
#include "infrastructure/providers/provider_registry.h"
#include "locale/translate.h"
#include "platform/files.h"
#include "state/app_state.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

constexpr std::string_view default_runner_base = "http://localhost:11434/v1";

Json get_providers(AppState& state) {
    const auto language = state.settings->lock()->app.language;
    const auto hints = builtin_setup_hints(ui_texts(state.data_dir, language));
    const auto registry = state.provider_registry->lock();
    Json presets = Json::array();
    for (const auto& preset : registry->presets()) {
        auto served = to_json_value(preset);
        // The tip names the provider's models, so it comes worded in the chosen language.
        if (const auto hint = hints.find(preset.provider_id); hint != hints.end())
            served["setup_hint"] = hint->second;
        // A child's label stays a text key, so that the page shows it in the chosen language. Its description
        // and capabilities serve the creation of a child connection, not the pages.
        for (auto& child : served["child_presets"]) {
            child.erase("description");
            child.erase("capabilities");
        }
        presets.push_back(std::move(served));
    }
    return presets;
}

Result<ConnectionDefinition> find_connection_copy(ConnectionResolver& connections,
                                                  std::string_view connection_id) {
    auto connection = connections.find_connection(connection_id);
    if (!connection) return fail(translate("error.conn_not_found"));
    return *std::move(connection);
}

Result<Json> test_connection(AppState& state, const std::string& connection_id,
                             const std::string& test_message) {
    auto ports = pipeline_ports_from_state(state);
    TRY_ASSIGN(const auto connection, find_connection_copy(*ports.connections, connection_id));
    if (!connection.has(Capability::llm))
        return Json{{"response", translate("label.test_conn_stt_only")}, {"success", true}};
    TRY(ports.usage->lock()->check_daily_api_limit(ports.daily_api_call_limit()));

    const auto api_key = ports.connections->api_key(connection);
    auto fields = ports.connections->custom_fields(connection);
    const auto preset = ports.connections->find_preset(connection.provider_id);
    TRY_ASSIGN(auto provider, ports.connections->provider(connection.provider_id));
    const auto config =
        build_provider_config(connection, api_key, preset ? preset->default_endpoint_url : std::nullopt,
                              std::move(fields), connection.system_prompt);
    const auto reply = provider_chat({{.role = "user", .content = test_message}}, *provider, config,
                                     *ports.usage, ports.daily_api_call_limit());
    if (!reply) return Json{{"error", reply.error().message}, {"success", false}};
    // A service that answers nothing has not shown that the connection works.
    if (is_blank(reply->text))
        return Json{{"error", translate("error.provider.empty_reply")}, {"success", false}};
    return Json{{"response", reply->text}, {"success", true}};
}

/// The runner's own address, without the compatible route's "/v1".
std::string runner_base(const std::optional<std::string>& endpoint_url) {
    std::string base(endpoint_url && !trim(*endpoint_url).empty() ? trim(*endpoint_url)
                                                                  : default_runner_base);
    const auto drop_slashes = [&] {
        while (base.ends_with('/')) base.pop_back();
    };
    drop_slashes();
    while (base.ends_with("/v1")) {
        base.resize(base.size() - 3);
        drop_slashes();
    }
    return base;
}

Result<StatusResponse> unload_ollama_model(AppState& state, const std::string& connection_id) {
    auto ports = pipeline_ports_from_state(state);
    TRY_ASSIGN(const auto connection, find_connection_copy(*ports.connections, connection_id));
    const auto failed = [](std::string_view error) {
        return fail(translate("error.unload_model_failed", {{"error", error}}));
    };
    const auto base = runner_base(connection.endpoint_url);
    if (auto checked = check_endpoint_url(base); !checked) return failed(checked.error());

    const HttpRequest request{.url = base + "/api/generate",
                              .headers = {{"Content-Type", "application/json"}},
                              .body = Json{{"keep_alive", 0}, {"model", connection.model_id}}.dump()};
    const auto response = state.http->send(request);
    if (!response) return failed(response.error().detail);
    if (!response->ok()) {
        return failed(fmt::format("{}: {}", response->status_text(), to_valid_utf8(response->body)));
    }
    log::info("[providers] Asked the model runner to unload {}", connection.model_id);
    return StatusResponse{"ok"};
}

Result<std::vector<Voice>> fetch_tts_voices(AppState& state, const std::string& connection_id) {
    auto ports = pipeline_ports_from_state(state);
    TRY_ASSIGN(const auto connection, find_connection_copy(*ports.connections, connection_id));
    const auto preset = ports.connections->find_preset(connection.provider_id);
    const auto config =
        build_provider_config(connection, ports.connections->api_key(connection),
                              preset ? preset->default_endpoint_url : std::nullopt, {}, std::nullopt);
    return fetch_elevenlabs_voices(*state.http, config);
}

Json refresh_model_catalog(AppState& state) {
    const auto catalog = state.model_catalog->lock();
    const auto outcome = catalog->refresh(*state.http, *state.platform.files);
    if (!outcome) return Json{{"status", "error"}, {"message", outcome.error()}};
    state.provider_registry->lock()->merge_models(outcome->catalog);
    return Json{{"status", "ok"},
                {"message", translate("status.models_refreshed")},
                {"total_models", outcome->total_models},
                {"providers_updated", outcome->providers_updated}};
}

}  // namespace

void add_provider_commands(Dispatcher& commands) {
    commands.sync("get_providers", get_providers);
    commands.task("test_connection", test_connection, "connectionId", "testMessage");
    commands.task("unload_ollama_model", unload_ollama_model, "connectionId");
    commands.task("fetch_tts_voices", fetch_tts_voices, "connectionId");
    commands.task("refresh_model_catalog", refresh_model_catalog);
}

}  // namespace bw
