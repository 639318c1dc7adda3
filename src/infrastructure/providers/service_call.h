#pragma once

// For the clients' own files only: it brings in the JSON library.

#include "base/redact.h"
#include "domain/provider.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/providers/classify.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

/// Who is being called, and which secrets must never appear in what the call reports.
struct ServiceCall {
    std::string provider_id;
    std::string display_name;
    KnownSecrets secrets;

    [[nodiscard]] std::unexpected<ProviderCallError> failure(ErrorCategory category,
                                                             std::string_view message) const;
    /// A provider_error whose text callers show as it stands.
    [[nodiscard]] std::unexpected<ProviderCallError> shown_as_is(std::string_view message) const;
    /// `text` without the call's secrets or anything shaped like a key.
    [[nodiscard]] std::string redact(std::string_view text) const;
};

/// Fails a value that could add a request header of its own.
ProviderResult<> check_header_value(const ServiceCall& call, std::string_view value);

/// What one service adds to the shared reading of a failed call. Each answers its own error, or nothing
/// for the shared one.
struct FailureRules {
    std::function<std::optional<ProviderCallError>(const HttpFailure&)> transport;
    std::function<std::optional<ProviderCallError>(const HttpResponse&)> status;
};

/// Sends `request` and turns a transport failure or a status outside 200 to 299 into its error. This is the
/// only place where the clients read failures.
ProviderResult<HttpResponse> send_request(HttpClient& http, const HttpRequest& request,
                                          const ServiceCall& call, const FailureRules& rules = {});

/// The error of a transport failure, as the shared failure table gives it. `reply_limit` is the request's.
ProviderCallError transport_error(const HttpFailure& failure, const ServiceCall& call,
                                  std::size_t reply_limit = 10 * mebibyte);
/// The error of a reply status outside 200 to 299, read from the service's documented error body where
/// it has one: a spent balance, a rate limit with its wait, a content filter.
ProviderCallError status_error(const HttpResponse& response, const ServiceCall& call);
std::optional<ProviderCallError> documented_error(const HttpResponse& response, const ServiceCall& call);
/// "{provider} API Error ({status}): {detail}" with the body redacted, cut and the retry-after hint.
std::string api_error_text(const HttpResponse& response, const ServiceCall& call);

/// A reply that the service would not give. `reason` is the service's own word or explanation.
std::unexpected<ProviderCallError> refused(const ServiceCall& call, std::string_view reason);
std::unexpected<ProviderCallError> safety_blocked(const ServiceCall& call, std::string_view reason);
/// Azure's filter, with the categories that `result` (its content_filter_result) marks as filtered.
std::unexpected<ProviderCallError> content_filtered(const ServiceCall& call,
                                                    const nlohmann::ordered_json* result);

/// The reply as JSON, or a stream_error.
ProviderResult<nlohmann::ordered_json> reply_json(const HttpResponse& response, const ServiceCall& call);
ProviderCallError shape_error(const ServiceCall& call, std::string_view cause);

/// Adds the connection's extra fields: headers, query parameters, and members of a JSON body (`body`, when
/// it is one) or text parts of a form.
void apply_custom_fields(HttpRequest& request, nlohmann::ordered_json* body,
                         const std::vector<ProviderField>& fields);

/// The system prompt first, when the configuration has one and the messages none.
std::vector<ProviderMessage> with_system_prompt(const std::vector<ProviderMessage>& messages,
                                                const ProviderConfig& config);

/// A data URL of an image given as one or as plain Base64 PNG; its media type and Base64 apart.
struct ImageData {
    std::string media_type;
    std::string base64;
    [[nodiscard]] std::string data_url() const;
};
ImageData image_data(std::string_view image);

TokenUsage make_usage(std::uint32_t prompt, std::uint32_t completion, std::optional<std::uint32_t> total);
/// Reads a count member that may be absent.
std::uint32_t count_member(const nlohmann::ordered_json& object, std::string_view key);

}  // namespace bw
