/*
 * Sends a provider client's request and turns whatever goes wrong into a ProviderCallError with
 * the call's secrets removed. send_request checks the header values, sends, then lets the caller's
 * FailureRules answer a failure before transport_error or status_error gives the shared wording.
 * Before that step, clients use apply_custom_fields, with_system_prompt and image_data to shape a
 * request; after it, reply_json, count_member and make_usage read the reply.
 * classify_provider_error works on a finished error and goes by its message text, so the wording
 * built here matters to it.
 */
#include "infrastructure/providers/service_call.h"

#include "base/log.h"
#include "base/text.h"
#include "infrastructure/http/url.h"
#include "locale/translate.h"

#include <re2/re2.h>

#include <algorithm>

namespace bw {
namespace {

// Limits only the quoted body. The retry-after hint is appended after the cut, so a long body
// cannot push it out.
constexpr std::size_t error_body_bytes = 500;

// Whole mebibytes, rounded down: 10 * mebibyte gives "10", and a limit below one mebibyte gives
// "0".
std::string limit_in_mebibytes(std::size_t bytes) {
    return std::to_string(bytes / mebibyte);
}

}  // namespace

// Redacts here, so callers may pass text that quotes a reply or a transport detail.
std::unexpected<ProviderCallError> ServiceCall::failure(ErrorCategory category,
                                                        std::string_view message) const {
    return provider_failure(category, redact(message), provider_id);
}

// The final `true` sets this apart from the other provider_error values built here, which leave
// that member at its default.
std::unexpected<ProviderCallError> ServiceCall::shown_as_is(std::string_view message) const {
    return std::unexpected(
        ProviderCallError{redact(message), provider_id, ErrorCategory::provider_error, true});
}

std::string ServiceCall::redact(std::string_view text) const {
    return secrets.redact(text);
}

ProviderResult<> check_header_value(const ServiceCall& call, std::string_view value) {
    // The explicit length 3 keeps the NUL in the search set; a view made from the bare literal
    // would end before it.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos) return {};
    return call.failure(ErrorCategory::missing_config,
                        "The API key contains a line break or a NUL character. Enter it again.");
}

// `reply_limit` is used for too_large alone, where the text states the limit that the reply went
// over.
ProviderCallError transport_error(const HttpFailure& failure, const ServiceCall& call,
                                  std::size_t reply_limit) {
    // All the wordings below pass through this one redaction, including those that carry
    // failure.detail.
    const auto error = [&](std::string_view text) {
        return ProviderCallError{call.redact(text), call.provider_id, ErrorCategory::provider_error};
    };
    switch (failure.kind) {
        case HttpFailureKind::timeout:
            return error(fmt::format("{} — {}", translate("error.provider.timeout"),
                                     translate("error.provider.timeout_hint")));
        case HttpFailureKind::no_connection: return error(translate("error.provider.connection_error"));
        case HttpFailureKind::too_large:
            return error(
                translate("error.provider.response_too_large", {{"limit", limit_in_mebibytes(reply_limit)}}));
        case HttpFailureKind::invalid_request:
            return error(translate("error.provider.http_client_failed", {{"error", failure.detail}}));
        // These kinds have no wording of their own and share the general stream_error text below,
        // followed by the detail.
        case HttpFailureKind::aborted:
        case HttpFailureKind::redirect_refused:
        case HttpFailureKind::transport: break;
    }
    return error(fmt::format("{}: {}", translate("error.provider.stream_error"), failure.detail));
}

std::string api_error_text(const HttpResponse& response, const ServiceCall& call) {
    // Redact before cutting: half a key no longer looks like one.
    const std::string body = call.redact(to_valid_utf8(response.body));
    std::string detail(first_bytes(body, error_body_bytes));
    // The header may hold a date instead of seconds; only a number is kept. "120" adds "
    // (retry-after: 120)", a form that the pattern in classify_provider_error can read back.
    if (const auto retry_after = response.header("retry-after");
        retry_after && parse_number<unsigned>(*retry_after))
        detail += fmt::format(" (retry-after: {})", *retry_after);
    return translate(
        "error.provider.api_error",
        {{"provider", call.display_name}, {"status", std::to_string(response.status)}, {"detail", detail}});
}

// The service's documented error wins over the status, even for 401. Otherwise 401 becomes
// auth_missing and any other status a provider_error.
ProviderCallError status_error(const HttpResponse& response, const ServiceCall& call) {
    if (auto documented = documented_error(response, call)) return *std::move(documented);
    if (response.status == 401)
        return {fmt::format("{}: {}", translate("error.provider.auth_error"), api_error_text(response, call)),
                call.provider_id, ErrorCategory::auth_missing};
    return {api_error_text(response, call), call.provider_id, ErrorCategory::provider_error};
}

ProviderResult<HttpResponse> send_request(HttpClient& http, const HttpRequest& request,
                                          const ServiceCall& call, const FailureRules& rules) {
    // A line break in a value would start another header, so one bad value fails the call before
    // anything is sent.
    for (const auto& [name, value] : request.headers) TRY(check_header_value(call, value));
    auto response = http.send(request);
    if (!response) {
        log::warn("[provider] {} request failed: {}", call.provider_id, call.redact(response.error().detail));
        // An unset rule, or one that answers nothing, falls through to the shared error. The
        // status rule below works the same way.
        if (rules.transport)
            if (auto own = rules.transport(response.error())) return std::unexpected(*std::move(own));
        return std::unexpected(transport_error(response.error(), call, request.max_reply_bytes));
    }
    if (!response->ok()) {
        // Logs the status without the body, which may quote what was sent.
        log::warn("[provider] {} answered status {}", call.provider_id, response->status);
        if (rules.status)
            if (auto own = rules.status(*response)) return std::unexpected(*std::move(own));
        return std::unexpected(status_error(*response, call));
    }
    return *std::move(response);
}

std::unexpected<ProviderCallError> refused(const ServiceCall& call, std::string_view reason) {
    return call.shown_as_is(
        translate("error.provider.refused", {{"provider", call.display_name}, {"reason", reason}}));
}

std::unexpected<ProviderCallError> safety_blocked(const ServiceCall& call, std::string_view reason) {
    return call.shown_as_is(
        translate("error.provider.safety_blocked", {{"provider", call.display_name}, {"reason", reason}}));
}

// Returns the bare error, so callers wrap it in std::unexpected themselves.
ProviderCallError shape_error(const ServiceCall& call, std::string_view cause) {
    return {call.redact(fmt::format("{}: {}", translate("error.provider.stream_error"), cause)),
            call.provider_id, ErrorCategory::provider_error};
}

ProviderResult<nlohmann::ordered_json> reply_json(const HttpResponse& response, const ServiceCall& call) {
    auto json = parse_json(response.body);
    if (!json) return std::unexpected(shape_error(call, "the reply is not JSON"));
    return *std::move(json);
}

// Call this before the JSON body is serialized, and after a form has its first part: a body field
// is dropped when there is neither a JSON object nor a filled form.
void apply_custom_fields(HttpRequest& request, nlohmann::ordered_json* body,
                         const std::vector<ProviderField>& fields) {
    for (const auto& field : fields) {
        if (field.name.empty() || field.name == custom_api_config_field) continue;
        switch (field.transport) {
            case FieldTransport::header: {
                std::string value = field.value;
                // Removing line breaks lets a pasted value such as "abc\n" go out as "abc" instead
                // of failing check_header_value. A NUL stays in and is still refused there.
                std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
                request.headers.emplace_back(field.name, value);
                break;
            }
            case FieldTransport::query: request.url = with_query(request.url, field.name, field.value); break;
            case FieldTransport::body:
                if (body && body->is_object()) {
                    // The value is read as JSON first, so 5 becomes a number and true a boolean;
                    // text that does not parse is sent as a string. A member of the same name is
                    // overwritten.
                    auto value = parse_json(field.value);
                    (*body)[field.name] = value ? *std::move(value) : nlohmann::ordered_json(field.value);
                } else if (!request.form.empty()) {
                    request.form.push_back({field.name, field.value, std::nullopt, std::nullopt});
                }
                break;
        }
    }
}

std::vector<ProviderMessage> with_system_prompt(const std::vector<ProviderMessage>& messages,
                                                const ProviderConfig& config) {
    // A system message anywhere in the list counts, not just at the front, and keeps the
    // configured prompt out.
    const bool has_system =
        std::ranges::any_of(messages, [](const auto& message) { return message.role == "system"; });
    if (has_system || !config.system_prompt || config.system_prompt->empty()) return messages;
    std::vector<ProviderMessage> all{{.role = "system", .content = *config.system_prompt}};
    all.insert(all.end(), messages.begin(), messages.end());
    return all;
}

// "data:image/jpeg;base64,AAAA" gives "image/jpeg" and "AAAA": 5 skips "data:", and the type ends
// at the first semicolon. Without a comma both parts are empty. Anything not starting with "data:"
// is taken as Base64 PNG.
ImageData image_data(std::string_view image) {
    if (image.starts_with("data:")) {
        const auto comma = image.find(',');
        const auto header = image.substr(5, comma == std::string_view::npos ? 0 : comma - 5);
        const auto semicolon = header.find(';');
        return {std::string(header.substr(0, semicolon)),
                std::string(comma == std::string_view::npos ? "" : image.substr(comma + 1))};
    }
    return {"image/png", std::string(image)};
}

std::string ImageData::data_url() const {
    return fmt::format("data:{};base64,{}", media_type, base64);
}

// A missing or zero total is replaced by the sum: 120 and 30 give 150.
TokenUsage make_usage(std::uint32_t prompt, std::uint32_t completion, std::optional<std::uint32_t> total) {
    return {prompt, completion, total && *total != 0 ? *total : prompt + completion};
}

// Negative numbers, fractions and strings count as 0, like an absent member. Values above
// UINT32_MAX are capped instead of wrapping round.
std::uint32_t count_member(const nlohmann::ordered_json& object, std::string_view key) {
    if (!object.is_object()) return 0;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_unsigned()) return 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(found->get<std::uint64_t>(), UINT32_MAX));
}

// Rewords an error whose message mentions 429 as api_limit_error. An error already in that
// category returns unchanged, so passing one through twice does not wrap its text twice.
ProviderCallError classify_provider_error(ProviderCallError error) {
    if (error.category == ErrorCategory::api_limit_error) return error;
    const std::string lower = to_lower(error.message);
    if (lower.find("429") == std::string::npos) return error;
    // Matches lower-cased text and allows up to three non-digits before the number: "retry-after:
    // 120" yields "120".
    static const RE2 retry_after(R"(retry[-_ ]after\D{0,3}(\d+))");
    std::string seconds;
    std::string text;
    // Tested before the wait, so a message with both a quota word and a retry-after number gets
    // the quota text.
    if (lower.find("quota") != std::string::npos || lower.find("billing") != std::string::npos)
        text = translate("error.api_quota_exhausted", {{"error", error.message}});
    else if (RE2::PartialMatch(lower, retry_after, &seconds))
        text =
            translate("error.api_rate_limit_retry_after", {{"seconds", seconds}, {"error", error.message}});
    else
        text = translate("error.api_rate_limit", {{"error", error.message}});
    return {std::move(text), std::move(error.provider), ErrorCategory::api_limit_error};
}

}  // namespace bw
