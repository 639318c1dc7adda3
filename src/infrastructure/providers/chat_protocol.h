#pragma once

// The chat completions form, shared by the chat and Azure clients.

#include "infrastructure/providers/service_call.h"

namespace bw {

struct ChatBodyStyle {
    /// OpenAI and Azure name the limit `max_completion_tokens`.
    bool completion_tokens_name = false;
    /// Newer OpenAI models refuse a temperature.
    bool send_temperature = true;
};

nlohmann::ordered_json chat_completions_body(const std::vector<ProviderMessage>& messages,
                                             const ProviderConfig& config, ChatBodyStyle style);
ProviderResult<ChatResponse> read_chat_completion(const HttpResponse& response, const ServiceCall& call);

/// The multipart transcription request to `url`.
HttpRequest transcription_request(std::string url, const TranscriptionRequest& request,
                                  const ProviderConfig& config, bool language_auto);
ProviderResult<ChatResponse> read_transcription(const HttpResponse& response, const ServiceCall& call);

/// The call's identity and secrets.
ServiceCall service_call(const ProviderConfig& config, std::string_view display_name);

/// Fails before sending when a key is needed and there is none.
ProviderResult<> require_key(const ServiceCall& call, const ProviderConfig& config, bool requires_auth);

/// The endpoint's base address, once the key has passed `require_key`: what every request starts from.
ProviderResult<std::string> request_base(const ServiceCall& call, const ProviderConfig& config,
                                         bool requires_auth);

}  // namespace bw
