#include "startup/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bw {
namespace {

constexpr Rect full_hd{0, 0, 1920, 1080};
constexpr std::int32_t huge = std::numeric_limits<std::int32_t>::max();

TEST(Placement, SavedPositionNeedsFiftyPixelsOnSomeMonitor) {
    const std::vector<Monitor> monitors{{.area = full_hd}, {.area = {1920, 0, 1280, 1024}}};
    for (auto [frame, visible] : {std::pair{Rect{1870, 1030, 540, 200}, true},
                                  {Rect{1871, 1030, 540, 200}, false},
                                  {Rect{3150, 974, 540, 200}, true},
                                  {Rect{3151, 974, 540, 200}, false},
                                  {Rect{3150, 975, 540, 200}, false},
                                  {Rect{-4000, 200, 540, 200}, false},
                                  {Rect{huge, huge, huge, huge}, false}})
        EXPECT_EQ(placement::is_visible(monitors, frame), visible) << frame.x << "," << frame.y;
    EXPECT_FALSE(placement::is_visible({}, {0, 0, 540, 200}));
}

TEST(Placement, CentresAcrossAndJustBelowTheTop) {
    EXPECT_EQ(placement::centred({.area = {100, 50, 1920, 1080}}, 540), (Point{790, 150}));
    EXPECT_EQ(placement::centred({.area = full_hd}, 2921), (Point{-500, 100}));
}

TEST(Placement, ClampPullsAWindowBackFromTheFarEdges) {
    struct Case {
        Point corner;
        std::int32_t width, height;
        Point expected;
    };
    for (const auto& [corner, width, height, expected] : {
             Case{{1000, 500}, 1200, 700, {570, 230}},
             Case{{100, 100}, 540, 200, {100, 100}},  // inside: stays
             Case{{-50, -20}, 540, 200, {150, 150}},  // above and left: brought in by the margin
             Case{{300, -40}, 540, 2000, {300, 0}},   // taller than the monitor: never above its top
             Case{{1800, 900}, 5000, 5000, {0, 0}},   // larger both ways: its corner on the monitor's
             Case{{huge, huge}, huge, huge, {0, 0}},  // sums that overflow 32 bits
         })
        EXPECT_EQ(placement::clamped(corner, width, height, full_hd), expected)
            << corner.x << "," << corner.y;
}

TEST(Placement, PhysicalSizeRoundsHalfAwayFromZeroAndSaturates) {
    EXPECT_EQ(placement::to_physical(1200, 1), 1200);
    EXPECT_EQ(placement::to_physical(101, 1.25), 126);  // 126.25
    EXPECT_EQ(placement::to_physical(2.5, 1), 3);
    EXPECT_EQ(placement::to_physical(-2.5, 1), -3);
    EXPECT_EQ(placement::to_physical(std::nan(""), 1), 0);
    EXPECT_EQ(placement::to_physical(1e30, 2), huge);
}

TEST(Placement, MonitorOfACornerOrElseTheFirst) {
    const std::vector<Monitor> monitors{{.area = full_hd, .scale = 1},
                                        {.area = {1920, 0, 1280, 1024}, .scale = 2}};
    EXPECT_EQ(placement::monitor_at(monitors, {2000, 10})->scale, 2);
    EXPECT_EQ(placement::monitor_at(monitors, {1920, 1024})->scale, 1);  // outside both
    EXPECT_FALSE(placement::monitor_at({}, {0, 0}));
}

}  // namespace
}  // namespace bw
