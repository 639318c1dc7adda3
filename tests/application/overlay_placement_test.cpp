/*
 * Checks, with plain numbers and no window, where an overlay is put and how large it becomes for
 * its text. Placement works in logical units: a monitor's physical area is first divided by its
 * scale, a spot is chosen on it, and the result is turned back into whole pixels. The size
 * estimate stands apart and needs the text and its bounds.
 */
#include "application/overlays/overlay_size.h"
#include "application/overlays/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace bw {
namespace {

const MonitorArea screen{.scale = 1, .left = 0, .top = 0, .right = 1920, .bottom = 1080};

// The overlay is 200 by 60, so its corner may reach 1920 - 200 = 1720 across and 1080 - 60 = 1020
// down. A coordinate that is not a number becomes the monitor's near edge.
TEST(OverlayPlacement, APointIsPulledInsideItsMonitor) {
    for (auto [x, y, want_x, want_y] : {std::tuple{100.0, 100.0, 100.0, 100.0},
                                        {1900.0, 1070.0, 1720.0, 1020.0},
                                        {-50.0, -50.0, 0.0, 0.0},
                                        {std::nan(""), 500.0, 0.0, 500.0}}) {
        const auto at = place_on(PlaceAtPoint{x, y}, screen, {}, 200, 60);
        EXPECT_EQ(at.x, want_x) << x;
        EXPECT_EQ(at.y, want_y) << y;
    }
}

TEST(OverlayPlacement, AnchoredGoesToACornerOrBesideTheWorkWindow) {
    const LogicalPoint cursor{800, 400};
    const auto beside = [&](std::optional<ScreenRect> source) {
        return place_on(PlaceAnchored{source, 20, OverlayPosition::cursor}, screen, cursor, 300, 200);
    };
    struct Case {
        const char* name;
        LogicalPoint got;
        LogicalPoint want;
    };
    // The overlay is 300 by 200 with a gap of 20. Right of the window gives 900 + 20 = 920, left
    // of it 1000 - 20 - 300 = 680, above it 400 - 20 - 200 = 180; the other coordinate stays the
    // cursor's. With no room the spot is 50 right of the cursor and 100 below it. A top of 230
    // would leave the overlay at 10, inside the gap kept to the screen's edge, so that counts as
    // no room.
    for (const auto& [name, got, want] : {
             Case{"upper right",
                  place_on(PlaceAnchored{std::nullopt, 20, OverlayPosition::upper_right}, screen, cursor, 300,
                           200),
                  {1600, 20}},
             Case{"lower left",
                  place_on(PlaceAnchored{std::nullopt, 20, OverlayPosition::lower_left}, screen, cursor, 300,
                           200),
                  {20, 860}},
             Case{"maximised window ignored", beside(ScreenRect{0, 0, 1920, 1040}), {850, 500}},
             Case{"room on the right", beside(ScreenRect{100, 100, 900, 700}), {920, 400}},
             Case{"room on the left only", beside(ScreenRect{1000, 100, 1900, 700}), {680, 400}},
             Case{"room below only", beside(ScreenRect{300, 100, 1700, 700}), {800, 720}},
             Case{"room above only", beside(ScreenRect{300, 400, 1700, 1000}), {800, 180}},
             Case{"no room anywhere", beside(ScreenRect{300, 230, 1700, 900}), {850, 500}},
             Case{"no window, near the bottom right",
                  place_on(PlaceAnchored{std::nullopt, 20, OverlayPosition::cursor}, screen, {1800, 1000},
                           300, 200),
                  {1300, 860}},
         }) {
        EXPECT_EQ(got.x, want.x) << name;
        EXPECT_EQ(got.y, want.y) << name;
    }
}

TEST(OverlayPlacement, TheMonitorUnderThePointElseThePrimaryOne) {
    // A monitor's area is position and size, unlike the edges of a MonitorArea: the second one
    // ends at (1920 + 3840) / 2 = 2880 logical units. The point asked for is in physical pixels,
    // so 2000 lies on it.
    const std::vector<Monitor> monitors{{.area = {0, 0, 1920, 1080}, .scale = 1},
                                        {.area = {1920, 0, 3840, 2160}, .scale = 2}};
    EXPECT_EQ(monitor_at_point(monitors, 2000, 10).scale, 2);
    EXPECT_EQ(monitor_at_point(monitors, 2000, 10).left, 960);
    EXPECT_EQ(monitor_at_point(monitors, 2000, 10).right, 2880);
    EXPECT_EQ(monitor_at_point(monitors, -5000, -5000).right, 1920);
    EXPECT_EQ(monitor_at_point({}, 10, 10).bottom, 1080);
}

TEST(OverlayPlacement, PixelsAreTruncatedAndKeptInRange) {
    // 100.7 x 1.5 is 151.05, and the fraction is cut towards zero on both sides; rounding down
    // would give -152.
    EXPECT_EQ(physical_point({100.7, -100.7}, 1.5), (Point{151, -151}));
    EXPECT_EQ(to_pixel(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(to_pixel(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(to_pixel(std::nan("")), 0);
}

TEST(OverlaySize, FitsTheTextWithinTheBounds) {
    const std::string thirty_wide(90, 'x');  // 30 characters of three bytes count as 90
    std::string tall;
    for (int line = 0; line < 25; ++line) tall += "0123456789\n";
    // One line is 68 high and each further one adds 20, up to 400. At 60 characters the width
    // reaches its cap of 500 and the text wraps to a second line. A CRLF pair ends one line, not
    // two, and empty text still gets the smallest box.
    for (const auto& [text, width, height] : {std::tuple{std::string(), 200.0, 68.0},
                                              {std::string(59, 'a'), 496.5, 68.0},
                                              {std::string(60, 'a'), 500.0, 88.0},
                                              {std::string(100, 'a'), 500.0, 88.0},
                                              {thirty_wide, 500.0, 88.0},
                                              {tall, 200.0, 400.0},
                                              {std::string("ab\r\ncd"), 200.0, 88.0}}) {
        const OverlaySize size = estimate_overlay_size(text, result_text_box);
        EXPECT_EQ(size.width, width) << text.size();
        EXPECT_EQ(size.height, height) << text.size();
    }
}

}  // namespace
}  // namespace bw
