#include "infrastructure/connections/connection_catalog.h"

#include "base/embedded.h"
#include "base/log.h"
#include "base/text.h"
#include "infrastructure/http/url.h"
#include "locale/translate.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <unordered_set>

namespace bw {
namespace {

constexpr std::array local_provider_ids{"ollama",  "lm-studio", "foundry-local",
                                        "jan",     "gpt4all",   "vllm",
                                        "localai", "llamacpp",  "openai-compat-local"};

constexpr std::array reserved_header_names{"authorization", "content-type",     "content-length",
                                           "host",          "user-agent",       "accept",
                                           "connection",    "transfer-encoding"};

constexpr std::size_t max_name_bytes = 200;
constexpr std::size_t max_custom_fields = 20;
constexpr std::size_t max_field_value_bytes = 10000;
constexpr std::uint32_t max_completion_tokens = 128000;
constexpr std::uint32_t max_keep_alive_minutes = 1440;

bool is_one_of(std::string_view text, const auto& names) {
    return std::ranges::any_of(names, [&](std::string_view name) { return text == name; });
}

std::string_view without_brackets(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

/// The host as the HTTP client will read it, for an http or https address without a user name in it.
std::optional<std::pair<std::string, std::string>> scheme_and_host(std::string_view url) {
    const auto parsed = parse_url(url);
    if (!parsed || parsed->has_user || (parsed->scheme != "http" && parsed->scheme != "https")) return {};
    std::string host(without_brackets(parsed->host));
    if (host.empty()) return {};
    return std::pair{parsed->scheme, std::move(host)};
}

const Json& builtin_prompts() {
    static const Json prompts = parse_json(read_resource("connections/system_prompts.json")).value();
    return prompts;
}

const std::string& builtin_prompt(std::string_view name) {
    return find_member(builtin_prompts(), name)->get_ref<const std::string&>();
}

void tidy_address(std::optional<std::string>& url) {
    if (!url) return;
    const auto text = trim(*url);
    if (text.empty())
        url.reset();
    else if (text.size() != url->size())
        *url = std::string(text);
}

void clear_if_refused(std::optional<std::string>& url, bool allowed, std::string_view what,
                      std::string_view connection_id) {
    if (!url || url->empty() || allowed) return;
    log::warn("Connection '{}' has invalid {}, clearing it", connection_id, what);
    url.reset();
}

Result<> field_too_long(std::string_view field, std::size_t max) {
    return fail(translate("error.field_too_long", {{"field", field}, {"max", std::to_string(max)}}));
}

Result<> out_of_range(std::string_view field, std::uint32_t min, std::uint32_t max) {
    return fail(translate("error.field_out_of_range",
                          {{"field", field}, {"min", std::to_string(min)}, {"max", std::to_string(max)}}));
}

Result<> validate_custom_field(const CustomRequestField& custom) {
    const auto field = "custom_field." + custom.name;
    if (custom.name.size() > max_name_bytes) return field_too_long(field, max_name_bytes);
    if (!custom.is_secret && custom.value.size() > max_field_value_bytes)
        return field_too_long(field, max_field_value_bytes);
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    };
    if (!std::ranges::all_of(custom.name, allowed))
        return fail(translate("error.invalid_field_name_chars", {{"name", custom.name}}));
    if (is_one_of(to_ascii_lower(custom.name), reserved_header_names))
        return fail(translate("error.reserved_header_name", {{"name", custom.name}}));
    return {};
}

}  // namespace

ConnectionCatalogService::ConnectionCatalogService(Files& files, const Path& data_dir)
    : Catalog(files, data_dir / "connections.json", "Connections") {
    repair_loaded_connections(content);
    if (load_outcome() != LoadOutcome::absent && load_outcome() != LoadOutcome::backed_up) return;
    if (const auto saved = save(); !saved) log::error("Save failed after load recovery: {}", saved.error());
}

bool is_local_provider(std::string_view provider_id) {
    return is_one_of(provider_id, local_provider_ids);
}

bool is_allowed_endpoint(std::string_view url, bool local_provider) {
    const auto parsed = scheme_and_host(url);
    if (!parsed) return false;
    const auto& [scheme, host] = *parsed;
    if (is_private_host(host)) return false;
    // This machine is never another party: a cloud connection may go through a proxy that runs here.
    if (is_loopback_host(host)) return true;
    return scheme == "https" || local_provider;
}

bool is_allowed_token_url(std::string_view url) {
    const auto parsed = scheme_and_host(url);
    return parsed && parsed->first == "https" && !is_private_host(parsed->second) &&
           !is_loopback_host(parsed->second);
}

void repair_loaded_connections(ConnectionCatalog& catalog) {
    std::unordered_set<std::string> seen;
    std::erase_if(catalog.connections, [&](const ConnectionDefinition& connection) {
        return !seen.insert(connection.connection_id).second;
    });
    for (auto& connection : catalog.connections) {
        if (!connection.system_prompt_promptbar) connection.system_prompt_promptbar = versatile_prompt();
        if (!connection.system_prompt_chat) connection.system_prompt_chat = chat_prompt();
        tidy_connection_addresses(connection);
        const bool local = is_local_provider(connection.provider_id);
        // A refused endpoint stays as the user wrote it, and its calls fail with the reason: cleared, the
        // connection would send its key to the service's public address, which the user never named.
        if (connection.endpoint_url && !connection.endpoint_url->empty() &&
            !is_allowed_endpoint(*connection.endpoint_url, local))
            log::warn(
                "Connection '{}' has an endpoint_url that is not allowed; its calls fail until it is changed",
                connection.connection_id);
        clear_if_refused(connection.token_url,
                         connection.token_url && is_allowed_token_url(*connection.token_url), "token_url",
                         connection.connection_id);
    }
}

void tidy_connection_addresses(ConnectionDefinition& connection) {
    tidy_address(connection.endpoint_url);
    tidy_address(connection.token_url);
}

Result<> validate_connection(const ConnectionDefinition& connection) {
    if (connection.display_name.size() > max_name_bytes)
        return field_too_long("display_name", max_name_bytes);
    if (connection.custom_fields.size() > max_custom_fields)
        return fail(translate("error.too_many_custom_fields", {{"max", std::to_string(max_custom_fields)}}));
    for (const auto& custom : connection.custom_fields) TRY(validate_custom_field(custom));
    if (const auto tokens = connection.max_completion_tokens;
        tokens && (*tokens == 0 || *tokens > max_completion_tokens))
        return out_of_range("max_completion_tokens", 1, max_completion_tokens);
    if (const auto minutes = connection.keep_alive_minutes; minutes && *minutes > max_keep_alive_minutes)
        return out_of_range("keep_alive_minutes", 0, max_keep_alive_minutes);
    return {};
}

void fill_default_system_prompts(ConnectionDefinition& connection) {
    if (!connection.system_prompt) connection.system_prompt = transformation_prompt();
    if (!connection.system_prompt_promptbar) connection.system_prompt_promptbar = versatile_prompt();
    if (!connection.system_prompt_chat) connection.system_prompt_chat = chat_prompt();
    if (!connection.has(Capability::stt)) return;
    if (!connection.system_prompt_transcribe)
        connection.system_prompt_transcribe = translate("prompt.audio_transcription");
    if (!connection.audio_mode) connection.audio_mode = AudioMode::transcribe;
}

const std::string& transformation_prompt() {
    return builtin_prompt("transformation");
}

const std::string& versatile_prompt() {
    return builtin_prompt("versatile");
}

const std::string& chat_prompt() {
    return builtin_prompt("chat");
}

Result<> remove_connections(ConnectionCatalogService& service, const std::vector<std::string>& ids) {
    std::erase_if(service.connections(), [&](const ConnectionDefinition& connection) {
        return std::ranges::find(ids, connection.connection_id) != ids.end();
    });
    return service.save();
}

}  // namespace bw
