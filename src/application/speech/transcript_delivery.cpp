#include "application/speech/transcript_delivery.h"

#include "config/settings.h"
#include "infrastructure/connections/routing.h"
#include "state/app_state.h"

namespace bw {

std::optional<std::string> speech_connection(AppState& state, const std::optional<std::string>& chosen) {
    return state.settings->read_or(chosen, [&](const SettingsSchema& settings) {
        return chosen_or_default(settings, Capability::stt, chosen);
    });
}

TranscriptDelivery with_run_result(TranscriptDelivery delivery, const AudioRunResult& result) {
    delivery.text = result.transcript;
    delivery.elapsed_seconds = result.elapsed_seconds;
    delivery.usage = result.usage;
    delivery.notice = result.retry_notice;
    delivery.served_by = result.connection_id;
    delivery.audio_base64 = result.audio_base64;
    delivery.audio_mode = result.audio_mode;
    return delivery;
}

PipelineContext transcript_context(const TranscriptDelivery& delivery) {
    PipelineContext context{.action = delivery.action,
                            .result = delivery.text,
                            .execution_mode = delivery.mode,
                            .elapsed_seconds = delivery.elapsed_seconds,
                            .usage = delivery.usage,
                            .stt_notice = delivery.notice,
                            .connection_id = delivery.served_by,
                            .audio_base64 = delivery.audio_base64,
                            .audio_mode = delivery.audio_mode,
                            .stt_connection_id = delivery.chosen_connection};
    const auto& options = delivery.options;
    context =
        set_audio_run_options(std::move(context), {.stt_connection_override = delivery.chosen_connection,
                                                   .model_override = std::nullopt,
                                                   .retry_count = options.retry_count,
                                                   .unwrap_json = options.unwrap_json,
                                                   .fallback_model = options.fallback_model,
                                                   .fallback_retry_count = options.fallback_retry_count});
    return set_run_source_info(std::move(context), delivery.source_name, delivery.shown);
}

TranscriptionRerunInfo rerun_info(const std::optional<std::string>& connection,
                                  const std::optional<std::vector<SttLanguage>>& languages,
                                  const std::optional<SttOptions>& options,
                                  const ConnectionDisplayInfo& shown) {
    TranscriptionRerunInfo info{.rerun_stt_connection_id = connection,
                                .rerun_stt_languages = languages,
                                .connection_name = shown.connection_name,
                                .model_id = shown.model_id,
                                .is_local = shown.is_local};
    if (options) {
        info.rerun_stt_fallback_model = options->fallback_model;
        info.rerun_stt_retry_count = options->retry_count;
        info.rerun_stt_fallback_retry_count = options->fallback_retry_count;
        info.rerun_stt_unwrap_json = options->unwrap_json;
    }
    return info;
}

}  // namespace bw
