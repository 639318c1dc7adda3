#pragma once

#include "base/guarded.h"
#include "base/json.h"
#include "domain/custom_api.h"
#include "domain/provider.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Runs the steps of a custom API configuration: templates, requests, extraction, the provider of custom API
/// connections, the editor's debug run and its checks.
namespace bw {

class HttpClient;
class UsageRecord;

/// Variable name to text. A name is a flat key: "steps.1.result" is one name, never a path.
using VariableContext = std::map<std::string, std::string, std::less<>>;

enum class TemplateEscape {
    none,
    json,  ///< for a value that stands inside a JSON string
    url,   ///< the user's text behind the template's own "?" is percent-encoded
};

/// Keeps "{{#if name}}...{{/if}}" when the name holds a true value, then fills "{{name}}" from the context in
/// one pass: an inserted value is never searched again. A missing name gives the empty text and a warning.
std::string render_template(std::string_view text, const VariableContext& context,
                            TemplateEscape escape = TemplateEscape::none);

/// The names that a template may use in any step.
inline constexpr std::array<std::string_view, 12> builtin_variable_names{
    "prompt",   "selected_text", "system_prompt", "model",     "api_key",   "temperature",
    "language", "image_base64",  "audio_base64",  "has_image", "has_audio", "loop_index"};

/// Decimal digits with an optional "+", as step numbers and list indexes are written.
std::optional<std::uint64_t> read_decimal(std::string_view text);

/// The names that a template refers to, in order and with repeats.
struct TemplateReferences {
    std::vector<std::string> placeholders;
    std::vector<std::string> conditions;  ///< of "{{#if name}}"
};
TemplateReferences template_references(std::string_view text);

/// False for "", "0", "null" and "false" once trimmed; everything else is true.
bool is_true_value(std::string_view rendered);

/// The value at a path such as "choices[0].message.content" or "choices.0.message.content"; null for none.
const Json* extract_json_path(const Json& document, std::string_view path);

struct StepReply {
    long status = 0;
    std::string body;
};

/// One request of a run. The `secrets` never appear in an error; the step adds the credentials that it
/// renders, so that later steps keep them out too.
struct StepCall {
    std::size_t number = 1;  ///< from 1
    HttpClient& http;
    std::chrono::milliseconds timeout;
    KnownSecrets& secrets;
};

/// Sends one step, reads its reply and writes the step's extractions into `context` as steps.N.name.
/// A time-out fails with the category provider_error and the text "timed out".
ProviderResult<StepReply> execute_custom_api_step(const StepCall& call, const CustomApiStep& step,
                                                  VariableContext& context);
/// The text of a step's time-out failure.
inline constexpr std::string_view step_timed_out = "timed out";

/// The step's limit, or 30 seconds, within the client's 300.
std::chrono::milliseconds step_timeout(const CustomApiStep& step);

/// Checks and counts one request against the daily limit.
using CountApiCall = std::function<ProviderResult<>()>;
/// The limit is read for each request, so that no other lock need be held while the settings are read.
CountApiCall api_call_counter(std::shared_ptr<Guarded<UsageRecord>> usage,
                              std::function<std::uint32_t()> daily_limit);

/// The provider of custom API connections: runs the configuration of the "__custom_api_config__" field.
std::unique_ptr<AiProvider> make_custom_api_provider(std::shared_ptr<HttpClient> http, CountApiCall count);

/// What one step of the debug run sent and got.
struct CustomApiStepDebug {
    std::uint64_t step_index = 0;
    std::string step_name;
    bool skipped = false;
    std::string request_url;
    std::string request_method;
    std::vector<CustomApiKeyValue> request_headers;
    std::optional<std::string> request_body;
    std::optional<std::uint16_t> response_status;
    std::vector<CustomApiKeyValue> response_headers;
    std::optional<std::string> response_body_preview;
    std::vector<CustomApiKeyValue> extracted_variables;
    std::uint64_t duration_ms = 0;
    std::optional<std::string> error;
    std::optional<std::uint32_t> loop_iterations;
};

Fields<CustomApiStepDebug> json_fields(Tag<CustomApiStepDebug>);

/// Runs every step with test values, whatever the step count or error policies, and records each. The
/// connection's key is not used: a test variable "api_key" stands for it.
std::vector<CustomApiStepDebug> debug_custom_api_config(
    const CustomApiConfig& config, const std::map<std::string, std::string>& test_variables, HttpClient& http,
    const CountApiCall& count);

struct CustomApiValidationIssue {
    std::string level;  ///< "error" or "warning"
    std::string message;
    std::string path;  ///< such as steps[0].url, "result_from" or "config"
};

Fields<CustomApiValidationIssue> json_fields(Tag<CustomApiValidationIssue>);

/// What the format cannot tell: blank names, broken references, limits. Sends nothing.
std::vector<CustomApiValidationIssue> validate_custom_api_config(const CustomApiConfig& config);

/// One YAML document; failures name the path and the line and column.
Result<CustomApiConfig> parse_custom_api_config_yaml(std::string_view text);
/// Fails only on what YAML cannot hold, such as a text that is not UTF-8.
Result<std::string> write_custom_api_config_yaml(const CustomApiConfig& config);

struct CustomApiTemplateEntry {
    std::string id;
    std::string name;
    std::string description;
    std::string author;
    std::vector<std::string> tags;
    std::string url;
};

struct CustomApiTemplateManifest {
    std::uint32_t version = 0;
    std::vector<CustomApiTemplateEntry> templates;
};

Fields<CustomApiTemplateEntry> json_fields(Tag<CustomApiTemplateEntry>);
Fields<CustomApiTemplateManifest> json_fields(Tag<CustomApiTemplateManifest>);

/// The maker's gallery: its address is "https://" + site + "/templates/".
struct TemplateGallery {
    HttpClient& http;
    std::string base_url;

    /// The entries on offer, as compact JSON text.
    [[nodiscard]] Result<std::string> entries() const;
    /// A template from the gallery's own host; nothing is sent for any other address.
    [[nodiscard]] Result<CustomApiConfig> fetch(std::string_view url) const;
};

}  // namespace bw
