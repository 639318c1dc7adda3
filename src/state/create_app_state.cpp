#include "state/create_app_state.h"

#include "config/data_dir.h"
#include "config/settings.h"

#include <utility>

namespace bw {

std::unique_ptr<AppState> create_app_state(Platform platform, Tasks& tasks) {
    auto state = std::make_unique<AppState>(std::move(platform), tasks);
    state->data_dir = get_data_dir(*state->platform.folders);
    state->settings = make_guarded<SettingsSchema>(
        "Settings", load_settings(settings_path(state->data_dir), *state->platform.folders));
    return state;
}

}  // namespace bw
