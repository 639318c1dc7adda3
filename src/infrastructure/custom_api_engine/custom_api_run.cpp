/*
 * Answers a chat request by running the steps of a custom API configuration. The provider turns
 * the messages and the connection's settings into one map of variables; each step renders its
 * templates from that map and writes its extractions back, so later steps can use the results of
 * earlier ones. Steps run strictly in order, and each request is counted before it is sent. The
 * error policy of a step decides whether a failed request ends the run. The reply is the variable
 * that the configuration names as its result.
 */
#include "base/log.h"
#include "base/text.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"
#include "infrastructure/history/usage_record.h"
#include "infrastructure/http/http_client.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace bw {
namespace {

/// The shortest decimal text that reads back to the same number, never with an exponent.
std::string temperature_text(double value) {
    auto text = fmt::format("{}", value);
    // Very small or large values come out with an exponent, which the fixed form with six decimals
    // avoids: 0.00001 gives "1e-05" first and then "0.000010".
    if (text.contains('e')) text = fmt::format("{:f}", value);
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

// Fills the built-in variables first and the configuration's defaults last, so that a default
// never replaces a value from the request.
VariableContext run_context(const std::vector<ProviderMessage>& messages, const ProviderConfig& config,
                            const CustomApiConfig& api) {
    // Searches backwards for the latest user message, while the system message is the first one.
    // Other user messages do not reach the context.
    const auto user = std::ranges::find(messages.rbegin(), messages.rend(), "user", &ProviderMessage::role);
    const auto system = std::ranges::find(messages, "system", &ProviderMessage::role);
    VariableContext context;
    const bool has_user = user != messages.rend();
    context["prompt"] = has_user ? user->content : "";
    context["image_base64"] = has_user ? user->image.value_or("") : "";
    // Stored as text because conditions judge text: "false" counts as not true.
    context["has_image"] = context["image_base64"].empty() ? "false" : "true";
    context["audio_base64"] = has_user ? user->audio.value_or("") : "";
    context["has_audio"] = context["audio_base64"].empty() ? "false" : "true";
    // A prompt set in the configuration wins over a system message, even when it is empty.
    context["system_prompt"] = config.system_prompt       ? *config.system_prompt
                               : system != messages.end() ? system->content
                                                          : "";
    // An empty model is left out, not stored as "", so that a variable named "model" can supply
    // its default below.
    if (!config.model.empty()) context["model"] = config.model;
    context["api_key"] = config.api_key;
    context["temperature"] = temperature_text(config.temperature);
    // Only fills names that are still free. A default for "api_key" therefore has no effect, as
    // that name is always set, even to an empty text.
    for (const auto& variable : api.variables)
        if (variable.source != CustomApiVariableSource::builtin && variable.default_value)
            context.try_emplace(variable.name, *variable.default_value);
    return context;
}

// Lists names without values, since the context holds the API key and the user's text and the
// result goes to the log.
std::string key_list(const VariableContext& context) {
    std::vector<std::string_view> keys;
    for (const auto& [key, value] : context) keys.push_back(key);
    return fmt::format("[{}]", join(keys, ", "));
}

// The state of one run, shared by its steps. Apart from the secrets it holds references, so the
// client, the counter and the context must outlive it.
struct Run {
    HttpClient& http;
    const CountApiCall& count;
    VariableContext& context;
    // Owned by the run and passed to each step by reference, so that credentials added by one step
    // are known to the next.
    KnownSecrets secrets;

    ProviderResult<> step(std::size_t number, const CustomApiStep& step);

private:
    ProviderResult<> once(std::size_t number, const CustomApiStep& step);
    ProviderResult<> loop(std::size_t number, const CustomApiStep& step, const CustomApiLoopConfig& loop);

    /// What a failed request means for the run; true when it goes on.
    ProviderResult<> handle(std::size_t number, const CustomApiStep& step, ProviderCallError error,
                            std::string_view loop_note, bool in_loop);
};

ProviderResult<> Run::handle(std::size_t number, const CustomApiStep& step, ProviderCallError error,
                             std::string_view loop_note, bool in_loop) {
    // A time-out is recognised by its text alone, so that constant must stay the exact message of
    // the failure. It is replaced by one with the step, its name and the limit in whole seconds.
    if (error.message == step_timed_out) {
        error.message = fmt::format(
            "Step {} '{}' timed out after {}s{}", number, step.name,
            std::chrono::duration_cast<std::chrono::seconds>(step_timeout(step)).count(), loop_note);
        error.category = ErrorCategory::provider_error;
    }
    // Stopping returns the error, which ends the run. The other two policies return success, and
    // only continuing leaves a trace in the context.
    switch (step.on_error) {
        case CustomApiOnError::stop: return std::unexpected(std::move(error));
        case CustomApiOnError::continue_run:
            if (!in_loop) log::warn("[CustomAPI] Step {} failed but continuing: {}", number, error.message);
            // A later step can test this: after a failure in step 2, a condition on
            // "steps.2.__error" holds.
            context.insert_or_assign(fmt::format("steps.{}.__error", number), error.message);
            return {};
        case CustomApiOnError::skip:
            if (!in_loop) log::info("[CustomAPI] Step {} failed, skipping: {}", number, error.message);
            return {};
    }
    return {};
}

ProviderResult<> Run::once(std::size_t number, const CustomApiStep& step) {
    // A refused count returns at once and bypasses the step's error policy, so a step set to
    // continue or skip cannot run past the daily limit.
    TRY(count());
    log::debug("[http-safety] API call recorded (custom-api step {})", number);
    const StepCall call{number, http, step_timeout(step), secrets};
    if (auto reply = execute_custom_api_step(call, step, context); !reply)
        return handle(number, step, std::move(reply).error(), "", false);
    return {};
}

// Repeats one step until the limit, a true break condition or a failed request. Each iteration
// sees the variables left by the one before.
ProviderResult<> Run::loop(std::size_t number, const CustomApiStep& step, const CustomApiLoopConfig& loop) {
    // With a limit of 0 nothing is sent and the step succeeds.
    const auto limit = std::min(loop.max_iterations, max_loop_iterations);
    std::vector<std::string> collected;
    for (std::uint32_t i = 0; i < limit; ++i) {
        // Templates see an index from 0, whereas log lines and errors count iterations from 1.
        context.insert_or_assign("loop_index", std::to_string(i));
        // Every iteration counts as a request of its own: ten iterations use ten calls of the
        // daily limit.
        TRY(count());
        log::debug("[http-safety] API call recorded (custom-api step {} iter {})", number, i + 1);
        log::info("[CustomAPI] Step {} '{}' loop iteration {}/{}", number, step.name, i + 1, limit);
        const StepCall call{number, http, step_timeout(step), secrets};
        if (auto reply = execute_custom_api_step(call, step, context); !reply) {
            // Under the stop policy this returns the error. Otherwise the loop ends here without a
            // further try, and what was collected so far is still joined below.
            TRY(handle(number, step, std::move(reply).error(), fmt::format(" (loop iteration {})", i + 1),
                       true));
            break;
        }
        // Collected per iteration, in the order of the step's extractions. A name that is not in
        // the context adds nothing.
        if (loop.result_mode == ResultMode::append)
            for (const auto& extraction : step.extract)
                if (const auto found =
                        context.find(fmt::format("steps.{}.{}", number, extraction.variable_name));
                    found != context.end())
                    collected.push_back(found->second);
        // Checked after the request, so the condition can use this iteration's extractions and at
        // least one request is sent. A blank condition never ends the loop.
        if (loop.break_when && !is_blank(*loop.break_when)) {
            const auto value = render_template(*loop.break_when, context);
            if (is_true_value(value)) {
                log::info("[CustomAPI] Step {} loop breaking (break_when='{}' evaluated to '{}')", number,
                          *loop.break_when, trim(value));
                break;
            }
        }
    }
    // All collected texts go to the first extraction's name, one per line. If step 2 extracts
    // "text" and gets "a" and then "b", steps.2.text becomes a and b on two lines. Further
    // extractions get no joined text of their own.
    if (loop.result_mode == ResultMode::append && !collected.empty() && !step.extract.empty())
        context.insert_or_assign(fmt::format("steps.{}.{}", number, step.extract.front().variable_name),
                                 join(collected, "\n"));
    // Keeps the index of a finished loop from showing up in later steps.
    context.erase("loop_index");
    return {};
}

ProviderResult<> Run::step(std::size_t number, const CustomApiStep& step) {
    if (step.condition) {
        // A condition on an unknown name renders as empty and so skips the step. A skipped step
        // sends and counts nothing, and the run goes on.
        const auto value = render_template(*step.condition, context);
        if (!is_true_value(value)) {
            log::info("[CustomAPI] Step {} '{}' skipped (condition evaluated to '{}')", number, step.name,
                      trim(value));
            return {};
        }
    }
    return step.loop_config ? loop(number, step, *step.loop_config) : once(number, step);
}

// Keeps only the client and the counter between calls; the context and the secrets are created
// anew for each chat.
class CustomApiProvider final : public AiProvider {
public:
    CustomApiProvider(std::shared_ptr<HttpClient> http, CountApiCall count)
        : http_(std::move(http)), count_(std::move(count)) {}

    // Configuration problems are reported as missing_config before any request is sent or counted.
    // After that, the first error that a step returns becomes the result of the chat.
    ProviderResult<ChatResponse> chat(const std::vector<ProviderMessage>& messages,
                                      const ProviderConfig& config) override {
        const auto field =
            std::ranges::find(config.custom_fields, custom_api_config_field, &ProviderField::name);
        if (field == config.custom_fields.end() || field->value.empty())
            return provider_failure(
                ErrorCategory::missing_config,
                "Custom API config not found. The connection must have a custom_api_config configured.");
        auto api = parse_custom_api_config_json(field->value);
        if (!api)
            return provider_failure(ErrorCategory::missing_config,
                                    fmt::format("Failed to parse Custom API config: {}", api.error()));
        auto context = run_context(messages, config, *api);
        log::info("[CustomAPI] Context init: model_id='{}', api_key_len={}, temperature={}", config.model,
                  config.api_key.size(), config.temperature);
        const auto model = context.find("model");
        // Logs only the length of the key. The lookup adds no entry, because the context always
        // has "api_key".
        log::info("[CustomAPI] Resolved context: model='{}', api_key_len={}, vars={}",
                  model == context.end() ? "<MISSING>" : model->second, context["api_key"].size(),
                  api->variables.size());
        if (api->steps.empty())
            return provider_failure(ErrorCategory::missing_config, "Custom API config has no steps defined");
        if (api->steps.size() > max_custom_api_steps)
            return provider_failure(ErrorCategory::missing_config,
                                    fmt::format("Custom API config has {} steps (max {})", api->steps.size(),
                                                max_custom_api_steps));
        Run run{*http_, count_, context, known_secrets(config)};
        // Steps are numbered from 1, so the first step's extractions are found under "steps.1.".
        for (std::size_t i = 0; i < api->steps.size(); ++i) TRY(run.step(i + 1, api->steps[i]));

        // Looked up as one flat name, such as "steps.2.text", and not rendered as a template.
        const auto result = context.find(api->result_from);
        // A missing or empty result gives an empty reply, not a failure; the log then lists the
        // names that were available.
        if (result == context.end() || result->second.empty()) {
            log::warn("[CustomAPI] result_from '{}' yielded empty string. Available keys: {}",
                      api->result_from, key_list(context));
            return ChatResponse{};
        }
        return ChatResponse{.text = result->second};
    }

private:
    std::shared_ptr<HttpClient> http_;
    CountApiCall count_;
};

}  // namespace

CountApiCall api_call_counter(std::shared_ptr<Guarded<UsageRecord>> usage,
                              std::function<std::uint32_t()> daily_limit) {
    // The closure owns its share of the usage record and the limit function, so it can be copied
    // and kept beyond this call.
    return [usage = std::move(usage), daily_limit = std::move(daily_limit)]() -> ProviderResult<> {
        // The limit is an argument, so it is read before the check begins.
        auto counted = check_and_count_api_call(*usage, daily_limit());
        if (counted) return {};
        auto [message, limit_reached] = std::move(counted).error();
        // A reached limit gets its own category, which lets callers tell it from a failure of the
        // count itself.
        return provider_failure(
            limit_reached ? ErrorCategory::api_limit_error : ErrorCategory::provider_error,
            std::move(message));
    };
}

std::unique_ptr<AiProvider> make_custom_api_provider(std::shared_ptr<HttpClient> http, CountApiCall count) {
    return std::make_unique<CustomApiProvider>(std::move(http), std::move(count));
}

}  // namespace bw
