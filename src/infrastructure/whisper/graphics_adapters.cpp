/*
 * Picks a speech server build from the names of the graphics adapters, by a search that ignores
 * ASCII case.
 */
#include "infrastructure/whisper/graphics_adapters.h"

#include "base/text.h"

#include <algorithm>

namespace bw {
namespace {

bool names_any(const std::string& name, std::initializer_list<std::string_view> words) {
    const std::string lower = to_ascii_lower(name);
    return std::ranges::any_of(
        words, [&](std::string_view word) { return lower.find(to_ascii_lower(word)) != std::string::npos; });
}

}  // namespace

ServerRecommendation recommend_server_variant(const std::vector<std::string>& adapter_names) {
    ServerRecommendation recommendation;
    for (const auto& name : adapter_names)
        if (names_any(name, {"NVIDIA"})) {
            recommendation.gpu_name = name;
            recommendation.recommended_variant = WhisperServerVariant::cuda;
            return recommendation;
        }
    // Reached only when no name holds "NVIDIA", wherever it stood in the list. An AMD adapter is
    // reported by name, but the variant stays at its default, open_blas.
    for (const auto& name : adapter_names)
        if (names_any(name, {"AMD", "RADEON"})) {
            recommendation.gpu_name = name;
            break;
        }
    return recommendation;
}

}  // namespace bw
