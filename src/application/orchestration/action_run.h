#pragma once

#include "base/result.h"
#include "domain/action.h"
#include "domain/provider.h"

#include <cstdint>
#include <optional>
#include <string>

/// The road of one action from its trigger to the delivered result, shared by the hotkey and the panel.
namespace bw {

struct AppState;

/// The feedback while an AI service answers: the overlay with Escape to cancel, or only the Escape.
class ProcessingFeedback {
public:
    ProcessingFeedback(AppState& state, bool show_overlay);
    ProcessingFeedback(const ProcessingFeedback&) = delete;
    ProcessingFeedback& operator=(const ProcessingFeedback&) = delete;
    ~ProcessingFeedback();

private:
    AppState& state_;
    bool overlay_;
};

/// How a run was started, and where its result goes.
struct RunRequest {
    ActionDefinition action;
    ExecutionMode execution_mode = ExecutionMode::paste;
    /// What the user typed in the panel or prompt bar.
    std::optional<std::string> typed_text;
    /// The history's input for a run that fails before it has read its own.
    std::string prompt_text;
    bool auto_enter = false;
    std::uint32_t auto_clear_seconds = 0;
    /// A hotkey waits for the keys to come up before it copies, and pauses before it delivers.
    bool from_hotkey = false;
    bool allow_paste_trigger = true;
};

/// Where a run stopped. The hotkey tells the user in its own way for each; the panel answers the message.
enum class RunStop { auto_copy, pipeline, chain, cancelled, delivery };

struct RunFailure {
    RunStop stop = RunStop::pipeline;
    std::string message;
    ErrorCategory category = ErrorCategory::unknown;
};

/// The pause before delivery, which lets the program in front settle after the overlay went.
inline constexpr std::chrono::milliseconds hotkey_delivery_pause{300};

/// Copies the selection when the action asks, runs the pipeline and the chain, and delivers the result.
/// Answers the final text. Blocks for the whole run: call it from a task.
Result<std::string, RunFailure> run_action(AppState& state, const RunRequest& request);

/// Runs the action bound to a hotkey or mouse trigger, one at a time, and tells the pages of every failure.
void handle_action_trigger(AppState& state, const std::string& action_id);

/// Saves what the clipboard holds as the action's configuration asks. Answers the saved location, empty
/// when the user cancelled, and records a save in the history.
Result<std::string> run_save_to_file(AppState& state, const ActionDefinition& action,
                                     std::optional<SaveMode> save_mode_override);

/// The action's own auto-clear seconds, else the setting; 0 for never.
std::uint32_t resolve_auto_clear_seconds(AppState& state, std::optional<std::uint32_t> action_seconds);

/// Logs which connection a run will use; the pipeline chooses it.
void resolve_routed_connection(AppState& state, std::string_view caller,
                               const std::optional<std::string>& own_id);

/// The notice that a speech run needed retries or its fallback, if it did.
std::optional<std::string> stt_retry_notice(std::uint32_t retries, std::uint32_t fallback_attempts,
                                            std::string_view final_text);

void emit_action_executing(AppState& state, bool executing);

/// Tells the user, beside the program they work in, that a result was not delivered, and why.
void report_undelivered(AppState& state, const std::string& action_id, const std::string& message);

/// Arms or disarms the Escape key that cancels a run.
void set_processing_cancel_key(AppState& state, bool active);

}  // namespace bw
