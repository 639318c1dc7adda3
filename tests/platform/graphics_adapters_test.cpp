/*
 * Reads adapter names from a temporary folder laid out like the kernel's list of cards.
 */
#include "platform/linux/graphics_adapters.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(LinuxGraphicsAdapters, AreReadFromTheCardsThatTheKernelLists) {
    TempDir drm;
    drm.write("card1/device/vendor", "0x10de\n");
    drm.write("card1/device/device", "0x2504\n");
    // Without a device file the name carries no number.
    drm.write("card0/device/vendor", "0x8086\n");
    // A connector has no vendor file and must not appear as an adapter.
    drm.write("card0-HDMI-A-1/status", "connected\n");
    EXPECT_EQ(native::adapters_below(drm.path()), (std::vector<std::string>{"Intel", "NVIDIA (0x2504)"}));
    EXPECT_TRUE(native::adapters_below(drm / "missing").empty());
}

}  // namespace
}  // namespace bw
