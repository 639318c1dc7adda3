#include "base/product.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "config/settings.h"
#include "domain/custom_api.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"
#include "infrastructure/history/usage_record.h"
#include "infrastructure/http/http_client.h"
#include "locale/translate.h"
#include "state/app_state.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

Result<> check_format(std::string_view format) {
    if (format == "yaml" || format == "json") return {};
    return fail(fmt::format("{}: '{}'", translate("error.custom_api.unsupported_format"), format));
}

/// Far beyond any configuration that a person writes, even one that carries a file for a multipart step;
/// what lies above it is refused before a reader spends time or memory on it.
constexpr std::size_t max_imported_config_bytes = std::size_t{4} << 20;

Result<Json> import_custom_api_config(const std::string& content, const std::string& format) {
    TRY(check_format(format));
    if (content.size() > max_imported_config_bytes)
        return fail(fmt::format("{} ({:.1f} MB, at most {} MB)", translate("error.input_too_large"),
                                static_cast<double>(content.size()) / (1 << 20),
                                max_imported_config_bytes >> 20));
    auto config =
        format == "yaml" ? parse_custom_api_config_yaml(content) : parse_custom_api_config_json(content);
    if (!config)
        return fail(fmt::format(
            "{}: {}", translate(format == "yaml" ? "error.yaml_parse" : "error.json_parse"), config.error()));
    if (config->steps.empty()) return fail(translate("error.custom_api.min_one_step"));
    if (config->steps.size() > max_custom_api_steps)
        return fail(fmt::format("{} ({}/{})", translate("error.custom_api.too_many_steps"),
                                config->steps.size(), max_custom_api_steps));
    return to_json_value(*config);
}

Result<std::string> serialize_custom_api_config(const CustomApiConfig& config, const std::string& format) {
    TRY(check_format(format));
    if (format == "json") return write_custom_api_config_pretty_json(config);
    auto yaml = write_custom_api_config_yaml(config);
    if (!yaml) return fail(fmt::format("{}: {}", translate("error.yaml_serialization"), yaml.error()));
    return yaml;
}

Json get_default_custom_api_config() {
    return to_json_value(default_custom_api_config());
}

Json validate_custom_api_config_command(const CustomApiConfig& config) {
    return to_json_value(validate_custom_api_config(config));
}

TemplateGallery gallery(HttpClient& http) {
    return {http, fmt::format("https://{}/templates/", maker_site())};
}

Result<Json> fetch_template_gallery() {
    HttpClient http;
    TRY_ASSIGN(const auto entries, gallery(http).entries());
    return parse_json(entries);
}

Result<Json> fetch_template(const std::string& url) {
    HttpClient http;
    TRY_ASSIGN(const auto config, gallery(http).fetch(url));
    return to_json_value(config);
}

Json debug_custom_api_config_command(AppState& state, const CustomApiConfig& config,
                                     const std::map<std::string, std::string>& test_variables) {
    const auto limit = state.settings->read_or(
        500, [](const SettingsSchema& settings) { return settings.safety.daily_api_call_limit; });
    return to_json_value(
        debug_custom_api_config(config, test_variables, *state.http,
                                api_call_counter(state.usage_record, [limit] { return limit; })));
}

}  // namespace

void add_custom_api_commands(Dispatcher& commands) {
    // Off the command thread: a large text takes a while to read, and the commands behind it would wait.
    commands.task("import_custom_api_config", import_custom_api_config, "content", "format");
    commands.sync("validate_custom_api_config", validate_custom_api_config_command, "config");
    commands.sync("serialize_custom_api_config", serialize_custom_api_config, "config", "format");
    commands.sync("get_default_custom_api_config", get_default_custom_api_config);
    commands.task("fetch_template_gallery", fetch_template_gallery);
    commands.task("fetch_template", fetch_template, "url");
    commands.task("debug_custom_api_config", debug_custom_api_config_command, "config", "testVariables");
}

}  // namespace bw
