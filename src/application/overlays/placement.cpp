/*
 * Works out where an overlay window goes, as a top-left corner in logical pixels, and turns that
 * corner back into physical pixels. A caller first picks the monitor with monitor_at_point, which
 * divides the physical rectangle by the scale, then passes that area to place_on, and finally
 * hands the corner with the same scale to physical_point. Physical points and source rectangles
 * are divided by the monitor's scale before they are compared with it. The functions keep no
 * state, so the result depends on the arguments alone.
 */
#include "application/overlays/placement.h"

#include <cmath>
#include <limits>

namespace bw {
namespace {

// A bound meeting NaN wins, so that a broken coordinate still lands on the monitor.
double at_least(double bound, double value) {
    return value > bound ? value : bound;
}

double at_most(double bound, double value) {
    return value < bound ? value : bound;
}

// The right and bottom edges are left out, so adjoining monitors do not both claim a point: with
// one spanning 0 to 1920 and the next starting there, x = 1920 belongs to the second.
bool contains(const Rect& area, double x, double y) {
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

LogicalPoint in_corner(OverlayPosition position, const MonitorArea& m, double w, double h, double margin) {
    const double left = m.left + margin;
    const double right = m.right - w - margin;
    const double top = m.top + margin;
    const double bottom = m.bottom - h - margin;
    switch (position) {
        case OverlayPosition::upper_left: return {left, top};
        case OverlayPosition::upper_right: return {right, top};
        case OverlayPosition::lower_left: return {left, bottom};
        case OverlayPosition::lower_right: return {right, bottom};
        case OverlayPosition::cursor: break;
    }
    // place_on handles the cursor position before it calls this function, so this return just
    // gives the switch a result for that case.
    return {left, top};
}

// Tries right, left, below, then above the source window, and gives nothing if no side has room
// for the overlay plus a margin on both sides. Example: monitor right edge 1920, source right edge
// 1400, w 400, margin 20: 520 is at least 440, so the overlay starts at x = 1420.
std::optional<LogicalPoint> beside(const ScreenRect& r, const MonitorArea& m, LogicalPoint cursor, double w,
                                   double h, double margin) {
    // A maximised window leaves no room beside it; the cursor decides instead.
    if (r.right - r.left >= 0.9 * (m.right - m.left) && r.bottom - r.top >= 0.9 * (m.bottom - m.top))
        return std::nullopt;
    const double row = at_most(m.bottom - h - margin, at_least(m.top + margin, cursor.y));
    if (m.right - r.right >= w + 2 * margin) return LogicalPoint{r.right + margin, row};
    if (r.left - m.left >= w + 2 * margin) return LogicalPoint{r.left - w - margin, row};
    const double column = at_most(m.right - w - margin, at_least(m.left + margin, cursor.x));
    if (m.bottom - r.bottom >= h + 2 * margin) return LogicalPoint{column, r.bottom + margin};
    if (r.top - m.top >= h + 2 * margin) return LogicalPoint{column, r.top - h - margin};
    return std::nullopt;
}

LogicalPoint near_cursor(const MonitorArea& m, LogicalPoint cursor, double w, double h, double margin) {
    const auto column_fits = [&](double x) { return x >= m.left + margin && x + w <= m.right - margin; };
    const auto row_fits = [&](double y) { return y >= m.top + margin && y + h <= m.bottom - margin; };
    // Example on a 1920 wide monitor with w 400, margin 20 and the cursor at x = 1800: right_of is
    // 1850 and would end at 2250, past 1900, so left_of = 1200 is taken.
    const double right_of = cursor.x + 50;
    const double left_of = cursor.x - 200 - w;
    const double below = cursor.y + 100;
    if (row_fits(below) && column_fits(right_of)) return {right_of, below};
    if (row_fits(below) && column_fits(left_of)) return {left_of, below};
    // The top bound is applied last, so a window taller than the monitor keeps its top edge
    // visible and runs off the bottom.
    const double bottom_edge = at_least(m.top + margin, m.bottom - h - margin);
    if (column_fits(right_of)) return {right_of, bottom_edge};
    if (column_fits(left_of)) return {left_of, bottom_edge};
    const double above = cursor.y - 100 - h;
    // Reached when neither side of the cursor is wide enough. The column is then pulled inside the
    // monitor, and the row goes above the cursor if it fits there.
    const double column = at_most(m.right - w - margin, at_least(m.left + margin, right_of));
    return {column, row_fits(above) ? above : bottom_edge};
}

}  // namespace

MonitorArea monitor_at_point(std::span<const Monitor> monitors, double x, double y) {
    if (monitors.empty()) return {};
    const Monitor* chosen = &monitors.front();
    for (const Monitor& monitor : monitors)
        if (contains(monitor.area, x, y)) {
            chosen = &monitor;
            break;
        }
    // A scale of zero, below zero or NaN becomes 1, which keeps the divisions below finite.
    const double s = chosen->scale > 0 ? chosen->scale : 1;
    const double left = chosen->area.x / s;
    const double top = chosen->area.y / s;
    return {.scale = s,
            .left = left,
            .top = top,
            .right = left + chosen->area.width / s,
            .bottom = top + chosen->area.height / s};
}

LogicalPoint place_on(const OverlayPlacement& placement, const MonitorArea& m, LogicalPoint cursor,
                      double width, double height) {
    if (const auto* point = std::get_if<PlaceAtPoint>(&placement))
        return {at_most(m.right - width, at_least(m.left, point->x / m.scale)),
                at_most(m.bottom - height, at_least(m.top, point->y / m.scale))};
    const auto& anchored = std::get<PlaceAnchored>(placement);
    if (anchored.position != OverlayPosition::cursor)
        return in_corner(anchored.position, m, width, height, anchored.margin);
    const LogicalPoint at{cursor.x / m.scale, cursor.y / m.scale};
    if (anchored.source) {
        const ScreenRect& r = *anchored.source;
        const ScreenRect logical{r.left / m.scale, r.top / m.scale, r.right / m.scale, r.bottom / m.scale};
        if (const auto spot = beside(logical, m, at, width, height, anchored.margin)) return *spot;
    }
    return near_cursor(m, at, width, height, anchored.margin);
}

// Converting an out-of-range double or NaN to an integer is undefined behaviour in C++, so those
// values are dealt with before the cast.
std::int32_t to_pixel(double value) {
    if (std::isnan(value)) return 0;
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    if (value <= low) return std::numeric_limits<std::int32_t>::min();
    if (value >= high) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

Point physical_point(LogicalPoint point, double scale) {
    return {to_pixel(point.x * scale), to_pixel(point.y * scale)};
}

}  // namespace bw
