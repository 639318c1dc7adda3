#pragma once

#include "domain/action.h"
#include "platform/shell.h"

#include <optional>
#include <span>
#include <variant>

namespace bw {

/// A monitor in logical pixels: its physical rectangle divided by its scale. The whole monitor counts,
/// taskbar included.
struct MonitorArea {
    double scale = 1;
    double left = 0;
    double top = 0;
    double right = 1920;
    double bottom = 1080;
};

/// Physical pixels.
struct ScreenRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

/// The window's top-left corner at a physical point, pulled inside the monitor that holds the point.
struct PlaceAtPoint {
    double x = 0;
    double y = 0;
};

inline PlaceAtPoint place_at(Point point) {
    return {static_cast<double>(point.x), static_cast<double>(point.y)};
}

/// Beside the window the user works in, near the cursor, or in a corner of the cursor's monitor.
struct PlaceAnchored {
    std::optional<ScreenRect> source;
    double margin = 0;  ///< logical pixels
    OverlayPosition position = OverlayPosition::cursor;
};

using OverlayPlacement = std::variant<PlaceAtPoint, PlaceAnchored>;

struct LogicalPoint {
    double x = 0;
    double y = 0;
};

/// The first monitor that holds the physical point, else the primary one (listed first), else a
/// 1920 x 1080 screen at scale 1.
MonitorArea monitor_at_point(std::span<const Monitor> monitors, double x, double y);

/// Where a window of `width` x `height` logical pixels goes on `monitor`. `cursor` is physical.
LogicalPoint place_on(const OverlayPlacement& placement, const MonitorArea& monitor, LogicalPoint cursor,
                      double width, double height);

/// A logical point of a monitor with `scale` in physical pixels, truncated and kept in range.
Point physical_point(LogicalPoint point, double scale);

/// Saturating truncation toward zero; NaN gives 0.
std::int32_t to_pixel(double value);

}  // namespace bw
