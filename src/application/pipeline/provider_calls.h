#pragma once

#include "base/guarded.h"
#include "domain/provider.h"

#include <cstdint>
#include <vector>

/// Every call to an AI service goes through one of these: each passes and counts against the daily limit
/// before anything is sent, and its failure is classified the same way, whatever kind of call it is.
namespace bw {

class UsageRecord;

/// The daily limit that a call passes: today's count, and the limit in force.
struct CallAllowance {
    Guarded<UsageRecord>& usage;
    std::uint32_t daily_limit;
};

/// A refused call is api_limit_error.
ProviderResult<ChatResponse> provider_chat(const std::vector<ProviderMessage>& messages, AiProvider& provider,
                                           const ProviderConfig& config, Guarded<UsageRecord>& usage,
                                           std::uint32_t daily_limit);
ProviderResult<ChatResponse> provider_transcribe(const TranscriptionRequest& request, AiProvider& provider,
                                                 const ProviderConfig& config, CallAllowance allowance);
ProviderResult<AudioGenResult> provider_synthesize(const AudioGenRequest& request, AiProvider& provider,
                                                   const ProviderConfig& config, CallAllowance allowance);

}  // namespace bw
