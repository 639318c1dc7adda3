// The program's entry: picks the real implementations, starts the core and the windows, and ends them
// again in order.

#include "application/orchestration/overlays_for_runs.h"
#include "application/orchestration/trigger_router.h"
#include "application/overlays/overlays.h"
#include "application/speech/whisper_auto_start.h"
#include "base/clock.h"
#include "base/embedded.h"
#include "base/log.h"
#include "base/product.h"
#include "base/tasks.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "commands/overlay_commands.h"
#include "config/data_dir.h"
#include "config/settings.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/locale_service/locale_files.h"
#include "infrastructure/providers/oauth2_tokens.h"
#include "platform/autostart.h"
#include "platform/child_processes.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/images.h"
#include "platform/native.h"
#include "platform/pdf_text.h"
#include "platform/processes.h"
#include "platform/qt/desktop.h"
#include "platform/session.h"
#include "platform/user_locale.h"
#include "platform/web_socket.h"
#include "startup/arguments.h"
#include "startup/autostart_sync.h"
#include "startup/log_file.h"
#include "startup/main_window.h"
#include "startup/tray_menu.h"
#include "startup/window_commands.h"
#include "startup/window_settings.h"
#include "state/app_state.h"
#include "state/create_app_state.h"
#include "state/input_services.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <span>
#include <string_view>
#include <vector>

namespace bw {
namespace {

constexpr auto splash_patience = std::chrono::seconds(10);
constexpr auto exit_patience = std::chrono::seconds(1);
/// How long a restart waits for the start that it replaces, whose exit takes about a second.
constexpr auto restart_patience = std::chrono::seconds(30);

std::vector<WindowSpec> initial_windows() {
    return {{.label = std::string(main_label), .page = "index.html", .resizable = true, .centred = false},
            {.label = std::string(splash_label), .page = "splash.html", .resizable = false, .centred = true}};
}

Platform native_platform(Desktop& desktop) {
    Platform platform;
    platform.autostart = native::make_autostart();
#ifdef _WIN32
    platform.clipboard = native::make_clipboard();
#else
    platform.clipboard = desktop.clipboard();
#endif
    platform.files = native::make_files();
    platform.folders = native::make_folders();
    platform.clock = std::make_shared<SystemClock>();
    platform.credentials = native::make_credentials();
    platform.dialogs = qt::make_dialogs();
    platform.foreground = native::make_foreground();
    platform.graphics_adapters = native::make_graphics_adapters();
    platform.input_hooks = native::make_input_hooks();
    platform.keystrokes = native::make_keystrokes();
    platform.images = qt::make_images();
    platform.pdf_text = qt::make_pdf_text();
    platform.processes = native::make_processes();
    platform.child_processes = native::make_child_processes();
    platform.user_locale = native::make_user_locale();
    platform.shell = desktop.shell();
    platform.web_socket = qt::make_web_socket();
    return platform;
}

int run(int argc, char** argv) {
    // Before anything is read or written: a restart begins while the start that it replaces still ends.
    const bool replaced_start_ended = native::wait_for_replaced_start(restart_patience);
    if (const auto missing = native::missing_display()) {
        std::cerr << "Brindlewharf cannot start: " << *missing << ".\n";
        return EXIT_FAILURE;
    }
    native::catch_end_requests();
    native::return_large_blocks_promptly();
    Desktop::prepare();
    Desktop desktop(argc, argv);
    // Before anything is written, so that a second start leaves the first one's files alone.
    if (desktop.hand_over_to_running_start()) return EXIT_SUCCESS;

    Platform platform = native_platform(desktop);
    const Path data_dir = get_data_dir(*platform.folders);
    if (const auto logging = open_app_log(data_dir, *platform.folders); !logging) {
        std::cerr << "initializing rolling file appender failed: " << logging.error() << '\n';
        return EXIT_FAILURE;
    }
    log::info("=== {} {} starting ===", product_name, product_version());
    if (!replaced_start_ended) log::warn("[startup] The start that this one replaces has not ended in time");
    log::info("[startup] Building the shell");

    Tasks tasks;
    Dispatcher commands(tasks, platform);
    std::atomic<AppState*> registered = nullptr;
    MainWindow main_window(*platform.shell, main_window_hooks(registered));
    SystemClock overlay_clock;
    Overlays overlays(*platform.shell, tasks, platform.clock ? *platform.clock : overlay_clock);
    TrayMenu tray(*platform.shell, main_window, [&overlays, &registered](Point cursor) {
        if (AppState* const state = registered) return open_prompt_library(*state, cursor);
        return overlays.show_prompt_library(cursor);
    });
    add_commands(commands);
    add_window_commands(commands, main_window);
    add_overlay_commands(commands, overlays, [&registered] {
        if (AppState* const state = registered) state->processing_cancelled = true;
    });

    // Window and tray events arrive on the GUI thread, which must not wait; their rules run here, in order.
    SerialQueue window_events(tasks, "window-events");
    desktop.open(
        platform.folders->find(KnownFolder::local_app_data).value_or(data_dir) / product_identifier,
        initial_windows(),
        {.invoke =
             [&commands](std::string_view command, std::string arguments, DesktopCallbacks::Respond respond) {
                 commands.dispatch_command(command, std::move(arguments), std::move(respond));
             },
         .close_requested =
             [&](std::string_view label) {
                 if (label == main_label) window_events.post([&] { main_window.on_close_requested(); });
             },
         .moved =
             [&](std::string_view label, Point corner) {
                 if (label == main_label) window_events.post([&, corner] { main_window.on_moved(corner); });
             },
         .shown =
             [&](std::string_view label) {
                 if (label == main_label) window_events.post([&] { main_window.on_shown(); });
             },
         .second_start = [&] { window_events.post([&] { main_window.bring_to_front(); }); },
         .tray_clicked = [&] { window_events.post([&] { tray.on_click(); }); },
         .tray_chosen =
             [&](std::string_view id) {
                 window_events.post([&, id = std::string(id)] { tray.on_choice(id); });
             }});

    if (started_at_login(std::span(argv, static_cast<std::size_t>(argc)))) {
        main_window.start_hidden();
    } else {
        log::info("[setup] Showing the splash");
        (void)platform.shell->act(splash_label, WindowAction::show);
    }

    log::info("[setup] Creating AppState...");
    const auto state = create_app_state(platform, tasks);
    log::info("[setup] AppState created");
    init_locale_files(*platform.files, state->data_dir);
    log::info("[setup] Locale files initialized");
    // Built-in actions are made with English texts; a start in another language shows them in that one.
    builtin_actions_follow_language(
        *state, "en", state->settings->read_or(std::string("en"), [](const SettingsSchema& settings) {
            return settings.app.language;
        }));
    sync_autostart(*platform.autostart, state->settings->read_or(false, [](const SettingsSchema& settings) {
        return settings.app.autostart;
    }));
    commands.manage(*state);
    overlays.use_settings(state->settings);
    connect_overlays(overlays, *state);
    state->route_trigger = [&routed = *state](std::optional<std::string> trigger_id) {
        route_hotkey_trigger(routed, std::move(trigger_id));
    };
    state->main_window_mode = [&main_window] { return main_window.window_mode(); };
    state->close_log_file = [] { (void)start_logging({}, {.enabled = false}); };
    start_input_services(*state);
    tasks.spawn("oauth2-refresh", [tokens = state->oauth2_tokens] { tokens->refresh_loop(); });
    registered = state.get();
    log::info("[setup] AppState registered with the shell");
    auto_start_whisper_server(*state);

    std::vector<TrayEntry> entries;
    for (const auto& [id, text] : tray_items) entries.push_back({std::string(id), std::string(text)});
    if (const auto added = desktop.add_tray(entries, read_resource("icons/brindlewharf-256.png")); !added) {
        log::error("[setup] {}", added.error());
        return EXIT_FAILURE;
    }
    log::info("[setup] Tray setup complete — setup done");

    tasks.after(splash_patience, "splash-timeout", [&] {
        if (main_window.splash_closed()) return;
        log::warn("[splash-timeout] The front end did not close the splash within 10 s, closing it here");
        main_window.close_splash();
    });
    // Once the first windows stand, so that their pages load first.
    tasks.spawn("overlay-prewarm", [&] { overlays.prewarm(); });
    tasks.spawn("end-requests", [&] {
        if (native::wait_for_end_request(this_task::stop_token())) main_window.quit();
    });

    const int code = desktop.run();
    log::info("[startup] Ending with code {}", code);
    stop_input_services(*state);
    state->http->abort_all();
    if (!tasks.stop(exit_patience)) log::warn("[startup] Some tasks did not end in time");
    return code;
}

}  // namespace
}  // namespace bw

int main(int argc, char** argv) {
    return bw::run(argc, argv);
}
