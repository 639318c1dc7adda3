/*
 * Settles the options for a transcription and carries it out, turning the pipeline's outcome into
 * a result or a failure that callers can show. The options are the mode's own values laid over the
 * general audio settings. A run checks the size, times the blocking pipeline call, then looks at
 * the shared cancel flag before it looks at the outcome. The flag is read here but not changed, so
 * a caller must lower it before starting.
 */
#include "application/speech/audio_run.h"

#include "application/events.h"
#include "application/orchestration/action_run.h"
#include "application/pipeline/audio_pipeline.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/text.h"
#include "config/settings.h"
#include "locale/translate.h"
#include "state/app_state.h"

namespace bw {
namespace {

// An absent field means that the mode sets nothing there and the general value holds.
struct Overrides {
    std::optional<std::uint32_t> retry_count;
    std::optional<bool> unwrap_json;
    std::optional<std::string> fallback_model;
    std::optional<std::uint32_t> fallback_retry_count;
};

// The action mode yields nothing when the action is null or has no speech configuration, and the
// general mode yields nothing by design. Both end at the empty set below, so the general settings
// apply whole.
Overrides overrides_of(const SettingsSchema& settings, SttOptionsMode mode, const ActionDefinition* action) {
    switch (mode) {
        case SttOptionsMode::chat:
            return {settings.chat_stt_retry_count, settings.chat_stt_unwrap_json,
                    settings.chat_stt_fallback_model, settings.chat_stt_fallback_retry_count};
        case SttOptionsMode::promptbar:
            return {settings.promptbar_stt_retry_count, settings.promptbar_stt_unwrap_json,
                    settings.promptbar_stt_fallback_model, settings.promptbar_stt_fallback_retry_count};
        case SttOptionsMode::action:
            if (action && action->stt_config) {
                const auto& config = *action->stt_config;
                return {config.stt_retry_count, config.stt_unwrap_json, config.stt_fallback_model,
                        config.stt_fallback_retry_count};
            }
            break;
        case SttOptionsMode::general: break;
    }
    return {};
}

// Counts in units of 1048576 bytes with one decimal: 31981568 bytes give "30.5".
std::string megabytes(std::uintmax_t bytes) {
    return fmt::format("{:.1f}", static_cast<double>(bytes) / 1048576.0);
}

}  // namespace

SttOptions stt_options_for_mode(const SettingsSchema& settings, SttOptionsMode mode,
                                const ActionDefinition* action) {
    const auto& general = settings.audio;
    auto own = overrides_of(settings, mode, action);
    // Presence decides, not the value: a mode's retry count of 0 replaces a general 3, and an
    // unwrap_json of false replaces a general true. The CJK filter has no counterpart among the
    // overrides, so it is the general one in each mode.
    return {.retry_count = own.retry_count.value_or(general.stt_retry_count),
            .fallback_retry_count = own.fallback_retry_count.value_or(general.stt_fallback_retry_count),
            .fallback_model = own.fallback_model ? own.fallback_model : general.stt_fallback_model,
            .unwrap_json = own.unwrap_json.value_or(general.stt_unwrap_json),
            .filter_cjk_hallucinations = general.stt_filter_cjk_hallucinations};
}

std::optional<SttOptions> stt_options_from_state(AppState& state, SttOptionsMode mode,
                                                 const ActionDefinition* action) {
    // The options are built inside the callback, while the settings may be read, and leave it as a
    // value. The empty optional is the answer when the callback could not run.
    return state.settings->read_or(std::optional<SttOptions>(), [&](const SettingsSchema& settings) {
        return std::optional(stt_options_for_mode(settings, mode, action));
    });
}

// The limit is a whole number of megabytes, so the shift loses nothing: 25165824 >> 20 is 24. A
// recording one byte over the limit is rounded and reads "24.0 MB, max 24 MB".
std::string recording_too_large_message(std::uintmax_t bytes) {
    return fmt::format("{} ({} MB, max {} MB)", translate("error.audio.too_large"), megabytes(bytes),
                       max_recording_bytes >> 20);
}

void warn_empty_transcription(AppState& state, const std::string& action_id, std::uint32_t retries,
                              std::uint32_t fallback_attempts, const std::optional<TokenUsage>& usage) {
    // The first try is not a retry, hence the one added: 3 retries and 1 fallback attempt make 5
    // attempts.
    const auto attempts = retries + fallback_attempts + 1;
    // Prompt, completion and total, such as "120+0=120". A run without usage shows zeros, so the
    // message keeps its shape.
    const auto tokens =
        usage ? fmt::format("{}+{}={}", usage->prompt_tokens, usage->completion_tokens, usage->total_tokens)
              : std::string("0+0=0");
    log::warn(
        "[stt] empty transcription result — {} attempt(s) ({} primary retries + {} fallback), tokens={}",
        attempts, retries, fallback_attempts, tokens);
    // Sent over the error event but at warning level and without raising a window, since the run
    // itself counts as a success.
    emit_action_error(state,
                      {.message = translate("warning.stt.empty_response",
                                            {{"attempts", std::to_string(attempts)}, {"tokens", tokens}}),
                       .action_id = action_id,
                       .category = "stt",
                       .level = Severity::warning,
                       .bring_to_front = false});
}

// The request is taken by value so that its recording can be moved into the pipeline instead of
// copied. What is still needed afterwards, the label and the action id, is not moved.
Result<AudioRunResult, AudioRunFailure> run_audio_action(AppState& state, AudioRunRequest request) {
    const auto& label = request.label;
    const auto size = request.audio.size();
    // Both bounds are themselves allowed: 25165824 bytes and 1000 bytes pass, 25165825 and 999 do
    // not. These refusals carry an elapsed time of zero, because the clock has not been started.
    if (size > max_recording_bytes) {
        log::warn("[{}] audio too large: {} MB", label, megabytes(size));
        return std::unexpected(AudioRunFailure{recording_too_large_message(size)});
    }
    if (size < min_recording_bytes) {
        log::warn("[{}] audio too small (empty recording): {} bytes", label, size);
        return std::unexpected(AudioRunFailure{translate("error.audio.too_small")});
    }
    log::debug("[connection] {}: stt override={}", label, request.connection_override.value_or("None"));

    auto ports = pipeline_ports_from_state(state);
    auto& clock = *state.platform.clock;
    const auto start = clock.now();
    const auto& options = request.options;
    // Blocks until the pipeline has finished, its retries and fallback attempts included. The
    // moved members of the request must not be read after this.
    auto outcome = execute_audio_pipeline({.recording = std::move(request.audio),
                                           .language = std::move(request.language),
                                           .output_language = std::move(request.output_language),
                                           .connection_id = std::move(request.connection_override),
                                           .languages = std::move(request.languages),
                                           .fallback_model = options.fallback_model,
                                           .retry_count = options.retry_count,
                                           .fallback_retry_count = options.fallback_retry_count,
                                           .unwrap_json = options.unwrap_json,
                                           .filter_cjk = options.filter_cjk_hallucinations,
                                           .audio_mode = request.audio_mode},
                                          ports);
    // Taken before the outcome is examined, so success, failure and cancellation all report the
    // same measure.
    const double elapsed = std::chrono::duration<double>(clock.now() - start).count();

    // A reply that came after the user gave up is not wanted any more.
    if (state.processing_cancelled) {
        // Tested ahead of the outcome, so a cancelled run is reported as cancelled even when the
        // service failed, and no error is logged for it.
        log::info("[{}] cancelled by user during processing", label);
        return std::unexpected(AudioRunFailure{.message = {}, .elapsed_seconds = elapsed, .cancelled = true});
    }
    if (!outcome) {
        const auto& error = outcome.error();
        log::error("[{}] failed after {:.1f}s: category={}, error={}", label, elapsed,
                   name_of(error.category), error.message);
        return std::unexpected(AudioRunFailure{.message = error.message, .elapsed_seconds = elapsed});
    }
    auto& output = *outcome;
    log::info("[{}] success — {} chars in {:.1f}s", label, output.text.size(), elapsed);
    // The text is tested for being blank, not just for having no characters. The run goes on to
    // return its result after the warning.
    if (is_blank(output.text))
        warn_empty_transcription(state, request.action_id, output.retry_count, output.fallback_attempts,
                                 output.usage);
    // Made before the text is moved into the result on the next line, since the notice is worked
    // out from it.
    auto notice = stt_retry_notice(output.retry_count, output.fallback_attempts, output.text);
    return AudioRunResult{.transcript = std::move(output.text),
                          .source_transcript = std::move(output.source_text),
                          .audio_base64 = std::move(output.audio_base64),
                          .retry_notice = std::move(notice),
                          .usage = output.usage,
                          .elapsed_seconds = elapsed,
                          .audio_mode = output.audio_mode,
                          .connection_id = std::move(output.connection_id)};
}

}  // namespace bw
