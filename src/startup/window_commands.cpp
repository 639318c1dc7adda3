/*
 * Registers the main window's commands with the dispatcher, plus a health probe that answers "ok"
 * and the product version. The window commands hold no logic of their own: each unpacks its
 * arguments and forwards them to the window.
 */
#include "startup/window_commands.h"

#include "base/product.h"
#include "commands/dispatcher.h"
#include "startup/main_window.h"

namespace bw {
namespace {

struct HealthResponse {
    std::string status;
    std::string version;
};

Fields<HealthResponse> json_fields(Tag<HealthResponse>) {
    return {"HealthResponse", field("status", &HealthResponse::status),
            field("version", &HealthResponse::version)};
}

}  // namespace

void add_window_commands(Dispatcher& commands, MainWindow& main_window) {
    // Answers only once the state is registered, which is what the pages wait for.
    commands.sync("get_health",
                  [](AppState&) { return HealthResponse{"ok", std::string(product_version())}; });
    // The handlers keep a reference to the window, so it must outlive them.
    commands.sync("close_splash", [&main_window] { main_window.close_splash(); });
    commands.sync(
        "set_window_mode", [&main_window](const std::string& mode) { main_window.set_window_mode(mode); },
        "mode");
    // The trailing strings name the arguments in the order of the lambda's parameters.
    commands.sync(
        "set_close_on_x", [&main_window](bool close) { main_window.set_close_on_x(close); }, "close");
    commands.sync(
        "clamp_main_window_to_screen",
        [&main_window](double width, double height) { main_window.clamp_to_screen(width, height); },
        "logicalW", "logicalH");
}

}  // namespace bw
