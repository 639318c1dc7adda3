#include "domain/connection.h"

#include "base/crypto.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace bw {
namespace {

/// "instruct", and its older name "answer", ask for an answer; every other text means a transcript.
JsonRead read_audio_mode(const Json& json, std::optional<AudioMode>& mode) {
    mode.reset();
    if (json.is_null()) return {};
    if (!json.is_string()) return json_detail::invalid_type(json, "a string or null");
    const auto& name = json.get_ref<const std::string&>();
    mode = name == "instruct" || name == "answer" ? AudioMode::instruct : AudioMode::transcribe;
    return {};
}

template <class T>
bool contains(const std::vector<T>& list, const T& item) {
    return std::ranges::find(list, item) != list.end();
}

}  // namespace

Fields<CustomRequestField> json_fields(Tag<CustomRequestField>) {
    return {"CustomRequestField", field("name", &CustomRequestField::name).required(),
            field("value", &CustomRequestField::value),
            field("transport", &CustomRequestField::transport).required(),
            field("is_secret", &CustomRequestField::is_secret)};
}

Fields<ConnectionDefinition> json_fields(Tag<ConnectionDefinition>) {
    using C = ConnectionDefinition;
    return {"ConnectionDefinition",
            field("connection_id", &C::connection_id),
            field("display_name", &C::display_name),
            field("provider_id", &C::provider_id).required(),
            field("capabilities", &C::capabilities).required(),
            field("model_id", &C::model_id).required(),
            field("default_for", &C::default_for),
            field("parent_id", &C::parent_id).omit_empty(),
            field("endpoint_url", &C::endpoint_url).omit_empty(),
            field("audio_mode", &C::audio_mode).omit_empty().read_with(read_audio_mode),
            field("auth_method", &C::auth_method),
            field("token_url", &C::token_url).omit_empty(),
            field("api_version", &C::api_version).omit_empty(),
            field("api_format", &C::api_format).omit_empty(),
            field("custom_fields", &C::custom_fields).omit_empty(),
            field("custom_api_config", &C::custom_api_config).omit_empty(),
            field("system_prompt", &C::system_prompt).omit_empty(),
            field("system_prompt_transcribe", &C::system_prompt_transcribe).omit_empty(),
            field("system_prompt_promptbar", &C::system_prompt_promptbar).omit_empty(),
            field("system_prompt_chat", &C::system_prompt_chat).omit_empty(),
            field("transcription_hint", &C::transcription_hint).omit_empty(),
            field("max_completion_tokens", &C::max_completion_tokens).omit_empty(),
            field("keep_alive_minutes", &C::keep_alive_minutes).omit_empty()};
}

Fields<ConnectionCatalog> json_fields(Tag<ConnectionCatalog>) {
    return {"ConnectionCatalog", field("catalog_version", &ConnectionCatalog::catalog_version),
            field("connections", &ConnectionCatalog::connections)};
}

bool ConnectionDefinition::has(Capability capability) const {
    return contains(capabilities, capability);
}

bool ConnectionDefinition::is_default_for(Capability capability) const {
    return contains(default_for, capability);
}

std::string ConnectionDefinition::new_connection_id() {
    return new_uuid();
}

std::optional<Capability> capability_from_name(std::string_view name) {
    return parse_enum<Capability>(name);
}

Json connection_to_value(const ConnectionDefinition& connection) {
    return with_sorted_keys(to_json_value(connection));
}

std::string write_connection_json(const ConnectionDefinition& connection) {
    return to_json_text(connection);
}

const ConnectionDefinition* find_connection(const std::vector<ConnectionDefinition>& connections,
                                            std::string_view id) {
    const auto found = std::ranges::find(connections, id, &ConnectionDefinition::connection_id);
    return found == connections.end() ? nullptr : &*found;
}

ConnectionDefinition* find_connection(std::vector<ConnectionDefinition>& connections, std::string_view id) {
    const auto found = std::ranges::find(connections, id, &ConnectionDefinition::connection_id);
    return found == connections.end() ? nullptr : &*found;
}

std::optional<std::size_t> position_of_connection(const std::vector<ConnectionDefinition>& connections,
                                                  std::string_view id) {
    const auto* const found = find_connection(connections, id);
    if (!found) return std::nullopt;
    return static_cast<std::size_t>(found - connections.data());
}

}  // namespace bw
