#include "startup/window_settings.h"

#include "application/events.h"
#include "config/settings.h"
#include "infrastructure/http/http_client.h"
#include "state/app_state.h"
#include "state/create_app_state.h"
#include "state/input_services.h"

namespace bw {

MainWindowHooks main_window_hooks(const std::atomic<AppState*>& state) {
    return {
        .saved_position = [&state]() -> std::optional<Point> {
            AppState* const registered = state;
            if (!registered) return std::nullopt;
            return registered->settings->read_or(std::nullopt, [](const SettingsSchema& settings) {
                const auto& app = settings.app;
                return app.window_x && app.window_y ? std::optional<Point>{{*app.window_x, *app.window_y}}
                                                    : std::nullopt;
            });
        },
        .remember_position =
            [&state](Point corner) {
                AppState* const registered = state;
                if (!registered) return;
                registered->settings->if_sound([&](SettingsSchema& settings) {
                    if (settings.app.window_x == corner.x && settings.app.window_y == corner.y) return;
                    settings.app.window_x = corner.x;
                    settings.app.window_y = corner.y;
                    // A failed save leaves the position in memory; the next move or change saves it.
                    (void)save_settings(settings, *registered->platform.files,
                                        settings_path(registered->data_dir));
                });
            },
        // The warning of what start-up repaired waits for the window, which a start at login keeps hidden.
        .shown =
            [&state] {
                if (AppState* const registered = state) send_startup_warning(*registered);
            },
        // Before the event loop ends: no key or copy starts new work, and no request keeps a task waiting.
        .stop_services =
            [&state] {
                AppState* const registered = state;
                if (!registered) return;
                stop_input_services(*registered);
                if (registered->http) registered->http->abort_all();
            },
    };
}

}  // namespace bw
