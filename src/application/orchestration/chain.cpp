#include "application/orchestration/chain.h"

#include "application/pipeline/run_history.h"
#include "base/clock.h"
#include "base/crypto.h"
#include "base/log.h"
#include "base/text.h"
#include "config/settings.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/connections/routing.h"
#include "infrastructure/history/usage_record.h"
#include "locale/translate.h"
#include "platform/shell.h"
#include "state/app_state.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

namespace bw {
namespace {

struct ChainStep {
    std::string action_name;
    std::uint32_t step = 0;
};

Fields<ChainStep> json_fields(Tag<ChainStep>) {
    return {"ChainStep", field("action_name", &ChainStep::action_name), field("step", &ChainStep::step)};
}

/// The whole path as the catalog holds it now, for the log.
std::string describe_path(AppState& state, const ActionDefinition& root) {
    std::vector<std::string> parts{fmt::format("[0] {} ({})", root.name, root.id)};
    std::set<std::string> seen;
    auto next = root.chained_action_id;
    for (std::uint32_t n = 1; next && seen.insert(*next).second; ++n) {
        const auto action = find_action(state, *next);
        if (!action) {
            parts.push_back(fmt::format("[{}] ??? ({})", n, *next));
            break;
        }
        parts.push_back(
            fmt::format("[{}] {} ({}){}", n, action->name, action->id, action->enabled ? "" : " DISABLED"));
        next = action->chained_action_id;
    }
    return join(parts, " → ");
}

std::optional<TokenUsage> add(std::optional<TokenUsage> sum, const std::optional<TokenUsage>& more) {
    if (!more) return sum;
    auto total = sum.value_or(TokenUsage{});
    total.prompt_tokens += more->prompt_tokens;
    total.completion_tokens += more->completion_tokens;
    total.total_tokens += more->total_tokens;
    return total;
}

Result<> cancelled_at(AppState& state, const char* where, std::uint32_t depth) {
    if (!state.processing_cancelled.exchange(false)) return {};
    log::info("[chain] cancelled {} (chain_depth={})", where, depth);
    return fail(translate_key(LocaleKey::status_processing_cancelled));
}

double seconds_since(AppState& state, std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(state.platform.clock->now() - start).count();
}

/// The service that made a step's text: a dictation's is its speech service, any other step's its text one.
ConnectionDisplayInfo producing_connection(AppState& state, const ActionDefinition& action) {
    const bool speech = std::ranges::any_of(action.capability_requirements, [](const auto& requirement) {
        return requirement.capability == Capability::stt;
    });
    if (!speech) return resolve_default_connection_info(state, action.llm_connection_id);
    return resolve_connection_info(
        state, state.settings->read_or(action.stt_connection_id, [&](const SettingsSchema& settings) {
            return chosen_or_default(settings, Capability::stt, action.stt_connection_id);
        }));
}

}  // namespace

std::optional<ActionDefinition> find_action(AppState& state, const std::string& id) {
    auto catalog = state.action_catalog->lock();
    const auto& actions = catalog->actions();
    const auto found = std::ranges::find(actions, id, &ActionDefinition::id);
    return found == actions.end() ? std::nullopt : std::optional(*found);
}

Result<ChainOutcome> execute_chain(AppState& state, const ActionDefinition& root,
                                   const ActionRunOutput& root_output, double root_seconds,
                                   PipelinePorts& ports) {
    ChainOutcome chain{.action = root,
                       .text = root_output.result,
                       .input = root_output.input_text,
                       .usage = root_output.usage};
    if (!root.chained_action_id) {
        TRY(cancelled_at(state, "after last step", 0));
        return chain;
    }
    chain.chain_id = new_uuid();
    log::info("[chain] path: {}", describe_path(state, root));
    state.platform.shell->emit_event("chain-step", ChainStep{root.name, 1});

    auto record_step = [&](const ActionDefinition& action, std::string input, std::string output,
                           double seconds, HistoryStatus status, const ConnectionDisplayInfo& connection) {
        ActionHistoryRecord entry{.action = action,
                                  .input = std::move(input),
                                  .output = std::move(output),
                                  .duration = seconds,
                                  .status = status,
                                  .chain_id = chain.chain_id,
                                  .chain_step_index = chain.step_index};
        record_action_history(state, apply_connection_info(std::move(entry), connection));
    };
    auto text_connection = [&](const ActionDefinition& action) {
        return resolve_default_connection_info(state, action.llm_connection_id);
    };

    std::set<std::string> visited;
    bool step_pending = true;
    double step_seconds = root_seconds;
    while (chain.action.chained_action_id) {
        const std::string next_id = *chain.action.chained_action_id;
        TRY(cancelled_at(state, "between steps", chain.depth));
        if (!visited.insert(next_id).second) {
            log::warn("Runtime cycle detected at action {}, breaking chain", next_id);
            break;
        }
        auto step = find_action(state, next_id);
        if (!step) {
            log::warn("Chained action not found: {}", next_id);
            break;
        }
        if (step_pending) {
            record_step(chain.action, chain.input, chain.text, step_seconds,
                        HistoryStatus::success_chain_step, producing_connection(state, chain.action));
            ++chain.step_index;
        }
        if (!step->enabled) {
            log::info("Skipping disabled chain action: {}", next_id);
            chain.action = std::move(*step);
            step_pending = false;
            continue;
        }
        step_pending = true;
        if (chain.depth >= max_chain_depth) {
            log::warn("Chain depth exceeded {} for action {}", max_chain_depth, root.id);
            break;
        }
        ++chain.depth;

        // The step reads its input where the user's selection would be.
        log::debug(
            "[chain_cb_diag] intermediate write (step_index={} next_id={}) -> clipboard.write_text len={}",
            chain.step_index, next_id, chain.text.size());
        TRY(state.clipboard->write_text(chain.text));
        if (step->mode == ActionMode::ai_transform) {
            const auto limit = state.settings->read_or(
                500u, [](const SettingsSchema& settings) { return settings.safety.daily_api_call_limit; });
            if (auto allowed = state.usage_record->lock()->check_daily_api_limit(limit); !allowed) {
                log::warn("Chain step {} blocked by daily API limit", step->id);
                record_step(*step, chain.text, allowed.error(), 0, HistoryStatus::error,
                            text_connection(*step));
                return std::unexpected(allowed.error());
            }
        }
        state.platform.shell->emit_event("chain-step", ChainStep{step->name, chain.step_index + 1});

        const auto start = state.platform.clock->now();
        auto output = execute_pipeline({.action = *step}, ports);
        step_seconds = seconds_since(state, start);
        if (!output) {
            log::error("Chain step {} failed: {}", step->id, output.error().message);
            record_step(*step, chain.text, output.error().message, step_seconds, HistoryStatus::error,
                        text_connection(*step));
            return fail(output.error().message);
        }
        log::debug("[chain] step {} — action_id={}, input_len={}, output_len={}", chain.step_index, step->id,
                   chain.text.size(), output->result.size());
        if (output->prompt_injection_detected)
            state.platform.shell->emit_json("prompt-injection-warning", "\"\"");
        chain.input = std::exchange(chain.text, std::move(output->result));
        chain.usage = add(chain.usage, output->usage);
        chain.action = std::move(*step);
    }
    TRY(cancelled_at(state, "after last step", chain.depth));
    if (chain.depth > 0) log::debug("[chain] completed — total_steps={}", chain.depth);
    return chain;
}

}  // namespace bw
