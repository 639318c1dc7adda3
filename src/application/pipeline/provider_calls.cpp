/*
 * Puts the three kinds of provider call behind one gate. Each wrapper hands its request as a
 * lambda to a shared template, which counts the call against the daily limit, runs the lambda only
 * if that succeeded, and turns a raw failure into a classified one.
 */
#include "application/pipeline/provider_calls.h"

#include "base/log.h"
#include "infrastructure/history/usage_record.h"
#include "infrastructure/providers/classify.h"

#include <string_view>

namespace bw {
namespace {

/// Check and count, then call, then classify.
template <class Call>
auto counted_call(std::string_view kind, const ProviderConfig& config, CallAllowance allowance, Call call)
    -> decltype(call()) {
    // The count comes before the sending, so a call that then fails has still used up one of the
    // day's calls.
    if (auto counted = check_and_count_api_call(allowance.usage, allowance.daily_limit); !counted) {
        // The flag tells a reached limit from a failure of the counting itself. Both stop the
        // call, but only the first is reported as api_limit_error.
        auto [message, limit_reached] = std::move(counted).error();
        return provider_failure(
            limit_reached ? ErrorCategory::api_limit_error : ErrorCategory::provider_error,
            std::move(message), config.provider_id);
    }
    log::info("[http-safety] API call recorded ({})", kind);
    auto reply = call();
    if (reply) return reply;
    auto error = classify_provider_error(std::move(reply).error());
    log::warn("[provider_{}] error: category={}, message={}", kind, name_of(error.category), error.message);
    return std::unexpected(std::move(error));
}

}  // namespace

ProviderResult<ChatResponse> provider_chat(const std::vector<ProviderMessage>& messages, AiProvider& provider,
                                           const ProviderConfig& config, Guarded<UsageRecord>& usage,
                                           std::uint32_t daily_limit) {
    // Capturing by reference is enough, since the lambda runs before counted_call returns.
    return counted_call("chat", config, {usage, daily_limit},
                        [&] { return provider.chat(messages, config); });
}

ProviderResult<ChatResponse> provider_transcribe(const TranscriptionRequest& request, AiProvider& provider,
                                                 const ProviderConfig& config, CallAllowance allowance) {
    return counted_call("transcription", config, allowance,
                        [&] { return provider.transcribe(request, config); });
}

ProviderResult<AudioGenResult> provider_synthesize(const AudioGenRequest& request, AiProvider& provider,
                                                   const ProviderConfig& config, CallAllowance allowance) {
    return counted_call("audio", config, allowance, [&] { return provider.synthesize(request, config); });
}

}  // namespace bw
