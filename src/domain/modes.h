#pragma once

#include "base/enum_names.h"

/// The enumerations that actions, connections and settings share.
namespace bw {

enum class Capability { llm, stt, tts, sts, vision };

constexpr auto enum_names(Tag<Capability>) {
    return std::array{"llm", "stt", "tts", "sts", "vision"};
}

/// Where a result goes.
enum class ExecutionMode { paste, paste_clipboard, clipboard, overlay };

constexpr auto enum_names(Tag<ExecutionMode>) {
    return std::array{"paste", "paste_clipboard", "clipboard", "overlay"};
}

/// How the clipboard's content joins a prompt.
enum class ClipboardMode { include, include_swapped, merge, merge_swapped, exclude, forward };

constexpr auto enum_names(Tag<ClipboardMode>) {
    return std::array{"include", "include_swapped", "merge", "merge_swapped", "exclude", "forward"};
}

}  // namespace bw
