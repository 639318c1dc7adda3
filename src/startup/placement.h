#pragma once

#include "platform/shell.h"

#include <optional>
#include <span>

/// Where the main window may stand. Physical pixels throughout.
namespace bw::placement {

/// The smallest overlap with a monitor, both ways, for a saved position to count as visible.
inline constexpr std::int64_t min_visible_overlap = 50;

/// Whether a window at `frame` overlaps some monitor by `min_visible_overlap` both ways.
bool is_visible(std::span<const Monitor> monitors, Rect frame);

/// Centred across the monitor, a little below its top.
Point centred(const Monitor& monitor, std::int32_t window_width);

/// A logical length in physical pixels, rounded half away from zero. Not a number gives 0.
std::int32_t to_physical(double logical, double scale);

/// The monitor that holds `corner`, or else the first one. Nothing when there are none.
std::optional<Monitor> monitor_at(std::span<const Monitor> monitors, Point corner);

/// Brings a window that runs past the monitor's right or bottom edge back inside, with a margin.
/// Never above the monitor's top nor left of its left edge.
Point clamped(Point corner, std::int32_t width, std::int32_t height, Rect monitor);

}  // namespace bw::placement
