#pragma once

#include "base/record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A user-defined HTTP service: declared variables, steps that run one after another, and the extracted
/// value that becomes the answer. Its JSON form is the table of each record below; YAML reads and writes
/// the same tables (infrastructure/custom_api_engine/yaml_form.h).
namespace bw {

enum class CustomApiHttpMethod { get, post, put, patch, del };
constexpr auto enum_names(Tag<CustomApiHttpMethod>) {
    return std::array{"GET", "POST", "PUT", "PATCH", "DELETE"};
}

enum class CustomApiOnError { stop, continue_run, skip };
constexpr auto enum_names(Tag<CustomApiOnError>) {
    return std::array{"stop", "continue", "skip"};
}

enum class ResultMode { append, last };
constexpr auto enum_names(Tag<ResultMode>) {
    return std::array{"append", "last"};
}

enum class CustomApiMultipartPartType { text, file };
constexpr auto enum_names(Tag<CustomApiMultipartPartType>) {
    return std::array{"text", "file"};
}

enum class CustomApiExtractionSource { body, header, status_code };
constexpr auto enum_names(Tag<CustomApiExtractionSource>) {
    return std::array{"body", "header", "status_code"};
}

/// "vault" is the connection's stored key, which never lives in the configuration.
enum class CustomApiVariableSource { vault, config, builtin };
constexpr auto enum_names(Tag<CustomApiVariableSource>) {
    return std::array{"vault", "config", "builtin"};
}

enum class CustomApiAuthKind { bearer, api_key_header, api_key_query, basic, none };
constexpr auto enum_names(Tag<CustomApiAuthKind>) {
    return std::array{"bearer", "api_key_header", "api_key_query", "basic", "none"};
}

/// The scheme, with the header or query parameter that carries the credential for the two that need one.
struct CustomApiAuthType {
    CustomApiAuthKind kind = CustomApiAuthKind::bearer;
    std::string name;  ///< `header_name` or `param_name`; unused by the other kinds

    [[nodiscard]] bool has_name() const {
        return kind == CustomApiAuthKind::api_key_header || kind == CustomApiAuthKind::api_key_query;
    }
    [[nodiscard]] std::string_view name_key() const {
        return kind == CustomApiAuthKind::api_key_header ? "header_name" : "param_name";
    }
    bool operator==(const CustomApiAuthType&) const = default;
};

/// A name alone, or an object of one member: the name with null, or for the two kinds with a name the
/// object holding it, as {"api_key_header": {"header_name": "X-API-Key"}}.
template <>
struct JsonCodec<CustomApiAuthType> {
    static ValueShape shape();
    static JsonRead read(const Json& json, CustomApiAuthType& value);
    static void write(const CustomApiAuthType& value, Json& json);
};

struct CustomApiVariable {
    std::string name;
    CustomApiVariableSource source = CustomApiVariableSource::config;
    std::optional<std::string> default_value;
    std::optional<std::string> description;
    bool operator==(const CustomApiVariable&) const = default;
};

struct CustomApiAuth {
    CustomApiAuthType auth_type;
    std::string credential;  ///< a template, usually {{api_key}}
    bool operator==(const CustomApiAuth&) const = default;
};

struct CustomApiKeyValue {
    std::string key;
    std::string value;
    bool operator==(const CustomApiKeyValue&) const = default;
};

struct CustomApiExtraction {
    std::string variable_name;
    CustomApiExtractionSource source = CustomApiExtractionSource::body;
    std::string path;  ///< into the JSON reply, such as choices.0.message.content; a header's name
    bool operator==(const CustomApiExtraction&) const = default;
};

struct CustomApiLoopConfig {
    std::uint32_t max_iterations = 0;
    std::optional<std::string> break_when;
    ResultMode result_mode = ResultMode::last;
    bool operator==(const CustomApiLoopConfig&) const = default;
};

struct CustomApiMultipartPart {
    std::string name;
    std::string value;  ///< for a file, its content in Base64
    CustomApiMultipartPartType part_type = CustomApiMultipartPartType::text;
    std::optional<std::string> filename;
    std::optional<std::string> content_type;
    bool operator==(const CustomApiMultipartPart&) const = default;
};

struct CustomApiStep {
    std::string name;
    CustomApiHttpMethod method = CustomApiHttpMethod::get;
    std::string url;
    std::optional<CustomApiAuth> auth;
    std::vector<CustomApiKeyValue> headers;
    std::optional<std::string> body;
    /// "application/json" when absent; one that holds "multipart/form-data" sends `multipart_parts`.
    std::optional<std::string> body_content_type;
    std::vector<CustomApiExtraction> extract;
    /// Reads the reply as server-sent events, and picks each event's text by this path.
    std::optional<std::string> stream_path;
    CustomApiOnError on_error = CustomApiOnError::stop;
    std::optional<std::uint64_t> timeout_secs;
    std::optional<std::string> condition;
    std::optional<CustomApiLoopConfig> loop_config;
    std::optional<std::vector<CustomApiMultipartPart>> multipart_parts;
    bool operator==(const CustomApiStep&) const = default;
};

struct CustomApiConfig {
    std::uint32_t version = 1;
    std::vector<CustomApiVariable> variables;
    std::vector<CustomApiStep> steps;
    /// steps.N.variable_name, N counted from 1.
    std::string result_from;
    bool operator==(const CustomApiConfig&) const = default;
};

Fields<CustomApiVariable> json_fields(Tag<CustomApiVariable>);
Fields<CustomApiAuth> json_fields(Tag<CustomApiAuth>);
Fields<CustomApiKeyValue> json_fields(Tag<CustomApiKeyValue>);
Fields<CustomApiExtraction> json_fields(Tag<CustomApiExtraction>);
Fields<CustomApiLoopConfig> json_fields(Tag<CustomApiLoopConfig>);
Fields<CustomApiMultipartPart> json_fields(Tag<CustomApiMultipartPart>);
Fields<CustomApiStep> json_fields(Tag<CustomApiStep>);
Fields<CustomApiConfig> json_fields(Tag<CustomApiConfig>);

/// One whole JSON text; repeated keys are refused, and only white space may follow.
Result<CustomApiConfig> parse_custom_api_config_json(std::string_view text);
/// The configuration's members in declared order, without white space.
std::string write_custom_api_config_json(const CustomApiConfig& config);
/// Two spaces for each level, as the JSON export.
std::string write_custom_api_config_pretty_json(const CustomApiConfig& config);
/// Keys in ascending order at every level, as the connection list and the data export give it.
Json custom_api_config_to_value(const CustomApiConfig& config);

/// What a new custom API connection starts from: one chat-completions step.
CustomApiConfig default_custom_api_config();

inline constexpr std::size_t max_custom_api_steps = 10;
inline constexpr std::uint32_t max_loop_iterations = 30;
inline constexpr std::size_t max_multipart_parts = 20;

}  // namespace bw
