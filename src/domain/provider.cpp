#include "domain/provider.h"

#include "base/json.h"
#include "locale/translate.h"

#include <nlohmann/json.hpp>

namespace bw {

KnownSecrets known_secrets(const ProviderConfig& config) {
    KnownSecrets secrets;
    secrets.add(config.api_key);
    if (auto credentials = parse_json(config.api_key); credentials && credentials->is_object())
        for (const auto& [key, value] : credentials->items())
            if (value.is_string()) secrets.add(value.get_ref<const std::string&>());
    for (const auto& field : config.custom_fields)
        if (field.name != custom_api_config_field &&
            (field.is_secret || (field.transport == FieldTransport::header && names_credential(field.name))))
            secrets.add(field.value);
    return secrets;
}

Fields<TokenUsage> json_fields(Tag<TokenUsage>) {
    return {"TokenUsage", field("prompt_tokens", &TokenUsage::prompt_tokens),
            field("completion_tokens", &TokenUsage::completion_tokens),
            field("total_tokens", &TokenUsage::total_tokens)};
}

ProviderResult<ChatResponse> AiProvider::chat(const std::vector<ProviderMessage>&, const ProviderConfig&) {
    return provider_failure(ErrorCategory::capability_mismatch, "Chat not supported by this provider");
}

ProviderResult<ChatResponse> AiProvider::transcribe(const TranscriptionRequest&, const ProviderConfig&) {
    return provider_failure(ErrorCategory::capability_mismatch,
                            "Transcription not supported by this provider");
}

ProviderResult<AudioGenResult> AiProvider::synthesize(const AudioGenRequest&, const ProviderConfig&) {
    return provider_failure(ErrorCategory::capability_mismatch, translate("error.audio_gen.not_supported"));
}

void AiProvider::on_connection_deleted(std::string_view, const std::optional<std::string>&) {}

}  // namespace bw
