/*
 * Feeds lists of graphics adapter names to `recommend_server_variant` and checks both the adapter
 * it names and the server variant it recommends.
 */
#include "infrastructure/whisper/graphics_adapters.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(GraphicsAdapters, NvidiaAsksForCudaAndAnythingElseForOpenBlas) {
    struct Case {
        std::vector<std::string> names;
        // Empty when no adapter is worth naming, as with an empty list or Intel graphics alone.
        std::optional<std::string> gpu;
        WhisperServerVariant variant;
    };
    // In the first and fourth cases the NVIDIA adapter comes second, so looking only at the first
    // name would fail.
    const std::vector<Case> cases{
        {{"Intel(R) UHD Graphics 630", "NVIDIA GeForce RTX 3060"},
         "NVIDIA GeForce RTX 3060",
         WhisperServerVariant::cuda},
        {{"AMD Radeon RX 6800"}, "AMD Radeon RX 6800", WhisperServerVariant::open_blas},
        {{"Intel(R) Iris Xe"}, std::nullopt, WhisperServerVariant::open_blas},
        {{"Intel", "NVIDIA (0x2504)"}, "NVIDIA (0x2504)", WhisperServerVariant::cuda},
        {{}, std::nullopt, WhisperServerVariant::open_blas},
    };
    for (const auto& c : cases) {
        const auto recommendation = recommend_server_variant(c.names);
        EXPECT_EQ(recommendation.gpu_name, c.gpu);
        EXPECT_EQ(recommendation.recommended_variant, c.variant);
    }
}

}  // namespace
}  // namespace bw
