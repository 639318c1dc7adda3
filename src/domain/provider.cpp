#include "domain/provider.h"

#include "locale/translate.h"

namespace bw {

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
