#pragma once

#include "base/record.h"
#include "base/redact.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What every AI service client offers, and the records that travel through it.
namespace bw {

struct TokenUsage {
    std::uint32_t prompt_tokens = 0;
    std::uint32_t completion_tokens = 0;
    std::uint32_t total_tokens = 0;
};

Fields<TokenUsage> json_fields(Tag<TokenUsage>);

enum class ErrorCategory {
    missing_config,
    empty_input,
    capability_mismatch,
    auth_missing,
    provider_error,
    api_limit_error,
    unknown,
};

constexpr auto enum_names(Tag<ErrorCategory>) {
    return std::array{"missing_config", "empty_input",    "capability_mismatch",
                      "auth_missing",   "provider_error", "api_limit_error",
                      "unknown"};
}

/// Why a call to a service failed. `message` is fit to show and holds no secret.
struct ProviderCallError {
    std::string message;
    std::optional<std::string> provider;
    ErrorCategory category = ErrorCategory::unknown;
    /// The message says all that the user needs, such as a refusal: callers show it without adding their
    /// own guess at the cause.
    bool shown_as_is = false;
};

template <class T = void>
using ProviderResult = Result<T, ProviderCallError>;

[[nodiscard]] inline std::unexpected<ProviderCallError> provider_failure(
    ErrorCategory category, std::string message, std::optional<std::string> provider = std::nullopt) {
    return std::unexpected(ProviderCallError{std::move(message), std::move(provider), category});
}

struct ProviderMessage {
    std::string role;  ///< "system", "user" or "assistant"
    std::string content;
    /// A PNG as plain Base64, or a data URL.
    std::optional<std::string> image;
    /// Base64.
    std::optional<std::string> audio;
    std::string audio_format = "wav";
};

enum class FieldTransport { header, query, body };

constexpr auto enum_names(Tag<FieldTransport>) {
    return std::array{"header", "query", "body"};
}

/// An extra request field of a connection, its secret value already filled in.
struct ProviderField {
    std::string name;
    std::string value;
    FieldTransport transport = FieldTransport::header;
    bool is_secret = false;
};

/// Marks the field that carries a custom API configuration; it is never sent.
inline constexpr std::string_view custom_api_config_field = "__custom_api_config__";

/// Everything one call needs to know of its connection.
struct ProviderConfig {
    std::string provider_id;
    std::string connection_id;
    std::optional<std::string> parent_id;
    std::string model;
    /// The key, or for OAuth2 the JSON object of the client credentials. May be empty.
    std::string api_key;
    /// The connection's, else the preset's.
    std::optional<std::string> endpoint_url;
    std::optional<std::string> system_prompt;
    double temperature = 0.7;
    std::uint32_t max_tokens = 8192;
    std::string auth_method = "api_key";  ///< "api_key", "oauth2" or "none"
    std::optional<std::string> token_url;
    std::optional<std::string> api_version;
    std::optional<std::string> api_format;
    std::optional<std::uint32_t> keep_alive_minutes;
    std::vector<ProviderField> custom_fields;
};

/// What a call with `config` sends that is secret: the key, each member of a credentials object, each secret
/// field, and each header field whose name speaks of a credential, wherever the field goes.
KnownSecrets known_secrets(const ProviderConfig& config);

struct ChatResponse {
    std::string text;
    std::optional<TokenUsage> usage;
    /// The service stopped at the token limit: the text is only the reply's beginning.
    bool cut_off = false;
};

struct TranscriptionRequest {
    std::string audio;   ///< the recording's bytes
    std::string format;  ///< its file extension, such as "wav"
    std::optional<std::string> language;
    std::optional<std::string> prompt;
};

enum class AudioGenType { text_to_speech, sound_effect, voice_changer, audio_isolation };

constexpr auto enum_names(Tag<AudioGenType>) {
    return std::array{"text_to_speech", "sound_effect", "voice_changer", "audio_isolation"};
}

struct AudioGenRequest {
    AudioGenType type = AudioGenType::text_to_speech;
    std::string text;
    std::string audio;
    std::string model;
    std::string voice_id;
    /// Compact JSON text of the voice settings object.
    std::optional<std::string> voice_settings;
    std::optional<std::string> language_code;
    std::optional<std::uint32_t> seed;
    std::string output_format;
    std::optional<double> sfx_duration_seconds;
    std::optional<double> sfx_prompt_influence;
    std::optional<bool> sfx_loop;
    std::optional<bool> vc_remove_background_noise;
};

struct AudioGenResult {
    std::string audio;
    /// For PCM output.
    std::optional<std::uint32_t> sample_rate;
};

/// One AI service. Each call blocks its thread until the reply, a failure or exit; call it from a task.
/// An operation that a service lacks answers capability_mismatch.
class AiProvider {
public:
    virtual ~AiProvider() = default;

    virtual ProviderResult<ChatResponse> chat(const std::vector<ProviderMessage>& messages,
                                              const ProviderConfig& config);
    virtual ProviderResult<ChatResponse> transcribe(const TranscriptionRequest& request,
                                                    const ProviderConfig& config);
    virtual ProviderResult<AudioGenResult> synthesize(const AudioGenRequest& request,
                                                      const ProviderConfig& config);
    /// Drops what the provider keeps for a deleted connection, such as cached tokens.
    virtual void on_connection_deleted(std::string_view connection_id,
                                       const std::optional<std::string>& token_url);
};

}  // namespace bw
