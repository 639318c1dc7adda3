#pragma once

#include "base/result.h"
#include "domain/action.h"
#include "domain/provider.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bw {

struct ChatOverlayRequest;

/// What the result pop-up shows and how long it stays.
struct ResultOverlayRequest {
    std::string text;
    OverlayPosition position = OverlayPosition::cursor;
    std::uint32_t duration_secs = 5;
    OverlayTimerStyle timer_style = OverlayTimerStyle::countdown;
    std::optional<TokenUsage> usage;
    std::optional<double> response_seconds;
    std::optional<std::string> input_text;
    std::optional<std::string> connection_id;
};

/// What the audio preview window lists: the takes of one generation, by number and file name.
struct AudioPreviewShow {
    std::vector<std::pair<std::uint32_t, std::string>> takes;
    std::string session_id;
    std::string output_format;
    std::string action_name;
    std::string generation_type;
};

/// The overlays that an action run shows. Each shows without taking the keyboard from the program in
/// front, and each hide gives that program its foreground back. Callable from any thread; none waits for
/// the user.
class RunOverlays {
public:
    virtual ~RunOverlays() = default;

    /// The small "working" overlay at the cursor while an AI service answers.
    virtual void show_processing() = 0;
    virtual void hide_processing() = 0;

    virtual Result<> show_result(const ResultOverlayRequest& request) = 0;
    virtual void hide_result() = 0;

    /// Tells the user how to paste the waiting result, and counts `seconds` down to 0, when the wait ends
    /// and the overlay drops the waiting result. An error where there is no overlay to count.
    virtual Result<> show_paste_trigger(const std::string& message, std::uint32_t seconds) = 0;
    virtual void hide_paste_trigger() = 0;

    /// The chat overlay, full or as a result chat.
    virtual Result<> show_chat(const ChatOverlayRequest& request) = 0;
    /// Hides it and gives the program in front its foreground back.
    virtual void hide_chat() = 0;
    [[nodiscard]] virtual bool chat_visible() const = 0;
    /// The prompt library at a point of the screen (physical pixels). It shows without taking the keyboard;
    /// the Escape key that dismisses it is the caller's to arm.
    virtual Result<> show_prompt_library(std::int32_t x, std::int32_t y) = 0;
    /// Hides it and disarms its Escape key. With `restore_foreground`, the program that was in front when it
    /// showed gets the keyboard back.
    virtual void hide_prompt_library(bool restore_foreground) = 0;
    [[nodiscard]] virtual bool prompt_library_shown() const = 0;
    /// The generated takes at the cursor, for the user to listen to and keep or discard.
    virtual void show_audio_preview(const AudioPreviewShow& show) = 0;
    virtual void hide_audio_preview() = 0;
};

}  // namespace bw
