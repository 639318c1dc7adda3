#include "base/log.h"
#include "base/redact.h"
#include "base/text.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace bw {
namespace {

constexpr std::size_t preview_chars = 2000;
constexpr std::size_t value_chars = 200;
VariableContext debug_context(const CustomApiConfig& config,
                              const std::map<std::string, std::string>& test_variables) {
    VariableContext context;
    for (const auto name : builtin_variable_names) context[std::string(name)] = "";
    for (const auto& variable : config.variables)
        if (variable.default_value) context.insert_or_assign(variable.name, *variable.default_value);
    for (const auto& [name, value] : test_variables) context.insert_or_assign(name, value);
    context["has_image"] = context["image_base64"].empty() ? "false" : "true";
    context["has_audio"] = context["audio_base64"].empty() ? "false" : "true";
    return context;
}

std::optional<std::string> body_preview(const CustomApiStep& step, const VariableContext& context) {
    const auto content_type = step.body_content_type.value_or("application/json");
    if (content_type.contains("multipart/form-data")) {
        if (!step.multipart_parts) return std::nullopt;
        return fmt::format("[multipart/form-data: {} parts]", step.multipart_parts->size());
    }
    if (!step.body) return std::nullopt;
    const auto escape = content_type.contains("json") ? TemplateEscape::json : TemplateEscape::none;
    return std::string(first_chars(render_template(*step.body, context, escape), preview_chars));
}

std::vector<CustomApiKeyValue> extracted_values(std::size_t number, const CustomApiStep& step,
                                                const VariableContext& context) {
    std::vector<CustomApiKeyValue> values;
    for (const auto& extraction : step.extract)
        if (const auto found = context.find(fmt::format("steps.{}.{}", number, extraction.variable_name));
            found != context.end())
            values.push_back(
                {extraction.variable_name, std::string(first_chars(found->second, value_chars))});
    return values;
}

struct DebugRun {
    HttpClient& http;
    const CountApiCall& count;
    VariableContext context;
    KnownSecrets secrets;

    [[nodiscard]] std::string redact(std::string_view text) const { return secrets.redact(text); }

    /// One request; its failure is the record's error, and the step's error key is set as a real run sets it.
    void request(std::size_t number, const CustomApiStep& step, CustomApiStepDebug& record) {
        const StepCall call{number, http, step_timeout(step), secrets};
        auto reply = execute_custom_api_step(call, step, context);
        if (reply) {
            record.response_status = static_cast<std::uint16_t>(reply->status);
            record.response_body_preview = std::string(first_chars(reply->body, preview_chars));
            record.error.reset();
            return;
        }
        if (reply.error().message == step_timed_out) {
            record.error =
                fmt::format("Timed out after {}s",
                            std::chrono::duration_cast<std::chrono::seconds>(call.timeout).count());
            return;
        }
        context.insert_or_assign(fmt::format("steps.{}.__error", number), reply.error().message);
        record.error = reply.error().message;
    }

    CustomApiStepDebug step(std::size_t index, const CustomApiStep& step) {
        const auto started = std::chrono::steady_clock::now();
        const auto number = index + 1;
        CustomApiStepDebug record{.step_index = index,
                                  .step_name = step.name,
                                  .request_url = render_template(step.url, context),
                                  .request_method = std::string(name_of(step.method))};
        const auto finish = [&] {
            record.duration_ms =
                static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - started)
                                               .count());
            if (record.error) record.error = redact(*record.error);
            if (record.response_body_preview)
                record.response_body_preview = redact(*record.response_body_preview);
            if (record.request_body) record.request_body = redact(*record.request_body);
            record.request_url = redact(record.request_url);
            for (auto& value : record.extracted_variables) value.value = redact(value.value);
            for (auto& header : record.request_headers) header.value = redact(header.value);
            return record;
        };
        if (step.condition && !is_true_value(render_template(*step.condition, context))) {
            record.skipped = true;
            return finish();
        }
        for (const auto& header : step.headers)
            record.request_headers.push_back({header.key, names_credential(header.key)
                                                              ? std::string(redacted)
                                                              : render_template(header.value, context)});
        record.request_body = body_preview(step, context);

        if (!step.loop_config) {
            if (auto counted = count(); !counted) {
                record.error = counted.error().message;
                return finish();
            }
            log::debug("[http-safety] API call recorded (custom-api-debug step {})", number);
            request(number, step, record);
        } else {
            const auto limit = std::min(step.loop_config->max_iterations, max_loop_iterations);
            record.loop_iterations = 0;
            for (std::uint32_t k = 0; k < limit; ++k) {
                context.insert_or_assign("loop_index", std::to_string(k));
                record.loop_iterations = k + 1;
                if (auto counted = count(); !counted) {
                    record.error = counted.error().message;
                    break;
                }
                log::debug("[http-safety] API call recorded (custom-api-debug step {} iter {})", number,
                           k + 1);
                request(number, step, record);
                if (record.error) break;
                const auto& until = step.loop_config->break_when;
                if (until && !is_blank(*until) && is_true_value(render_template(*until, context))) break;
            }
        }
        record.extracted_variables = extracted_values(number, step, context);
        context.erase("loop_index");
        return finish();
    }
};

}  // namespace

Fields<CustomApiStepDebug> json_fields(Tag<CustomApiStepDebug>) {
    using R = CustomApiStepDebug;
    return {"CustomApiStepDebug",
            field("step_index", &R::step_index),
            field("step_name", &R::step_name),
            field("skipped", &R::skipped),
            field("request_url", &R::request_url),
            field("request_method", &R::request_method),
            field("request_headers", &R::request_headers),
            field("request_body", &R::request_body),
            field("response_status", &R::response_status),
            field("response_headers", &R::response_headers),
            field("response_body_preview", &R::response_body_preview),
            field("extracted_variables", &R::extracted_variables),
            field("duration_ms", &R::duration_ms),
            field("error", &R::error),
            field("loop_iterations", &R::loop_iterations)};
}

std::vector<CustomApiStepDebug> debug_custom_api_config(
    const CustomApiConfig& config, const std::map<std::string, std::string>& test_variables, HttpClient& http,
    const CountApiCall& count) {
    DebugRun run{http, count, debug_context(config, test_variables), {}};
    run.secrets.add(run.context["api_key"]);
    std::vector<CustomApiStepDebug> records;
    for (std::size_t i = 0; i < config.steps.size(); ++i) records.push_back(run.step(i, config.steps[i]));
    return records;
}

}  // namespace bw
