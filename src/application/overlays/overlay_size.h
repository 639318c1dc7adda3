#pragma once

#include <string_view>

namespace bw {

struct OverlaySize {
    double width = 0;
    double height = 0;
};

/// Limits and metrics of the text box, in logical pixels.
struct TextBoxMetrics {
    double max_width;
    double max_height;
    double wrap_width;
    double char_width;
    double line_height;
    double padding;
};

/// The result pop-up's text box.
inline constexpr TextBoxMetrics result_text_box{500, 400, 446, 7.5, 20, 48};

/// A window size that fits `text`, counting bytes as characters: long lines wrap at the wrap width.
OverlaySize estimate_overlay_size(std::string_view text, const TextBoxMetrics& metrics);

}  // namespace bw
