/*
 * Replaces the overlay windows with one shared log, so a test can check the order of calls across
 * different overlays. Only the chat and the prompt library also keep a flag, which their show and
 * hide calls set and which chat_visible() and prompt_library_shown() answer from. The log is
 * guarded and the flags are atomic, because the callers and the test may be on different threads.
 */
#pragma once

#include "application/orchestration/run_overlays.h"
#include "application/overlays/overlays.h"
#include "base/guarded.h"

#include <atomic>
#include <string>
#include <vector>

namespace bw {

/// Writes down what each overlay was asked to do, as "processing: show" or "result: <text>".
class FakeRunOverlays final : public RunOverlays {
public:
    void show_processing() override { note("processing: show"); }
    void hide_processing() override { note("processing: hide"); }
    Result<> show_result(const ResultOverlayRequest& request) override {
        note("result: " + request.text);
        return {};
    }
    void hide_result() override { note("result: hide"); }
    Result<> show_paste_trigger(const std::string& message, std::uint32_t seconds) override {
        // Only the wording carries the time, as in "paste trigger: Ready (5s)"; no timer runs, so
        // nothing hides by itself.
        note(fmt::format("paste trigger: {} ({}s)", message, seconds));
        return {};
    }
    void hide_paste_trigger() override { note("paste trigger: hide"); }
    Result<> show_chat(const ChatOverlayRequest& request) override {
        // A request without a conversation id is logged as "chat: full".
        note(fmt::format("chat: {}", request.conversation_id.value_or("full")));
        chat_visible_ = true;
        return {};
    }
    void hide_chat() override {
        note("chat: hide");
        chat_visible_ = false;
    }
    [[nodiscard]] bool chat_visible() const override { return chat_visible_; }
    Result<> show_prompt_library(std::int32_t x, std::int32_t y) override {
        // Noted before the refusal check, so a refused attempt is in the log while `library_shown`
        // stays as it was.
        note(fmt::format("prompt library: show at {},{}", x, y));
        if (refuse_prompt_library) return fail("the prompt library window was refused");
        library_shown = true;
        return {};
    }
    void hide_prompt_library(bool restore_foreground) override {
        // `restore_foreground` changes only the word in the log; the library counts as hidden
        // either way.
        note(restore_foreground ? "prompt library: dismiss" : "prompt library: hide");
        library_shown = false;
    }
    [[nodiscard]] bool prompt_library_shown() const override { return library_shown; }
    void show_audio_preview(const AudioPreviewShow& show) override {
        note(fmt::format("audio preview: {} takes", show.takes.size()));
    }
    void hide_audio_preview() override { note("audio preview: hide"); }

    // Public, so a test can also change it without adding a line to the log.
    std::atomic<bool> library_shown = false;
    std::atomic<bool> refuse_prompt_library = false;

    std::vector<std::string> shown() { return log_.copy(); }

private:
    void note(std::string line) { log_.lock()->push_back(std::move(line)); }

    Guarded<std::vector<std::string>> log_{"Overlay log"};
    std::atomic<bool> chat_visible_ = false;
};

}  // namespace bw
