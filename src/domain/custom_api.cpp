#include "domain/custom_api.h"

#include "base/text.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

using json_detail::error;
using json_detail::invalid_type;

std::string variants_text() {
    return fmt::format("one of `{}`", join(enum_names(Tag<CustomApiAuthKind>{}), "`, `"));
}

JsonRead read_auth_name(const Json& content, CustomApiAuthType& value) {
    const auto record =
        fmt::format("struct variant CustomApiAuthType::{}",
                    value.kind == CustomApiAuthKind::api_key_header ? "ApiKeyHeader" : "ApiKeyQuery");
    if (content.is_array()) {
        if (content.empty())
            return error(fmt::format("invalid length 0, expected {} with 1 element", record));
        if (content.size() > 1) return error("trailing characters");
        return json_detail::located_at(value.name_key(), read_json(content.front(), value.name));
    }
    if (!content.is_object()) return invalid_type(content, record);
    const Json* found = nullptr;
    for (const auto& [key, member] : content.get_ref<const Json::object_t&>()) {
        if (key != value.name_key()) continue;
        if (found) return error(fmt::format("duplicate field `{}`", key));
        found = &member;
    }
    if (!found) return error(fmt::format("missing field `{}`", value.name_key()));
    return json_detail::located_at(value.name_key(), read_json(*found, value.name));
}

/// What a struct variant holds: the one field that names the header or the query parameter.
struct AuthName {
    std::string name;
};

const RecordTable* auth_variant_record(std::string_view variant) {
    const auto table = [](CustomApiAuthKind kind, std::string_view record) {
        return Fields<AuthName>{record,
                                field(CustomApiAuthType{kind, {}}.name_key(), &AuthName::name).required()};
    };
    static const auto header =
        table(CustomApiAuthKind::api_key_header, "variant CustomApiAuthType::ApiKeyHeader");
    static const auto query =
        table(CustomApiAuthKind::api_key_query, "variant CustomApiAuthType::ApiKeyQuery");
    if (variant == name_of(CustomApiAuthKind::api_key_header)) return &header;
    if (variant == name_of(CustomApiAuthKind::api_key_query)) return &query;
    return nullptr;
}

}  // namespace

ValueShape JsonCodec<CustomApiAuthType>::shape() {
    return {.kind = ValueShape::Kind::enumeration, .variant_record = &auth_variant_record};
}

JsonRead JsonCodec<CustomApiAuthType>::read(const Json& json, CustomApiAuthType& value) {
    value = {};
    const std::string* name = json.get_ptr<const std::string*>();
    const Json* content = nullptr;
    if (json.is_object() && json.size() == 1) {
        name = &json.begin().key();
        content = &json.front();
    }
    if (!name) return invalid_type(json, "string or map");
    const auto kind = parse_enum<CustomApiAuthKind>(*name);
    if (!kind)
        return error(
            fmt::format("unknown variant `{}`, expected {}", first_chars(*name, 64), variants_text()));
    value.kind = *kind;
    if (!value.has_name()) {
        if (content && !content->is_null()) return invalid_type(*content, "unit");
        return {};
    }
    if (!content) return error("invalid type: unit variant, expected struct variant");
    return read_auth_name(*content, value);
}

void JsonCodec<CustomApiAuthType>::write(const CustomApiAuthType& value, Json& json) {
    if (!value.has_name()) {
        json = name_of(value.kind);
        return;
    }
    json = Json::object();
    json[std::string(name_of(value.kind))][std::string(value.name_key())] = value.name;
}

Fields<CustomApiVariable> json_fields(Tag<CustomApiVariable>) {
    using R = CustomApiVariable;
    return {"CustomApiVariable", field("name", &R::name).required(), field("source", &R::source).required(),
            field("default_value", &R::default_value), field("description", &R::description)};
}

Fields<CustomApiAuth> json_fields(Tag<CustomApiAuth>) {
    return {"CustomApiAuth", field("auth_type", &CustomApiAuth::auth_type).required(),
            field("credential", &CustomApiAuth::credential).required()};
}

Fields<CustomApiKeyValue> json_fields(Tag<CustomApiKeyValue>) {
    return {"CustomApiKeyValue", field("key", &CustomApiKeyValue::key).required(),
            field("value", &CustomApiKeyValue::value).required()};
}

Fields<CustomApiExtraction> json_fields(Tag<CustomApiExtraction>) {
    using R = CustomApiExtraction;
    return {"CustomApiExtraction", field("variable_name", &R::variable_name).required(),
            field("source", &R::source).required(), field("path", &R::path).required()};
}

Fields<CustomApiLoopConfig> json_fields(Tag<CustomApiLoopConfig>) {
    using R = CustomApiLoopConfig;
    return {"CustomApiLoopConfig", field("max_iterations", &R::max_iterations).required(),
            field("break_when", &R::break_when).omit_empty(), field("result_mode", &R::result_mode)};
}

Fields<CustomApiMultipartPart> json_fields(Tag<CustomApiMultipartPart>) {
    using R = CustomApiMultipartPart;
    return {"CustomApiMultipartPart",
            field("name", &R::name).required(),
            field("value", &R::value).required(),
            field("part_type", &R::part_type).required(),
            field("filename", &R::filename).omit_empty(),
            field("content_type", &R::content_type).omit_empty()};
}

Fields<CustomApiStep> json_fields(Tag<CustomApiStep>) {
    using R = CustomApiStep;
    // An absent `auth`, `body`, `body_content_type` or `stream_path` is written as null; the later optional
    // members are left out.
    return {
        "CustomApiStep",
        field("name", &R::name).required(),
        field("method", &R::method).required(),
        field("url", &R::url).required(),
        field("auth", &R::auth),
        field("headers", &R::headers).required(),
        field("body", &R::body),
        field("body_content_type", &R::body_content_type),
        field("extract", &R::extract).required(),
        field("stream_path", &R::stream_path),
        field("on_error", &R::on_error),
        field("timeout_secs", &R::timeout_secs).omit_if([](const auto& v) { return !v.has_value(); }),
        field("condition", &R::condition).omit_if([](const auto& v) { return !v.has_value(); }),
        field("loop_config", &R::loop_config).omit_if([](const auto& v) { return !v.has_value(); }),
        field("multipart_parts", &R::multipart_parts).omit_if([](const auto& v) { return !v.has_value(); })};
}

Fields<CustomApiConfig> json_fields(Tag<CustomApiConfig>) {
    using R = CustomApiConfig;
    return {"CustomApiConfig", field("version", &R::version).required(),
            field("variables", &R::variables).required(), field("steps", &R::steps).required(),
            field("result_from", &R::result_from).required()};
}

Result<CustomApiConfig> parse_custom_api_config_json(std::string_view text) {
    return from_located_json_text<CustomApiConfig>(text);
}

std::string write_custom_api_config_json(const CustomApiConfig& config) {
    return to_json_text(config);
}

std::string write_custom_api_config_pretty_json(const CustomApiConfig& config) {
    return to_json_text(config, JsonStyle::pretty);
}

Json custom_api_config_to_value(const CustomApiConfig& config) {
    return with_sorted_keys(to_json_value(config));
}

CustomApiConfig default_custom_api_config() {
    constexpr std::string_view body =
        "{\n"
        "  \"model\": \"{{model}}\",\n"
        "  \"messages\": [\n"
        "    {\"role\": \"system\", \"content\": \"{{system_prompt}}\"},\n"
        "    {\"role\": \"user\", \"content\": [{\"type\": \"text\", \"text\": \"{{prompt}}\"}{{#if "
        "has_image}},"
        "{\"type\": \"image_url\", \"image_url\": {\"url\": "
        "\"data:image/png;base64,{{image_base64}}\"}}{{/if}}]}\n"
        "  ],\n"
        "  \"temperature\": {{temperature}}\n"
        "}";
    CustomApiStep step{
        .name = "Chat Completion",
        .method = CustomApiHttpMethod::post,
        .url = "https://api.openai.com/v1/chat/completions",
        .auth = CustomApiAuth{.auth_type = {CustomApiAuthKind::bearer, {}}, .credential = "{{api_key}}"},
        .headers = {{"Content-Type", "application/json"}},
        .body = std::string(body),
        .body_content_type = "application/json",
        .extract = {{"result", CustomApiExtractionSource::body, "choices[0].message.content"}},
    };
    return {.version = 1,
            .variables = {{"api_key", CustomApiVariableSource::vault, std::nullopt, "OpenAI API Key"},
                          {"model", CustomApiVariableSource::config, "gpt-5.2", "Model ID"}},
            .steps = {std::move(step)},
            .result_from = "steps.1.result"};
}

}  // namespace bw
