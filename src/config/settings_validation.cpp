/*
 * Forces a settings record into its permitted ranges by editing it in place. Numbers go to the
 * nearest limit, unsupported sample rates are replaced or cleared, and hotkey and mouse trigger
 * texts are rewritten in normalized spelling. Nothing is reported back to the caller, so a check
 * that must refuse input, such as the hotkey check in apply_settings_patch, has to run before
 * validate_settings.
 */
#include "base/log.h"
#include "config/settings.h"
#include "domain/hotkey.h"

#include <algorithm>
#include <array>

namespace bw {
namespace {

// The order matters: limit_audio takes the first entry as the replacement for an unsupported main
// rate.
constexpr std::array<std::uint32_t, 4> supported_sample_rates{16000, 24000, 32000, 48000};
constexpr std::uint32_t most_stt_retries = 5;

bool is_supported_sample_rate(std::uint32_t rate) {
    return std::ranges::find(supported_sample_rates, rate) != supported_sample_rates.end();
}

void clamp_opacities(SettingsSchema& s) {
    // The list holds pointers, so the clamp writes into the settings themselves; 1.4 becomes 1.0
    // and -0.2 becomes 0.0.
    for (double* opacity :
         {&s.app.ui_opacity, &s.app.ui_opacity_full, &s.prompt_library_overlay_opacity,
          &s.prompt_library_overlay_opacity_full, &s.recording_overlay_opacity,
          &s.recording_overlay_opacity_full, &s.chat_overlay_opacity, &s.chat_overlay_opacity_full,
          &s.result_overlay_opacity, &s.result_overlay_opacity_full})
        *opacity = std::clamp(*opacity, 0.0, 1.0);
    // The lower bound is 1.0, so a scale can enlarge but never shrink: 0.8 becomes 1.0 and 4.0
    // becomes 3.0.
    for (double* scale : {&s.app.ui_scale, &s.prompt_library_overlay_scale, &s.result_overlay_scale,
                          &s.recording_overlay_scale, &s.chat_overlay_scale})
        *scale = std::clamp(*scale, 1.0, 3.0);
}

void clamp_counts(SettingsSchema& s) {
    // Only the upper end is limited, so 0 passes through unchanged, unlike the three counts below,
    // which have a lower bound too.
    s.promptbar_overlay_duration_secs = std::min(s.promptbar_overlay_duration_secs, 999U);
    s.safety.daily_api_call_limit = std::clamp(s.safety.daily_api_call_limit, 10U, 100'000U);
    s.history.max_entries = std::clamp(s.history.max_entries, 1U, 999U);
    s.logging.max_lines = std::clamp(s.logging.max_lines, 100U, 99'999U);
}

void limit_audio(SettingsSchema& s) {
    // The main rate is not optional and must hold a usable value: 44100 is not in the list and
    // becomes 16000.
    if (!is_supported_sample_rate(s.audio.sample_rate)) s.audio.sample_rate = supported_sample_rates.front();
    // These rates are optional, so an unsupported one is cleared instead of being replaced with a
    // number. An unset one is skipped before it is dereferenced.
    for (auto* rate : {&s.promptbar_sample_rate, &s.chat_sample_rate})
        if (*rate && !is_supported_sample_rate(**rate)) rate->reset();
    for (auto* retries : {&s.audio.stt_retry_count, &s.audio.stt_fallback_retry_count})
        *retries = std::min(*retries, most_stt_retries);
    // An unset count stays unset; a set one is capped as above, so 9 becomes 5.
    for (auto* retries : {&s.promptbar_stt_retry_count, &s.chat_stt_retry_count,
                          &s.promptbar_stt_fallback_retry_count, &s.chat_stt_fallback_retry_count})
        if (*retries) **retries = std::min(**retries, most_stt_retries);
}

void normalize_trigger(std::string_view name, std::string& text, std::string (*normalize)(std::string_view)) {
    // The name serves only the log line. Text that is already canonical returns early, which keeps
    // repeated validation from logging. The log call must precede the move, which gives up the
    // canonical text.
    auto canonical = normalize(text);
    if (canonical == text) return;
    log::info("[settings] Normalized {}: '{}' -> '{}'", name, text, canonical);
    text = std::move(canonical);
}

void normalize_trigger(std::string_view name, std::optional<std::string>& text,
                       std::string (*normalize)(std::string_view)) {
    // An unset trigger stays unset; a set one goes to the overload above and is changed inside the
    // optional.
    if (text) normalize_trigger(name, *text, normalize);
}

}  // namespace

void validate_settings(SettingsSchema& s) {
    clamp_opacities(s);
    clamp_counts(s);
    limit_audio(s);
    normalize_trigger("prompt_library_mouse_trigger", s.prompt_library_mouse_trigger,
                      normalize_mouse_trigger);
    normalize_trigger("chat_mouse_trigger", s.chat_mouse_trigger, normalize_mouse_trigger);
    normalize_trigger("repaste_mouse_trigger", s.repaste_mouse_trigger, normalize_mouse_trigger);
    normalize_trigger("main_trigger.mouse_trigger", s.actions.main_trigger.mouse_trigger,
                      normalize_mouse_trigger);
    normalize_trigger("main_trigger.hotkey", s.actions.main_trigger.hotkey, normalize_hotkey);
    normalize_trigger("prompt_library_hotkey", s.prompt_library_hotkey, normalize_hotkey);
    normalize_trigger("chat_hotkey", s.chat_hotkey, normalize_hotkey);
    normalize_trigger("repaste_hotkey", s.repaste_hotkey, normalize_hotkey);
}

}  // namespace bw
