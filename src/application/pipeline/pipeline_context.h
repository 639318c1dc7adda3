#pragma once

#include "application/pipeline/pipeline.h"
#include "application/pipeline/run_history.h"
#include "domain/action.h"
#include "domain/modes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bw {

/// The speech options of a run, kept for its history entry and a later rerun.
struct AudioRunOptions {
    std::optional<std::string> stt_connection_override;
    std::optional<std::string> model_override;
    std::uint32_t retry_count = 0;
    bool unwrap_json = false;
    std::optional<std::string> fallback_model;
    std::uint32_t fallback_retry_count = 0;
};

/// A finished run on its way to the output stage: what to deliver, how, and what to record.
struct PipelineContext {
    /// The last chain step's, or a temporary one.
    ActionDefinition action;
    std::string result;
    std::string input_text;
    ExecutionMode execution_mode = ExecutionMode::paste;
    bool auto_enter = false;
    std::optional<std::uint32_t> auto_clear_seconds;
    double elapsed_seconds = 0;
    bool chain_ran = false;
    std::optional<std::string> chain_id;
    std::uint32_t chain_steps = 0;
    std::optional<TokenUsage> usage;
    std::optional<std::string> stt_notice;
    /// The root action's, to which a chain's usage is counted.
    std::optional<std::string> llm_connection_id;
    /// The connection that served the run.
    std::optional<std::string> connection_id;
    ConnectionDisplayInfo connection;
    std::optional<std::string> source_action_name;
    bool started_by_hotkey = false;
    /// Quick prompts deliver at once; they never wait for a paste trigger.
    bool forbid_paste_trigger = false;
    std::optional<std::string> image_base64;
    std::optional<std::string> audio_base64;
    std::optional<AudioMode> audio_mode;
    std::optional<std::string> stt_connection_id;
    std::optional<AudioRunOptions> audio_options;

    bool no_delivery = false;
    bool deliver_at_once = false;
    bool no_overlay = false;
    bool record_history = true;
};

/// The context with the speech options stored for the history entry and a rerun.
PipelineContext set_audio_run_options(PipelineContext context, AudioRunOptions options);

/// The context with the source action's name and the connection's details for the history entry.
PipelineContext set_run_source_info(PipelineContext context, std::string source_action_name,
                                    ConnectionDisplayInfo connection);

}  // namespace bw
