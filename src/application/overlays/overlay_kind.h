#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bw {

/// The six overlay windows. The number indexes the per-overlay tables.
enum class OverlayKind : std::uint8_t {
    recording,
    result,
    chat,
    paste_trigger,
    prompt_library,
    audio_preview
};

inline constexpr std::size_t overlay_kind_count = 6;

/// How one overlay's window is made.
struct OverlayWindowRow {
    std::string_view label;
    std::string_view route;  ///< the page's address after "index.html#"
    std::int32_t width;      ///< logical pixels, before any zoom
    std::int32_t height;
    bool resizable;
    bool focusable;
    std::string_view name;  ///< in log lines
};

inline constexpr std::array<OverlayWindowRow, overlay_kind_count> overlay_windows{{
    {"recording-overlay", "recording-overlay", 200, 60, false, false, "recording"},
    {"result-overlay", "result-overlay", 200, 60, true, false, "result"},
    {"chat-overlay", "chat-overlay", 800, 600, true, true, "chat"},
    {"paste-trigger-overlay", "paste-trigger-overlay", 320, 60, false, false, "paste-trigger"},
    {"prompt-library-overlay", "prompt-overlay", 420, 520, false, false, "prompt library"},
    {"audio-preview", "audio-preview", 480, 304, true, true, "audio preview"},
}};

constexpr const OverlayWindowRow& overlay_window(OverlayKind kind) {
    return overlay_windows.at(static_cast<std::size_t>(kind));
}

}  // namespace bw
