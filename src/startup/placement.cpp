#include "startup/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bw::placement {
namespace {

using Wide = std::int64_t;

std::int32_t narrow(Wide value) {
    return static_cast<std::int32_t>(std::clamp<Wide>(value, std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max()));
}

/// The distance kept from the far edge when a window is pulled back on screen.
constexpr Wide clamp_margin = 150;

/// One axis of `clamped`.
Wide clamp_axis(Wide start, Wide length, Wide low, Wide high) {
    Wide moved = start;
    if (start + length > high)
        moved = start < low ? start : high - length - clamp_margin;
    else if (start < low)
        moved = low + clamp_margin;
    // A window longer than the monitor would otherwise be pushed past its top or left edge.
    return std::max(moved, low);
}

}  // namespace

bool is_visible(std::span<const Monitor> monitors, Rect frame) {
    return std::ranges::any_of(monitors, [&](const Monitor& monitor) {
        const Rect& area = monitor.area;
        const Wide across = std::min<Wide>(Wide{area.x} + area.width, Wide{frame.x} + frame.width) -
                            std::max<Wide>(area.x, frame.x);
        const Wide down = std::min<Wide>(Wide{area.y} + area.height, Wide{frame.y} + frame.height) -
                          std::max<Wide>(area.y, frame.y);
        return across >= min_visible_overlap && down >= min_visible_overlap;
    });
}

Point centred(const Monitor& monitor, std::int32_t window_width) {
    constexpr Wide below_top = 100;
    return {narrow(Wide{monitor.area.x} + (Wide{monitor.area.width} - window_width) / 2),
            narrow(Wide{monitor.area.y} + below_top)};
}

std::int32_t to_physical(double logical, double scale) {
    const double physical = std::round(logical * scale);
    if (std::isnan(physical)) return 0;
    return static_cast<std::int32_t>(std::clamp<double>(physical, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
}

std::optional<Monitor> monitor_at(std::span<const Monitor> monitors, Point corner) {
    if (monitors.empty()) return std::nullopt;
    const auto holder = std::ranges::find_if(monitors, [&](const Monitor& monitor) {
        const Rect& area = monitor.area;
        return corner.x >= area.x && Wide{corner.x} < Wide{area.x} + area.width && corner.y >= area.y &&
               Wide{corner.y} < Wide{area.y} + area.height;
    });
    return holder == monitors.end() ? monitors.front() : *holder;
}

Point clamped(Point corner, std::int32_t width, std::int32_t height, Rect monitor) {
    return {narrow(clamp_axis(corner.x, width, monitor.x, Wide{monitor.x} + monitor.width)),
            narrow(clamp_axis(corner.y, height, monitor.y, Wide{monitor.y} + monitor.height))};
}

}  // namespace bw::placement
