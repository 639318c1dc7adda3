/*
 * Fills in parts of a run's context by value: each function takes the context, changes it and
 * hands it back.
 */
#include "application/pipeline/pipeline_context.h"

#include <utility>

namespace bw {

PipelineContext set_audio_run_options(PipelineContext context, AudioRunOptions options) {
    // Copied first, because the next line moves `options` away.
    context.stt_connection_id = options.stt_connection_override;
    context.audio_options = std::move(options);
    return context;
}

PipelineContext set_run_source_info(PipelineContext context, std::string source_action_name,
                                    ConnectionDisplayInfo connection) {
    context.source_action_name = std::move(source_action_name);
    context.connection = std::move(connection);
    return context;
}

}  // namespace bw
