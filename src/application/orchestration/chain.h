#pragma once

#include "application/pipeline/pipeline.h"
#include "base/result.h"
#include "domain/action.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bw {

struct AppState;

/// At most this many follow-up actions run after the first.
inline constexpr std::uint32_t max_chain_depth = 20;

/// Where a chain ended: the last action that ran, or the last disabled one skipped over, and its text.
struct ChainOutcome {
    ActionDefinition action;
    std::string text;
    std::string input;
    std::optional<std::string> chain_id;
    std::optional<TokenUsage> usage;
    /// Steps recorded in the history so far; the last step's entry is left to the delivery.
    std::uint32_t step_index = 0;
    /// Follow-up steps started.
    std::uint32_t depth = 0;
};

/// A copy of the catalog's action, for a run that must not hold the catalog's lock.
std::optional<ActionDefinition> find_action(AppState& state, const std::string& id);

/// Runs the actions that follow `root`, each on the result of the one before, which it reads from the
/// clipboard. Records every step but the last in the history and tells the pages of each step. Stops
/// at a missing or repeated action and at the depth limit with the results so far; fails on a
/// cancellation, the daily limit or the first failing step. Blocks: call it from a task.
Result<ChainOutcome> execute_chain(AppState& state, const ActionDefinition& root,
                                   const ActionRunOutput& root_output, double root_seconds,
                                   PipelinePorts& ports);

}  // namespace bw
