#include "state/create_app_state.h"

#include "config/data_dir.h"
#include "infrastructure/history/token_usage.h"
#include "infrastructure/history/usage_record.h"

#include <utility>

namespace bw {

std::unique_ptr<AppState> create_app_state(Platform platform, Tasks& tasks) {
    auto state = std::make_unique<AppState>(std::move(platform), tasks);
    state->data_dir = get_data_dir(*state->platform.folders);
    state->usage_record = make_guarded<UsageRecord>("Usage record", *state->platform.files,
                                                    state->data_dir / "usage.json", state->platform.clock);
    state->token_tracker = make_guarded<TokenUsageTracker>(
        "Token tracker", *state->platform.files, state->data_dir / "token_usage.json", state->platform.clock);
    return state;
}

}  // namespace bw
