#include "application/overlays/overlay_size.h"

#include <algorithm>
#include <cstddef>

namespace bw {

OverlaySize estimate_overlay_size(std::string_view text, const TextBoxMetrics& m) {
    const auto per_line = static_cast<std::size_t>(std::max(1.0, m.wrap_width / m.char_width));
    std::size_t longest = 0;
    std::size_t lines = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::size_t length = std::max<std::size_t>(line.size(), 1);
        longest = std::max(longest, length);
        lines += (length + per_line - 1) / per_line;
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    lines = std::max<std::size_t>(lines, 1);
    const double width = m.char_width * static_cast<double>(longest) + 54;
    const double height = m.line_height * static_cast<double>(lines) + m.padding;
    return {std::min(std::max(width, 200.0), m.max_width), std::min(std::max(height, 60.0), m.max_height)};
}

}  // namespace bw
