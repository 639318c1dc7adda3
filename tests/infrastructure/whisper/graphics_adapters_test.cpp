#include "infrastructure/whisper/graphics_adapters.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(GraphicsAdapters, NvidiaAsksForCudaAndAnythingElseForOpenBlas) {
    struct Case {
        std::vector<std::string> names;
        std::optional<std::string> gpu;
        WhisperServerVariant variant;
    };
    const std::vector<Case> cases{
        {{"Intel(R) UHD Graphics 630", "NVIDIA GeForce RTX 3060"},
         "NVIDIA GeForce RTX 3060",
         WhisperServerVariant::cuda},
        {{"AMD Radeon RX 6800"}, "AMD Radeon RX 6800", WhisperServerVariant::open_blas},
        {{"Intel(R) Iris Xe"}, std::nullopt, WhisperServerVariant::open_blas},
        {{}, std::nullopt, WhisperServerVariant::open_blas},
    };
    for (const auto& c : cases) {
        const auto recommendation = recommend_server_variant(c.names);
        EXPECT_EQ(recommendation.gpu_name, c.gpu);
        EXPECT_EQ(recommendation.recommended_variant, c.variant);
    }
}

TEST(GraphicsAdapters, AreReadFromTheCardsThatTheKernelLists) {
    TempDir drm;
    drm.write("card1/device/vendor", "0x10de\n");
    drm.write("card1/device/device", "0x2504\n");
    drm.write("card0/device/vendor", "0x8086\n");
    drm.write("card0-HDMI-A-1/status", "connected\n");
    EXPECT_EQ(list_graphics_adapters(drm.path()), (std::vector<std::string>{"Intel", "NVIDIA (0x2504)"}));
    EXPECT_EQ(recommend_server_variant(list_graphics_adapters(drm.path())).recommended_variant,
              WhisperServerVariant::cuda);
    EXPECT_TRUE(list_graphics_adapters(drm / "missing").empty());
}

}  // namespace
}  // namespace bw
