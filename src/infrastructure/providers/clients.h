#pragma once

#include "domain/provider.h"

#include <memory>
#include <string>

/// One client for each wire protocol. The registry builds them with the identity of a preset.
namespace bw {

class HttpClient;
class OAuth2Tokens;
class WebSocket;

struct ProviderIdentity {
    std::string provider_id;
    std::string display_name;
    /// A call without a key fails before anything is sent.
    bool requires_auth = true;
};

/// OpenAI's chat completions and transcriptions, which most services and local runners also speak.
std::unique_ptr<AiProvider> make_chat_client(ProviderIdentity identity, std::shared_ptr<HttpClient> http);
std::unique_ptr<AiProvider> make_azure_client(ProviderIdentity identity, std::shared_ptr<HttpClient> http,
                                              std::shared_ptr<OAuth2Tokens> tokens);
/// Anthropic's messages.
std::unique_ptr<AiProvider> make_messages_client(ProviderIdentity identity, std::shared_ptr<HttpClient> http);
std::unique_ptr<AiProvider> make_gemini_client(ProviderIdentity identity, std::shared_ptr<HttpClient> http);
/// ElevenLabs: speech, sound effects, voice changer, isolation and transcription.
std::unique_ptr<AiProvider> make_voice_client(ProviderIdentity identity, std::shared_ptr<HttpClient> http);
/// iFlytek's dictation over a WebSocket.
std::unique_ptr<AiProvider> make_dictation_client(ProviderIdentity identity,
                                                  std::shared_ptr<WebSocket> web_socket);

}  // namespace bw

namespace bw {

struct Voice {
    std::string voice_id;
    std::string name;
    std::optional<std::string> category;  ///< "premade" marks the service's stock voices
};

Fields<Voice> json_fields(Tag<Voice>);

/// The voices of an ElevenLabs account, in the service's order. Uses only the configuration's endpoint.
Result<std::vector<Voice>> fetch_elevenlabs_voices(HttpClient& http, const ProviderConfig& config);

}  // namespace bw
