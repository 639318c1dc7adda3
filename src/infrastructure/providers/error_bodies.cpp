#include "base/text.h"
#include "infrastructure/providers/service_call.h"
#include "locale/translate.h"

#include <re2/re2.h>

#include <algorithm>
#include <cmath>

// Each service documents the bodies of its failures; reading them tells a spent balance from a brief rate
// limit, which the status alone does not.
namespace bw {
namespace {

using nlohmann::ordered_json;

/// The words that a failure body uses for its kind, from the fields where each service puts them.
struct ErrorWords {
    std::vector<std::string> codes;  ///< lower case
    std::string message;
    const ordered_json* details = nullptr;
    const ordered_json* filter_result = nullptr;
};

void add_code(ErrorWords& words, const ordered_json& object, std::string_view key) {
    if (const auto* value = find_member(object, key)) {
        if (value->is_string())
            words.codes.push_back(to_ascii_lower(value->get<std::string>()));
        else if (value->is_number_integer())
            words.codes.push_back(std::to_string(value->get<long long>()));
    }
}

ErrorWords error_words(const ordered_json& body) {
    ErrorWords words;
    // OpenAI, Azure, Anthropic and Gemini nest it in "error"; ElevenLabs in "detail"; Mistral may not nest.
    const ordered_json* error = find_member(body, "error");
    if (!error || !error->is_object()) error = find_member(body, "detail");
    if (!error || !error->is_object()) error = &body;
    for (const auto key : {"type", "code", "status"}) add_code(words, *error, key);
    add_code(words, body, "type");
    words.message = string_member(*error, "message").value_or("");
    if (const auto* details = find_member(*error, "details"); details && details->is_array()) {
        words.details = details;
        // Gemini names the cause in its error information ("API_KEY_INVALID").
        for (const auto& detail : *details) add_code(words, detail, "reason");
    }
    if (const auto* inner = find_member(*error, "innererror"))
        if (const auto* result = find_member(*inner, "content_filter_result"); result && result->is_object())
            words.filter_result = result;
    return words;
}

bool has_code(const ErrorWords& words, std::initializer_list<std::string_view> codes) {
    return std::ranges::any_of(words.codes, [&](const std::string& code) {
        return std::ranges::find(codes, std::string_view(code)) != codes.end();
    });
}

/// Whole seconds, rounded up, of "36s", "1.5s" or a plain number.
std::optional<std::string> whole_seconds(std::string_view text) {
    std::string number(trim(text));
    if (number.ends_with('s')) number.pop_back();
    const auto value = parse_number<double>(number);
    if (!value || *value < 0 || *value > 1e7) return std::nullopt;
    return std::to_string(static_cast<long long>(std::ceil(*value)));
}

/// When the service asks to be tried again: its header, Gemini's retry information, or the message's own
/// words ("Please try again in 20s").
std::optional<std::string> retry_seconds(const HttpResponse& response, const ErrorWords& words) {
    if (const auto header = response.header("retry-after"))
        if (auto seconds = whole_seconds(*header)) return seconds;
    if (words.details)
        for (const auto& detail : *words.details)
            if (const auto delay = string_member(detail, "retryDelay"))
                if (auto seconds = whole_seconds(*delay)) return seconds;
    static const RE2 again(R"((?i)(?:try again|retry after) in (\d+(?:\.\d+)?) ?s)");
    std::string seconds;
    if (RE2::PartialMatch(words.message, again, &seconds)) return whole_seconds(seconds);
    return std::nullopt;
}

bool spent_balance(long status, const ErrorWords& words) {
    if (status == 402) return true;
    if (has_code(words,
                 {"insufficient_quota", "billing_error", "quota_exceeded", "billing_hard_limit_reached"}))
        return true;
    // Anthropic answers an empty balance as an invalid request.
    return to_lower(words.message).contains("credit balance is too low");
}

bool rate_limited(long status, const ErrorWords& words) {
    return status == 429 || has_code(words, {"rate_limit_error", "rate_limit_exceeded", "resource_exhausted",
                                             "too_many_concurrent_requests", "system_busy"});
}

std::string filtered_categories(const ordered_json& result) {
    std::vector<std::string> names;
    for (const auto& [name, verdict] : result.items())
        if (verdict.is_object() && verdict.value("filtered", false)) names.push_back(name);
    return names.empty() ? std::string("content_filter") : join(names, ", ");
}

}  // namespace

std::unexpected<ProviderCallError> content_filtered(const ServiceCall& call, const ordered_json* result) {
    return call.shown_as_is(
        translate("error.provider.content_filtered",
                  {{"provider", call.display_name},
                   {"reason", result ? filtered_categories(*result) : "content_filter"}}));
}

std::optional<ProviderCallError> documented_error(const HttpResponse& response, const ServiceCall& call) {
    const auto body = parse_json(response.body);
    const auto words = body && body->is_object() ? error_words(*body) : ErrorWords{};
    const auto limit = [&](std::string text) {
        return ProviderCallError{call.redact(text), call.provider_id, ErrorCategory::api_limit_error};
    };
    if (spent_balance(response.status, words))
        return limit(translate("error.api_quota_exhausted", {{"error", api_error_text(response, call)}}));
    if (rate_limited(response.status, words)) {
        if (const auto seconds = retry_seconds(response, words))
            return limit(translate("error.api_rate_limit_retry_after",
                                   {{"seconds", *seconds}, {"error", api_error_text(response, call)}}));
        return limit(translate("error.api_rate_limit", {{"error", api_error_text(response, call)}}));
    }
    // Gemini answers a wrong key with 400, not 401.
    if (has_code(words, {"api_key_invalid"}))
        return ProviderCallError{
            fmt::format("{}: {}", translate("error.provider.auth_error"), api_error_text(response, call)),
            call.provider_id, ErrorCategory::auth_missing};
    if (has_code(words, {"content_filter"}) || words.filter_result)
        return content_filtered(call, words.filter_result).error();
    return std::nullopt;
}

}  // namespace bw
