#include "application/speech/transcript_rerun.h"

#include "application/orchestration/action_run.h"
#include "application/pipeline/audio_pipeline.h"
#include "application/pipeline/pipeline.h"
#include "application/pipeline/run_history.h"
#include "application/post_pipeline.h"
#include "application/speech/audio_run.h"
#include "application/speech/transcript_delivery.h"
#include "base/clock.h"
#include "base/crypto.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "infrastructure/audio/wav.h"
#include "infrastructure/history/history_store.h"
#include "locale/translate.h"
#include "state/app_state.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace bw {

Result<std::string> rerun_transcription(AppState& state, const std::string& entry_id,
                                        std::optional<AudioMode> audio_mode) {
    const auto general = stt_options_from_state(state, SttOptionsMode::general);
    const auto entries = state.history->lock()->recent(std::numeric_limits<std::size_t>::max());
    const auto entry = std::ranges::find_if(entries, [&](const HistoryEntry& candidate) {
        return candidate.id == entry_id && candidate.audio_base64;
    });
    if (entry == entries.end()) {
        log::warn("[rerun] entry_not_found — looking for id={}, history has {} entries ({} with audio)",
                  entry_id, entries.size(), std::ranges::count_if(entries, [](const HistoryEntry& e) {
                      return e.audio_base64.has_value();
                  }));
        return fail(translate("error.rerun.entry_not_found"));
    }
    const SttOptions options{
        .retry_count = entry->rerun_stt_retry_count.value_or(general ? general->retry_count : 3),
        .fallback_retry_count =
            entry->rerun_stt_fallback_retry_count.value_or(general ? general->fallback_retry_count : 1),
        .fallback_model = entry->rerun_stt_fallback_model,
        .unwrap_json = entry->rerun_stt_unwrap_json.value_or(general ? general->unwrap_json : true),
        .filter_cjk_hallucinations = general ? general->filter_cjk_hallucinations : true};

    const auto recording = from_base64(*entry->audio_base64);
    if (!recording)
        return fail("{}: {}", translate("error.base64_decode"), "the stored recording is not Base64");
    // Each rerun of an entry sends another form of the recording, so that one that failed may not fail again.
    const auto transform = static_cast<std::uint8_t>(entry->rerun_count + 1);
    auto audio = apply_audio_transform(*recording, transform);
    log::info("[rerun] audio transform: {} (rerun_count={}, transform_index={}), size: {} -> {} bytes",
              display_name(audio_transform_for(transform)), entry->rerun_count, transform, recording->size(),
              audio.size());

    emit_action_executing(state, true);
    const ScopeExit executing_ends([&] { emit_action_executing(state, false); });
    state.processing_cancelled = false;

    auto ports = pipeline_ports_from_state(state);
    auto& clock = *state.platform.clock;
    const auto start = clock.now();
    ProcessingFeedback feedback(state, true);
    auto outcome = execute_audio_pipeline({.recording = std::move(audio),
                                           .connection_id = entry->rerun_stt_connection_id,
                                           .languages = entry->rerun_stt_languages,
                                           .fallback_model = options.fallback_model,
                                           .retry_count = options.retry_count,
                                           .fallback_retry_count = options.fallback_retry_count,
                                           .unwrap_json = options.unwrap_json,
                                           .filter_cjk = options.filter_cjk_hallucinations,
                                           .audio_mode = audio_mode},
                                          ports);
    const double elapsed = std::chrono::duration<double>(clock.now() - start).count();
    if (state.processing_cancelled.exchange(false)) return fail(translate("error.rerun.cancelled"));
    if (!outcome) {
        log::error("[rerun] failed after {:.1f}s: category={}, error={}", elapsed,
                   name_of(outcome.error().category), outcome.error().message);
        return fail(outcome.error().message);
    }
    auto& output = *outcome;
    log::info("[rerun] success — {} chars in {:.1f}s", output.text.size(), elapsed);
    if (is_blank(output.text)) {
        warn_empty_transcription(state, entry->action_id, output.retry_count, output.fallback_attempts,
                                 output.usage);
        return std::string();
    }
    state.history->lock()->increment_rerun_count(entry_id);
    auto context = transcript_context(
        {.action = {.id = entry->action_id, .name = entry->action_name},
         .text = output.text,
         .mode = ExecutionMode::clipboard,
         .elapsed_seconds = elapsed,
         .usage = output.usage,
         .notice = stt_retry_notice(output.retry_count, output.fallback_attempts, output.text),
         .served_by = output.connection_id,
         .audio_base64 = output.audio_base64,
         .audio_mode = output.audio_mode,
         .chosen_connection = entry->rerun_stt_connection_id,
         .options = options,
         .source_name = entry->action_name,
         .shown = resolve_connection_info(state, speech_connection(state, entry->rerun_stt_connection_id))});
    context.deliver_at_once = true;
    context.no_overlay = true;
    TRY(post_pipeline(state, context, std::nullopt));
    return std::move(output.text);
}

}  // namespace bw
