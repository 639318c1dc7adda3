#pragma once

#include "base/enum_names.h"

/// The enumerations that actions, connections and settings share.
namespace bw {

/// What a connection can do: speech to text, a language model, image input, text to speech, speech to speech.
enum class Capability { stt, llm, vision, tts, sts };

constexpr auto enum_names(Tag<Capability>) {
    return std::array{"stt", "llm", "vision", "tts", "sts"};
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
