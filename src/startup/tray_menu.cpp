#include "startup/tray_menu.h"

#include "base/log.h"
#include "startup/main_window.h"

namespace bw {

void TrayMenu::on_click() {
    main_window_.bring_to_front("tray-click");
}

void TrayMenu::on_choice(std::string_view id) {
    if (id == "show") return main_window_.bring_to_front("tray");
    if (id == "prompt_library") return open_prompt_library();
    if (id == "restart") return main_window_.restart();
    if (id == "quit") return main_window_.quit();
}

void TrayMenu::open_prompt_library() {
    const auto shown = show_prompt_library_ ? show_prompt_library_(shell_.cursor_position())
                                            : fail("the prompt library overlay is not available");
    if (shown) return;
    log::warn("Tray PL overlay failed, falling back to main window: {}", shown.error());
    main_window_.bring_to_front();
    shell_.emit_json_to(main_label, "prompt-library-open", R"("")");
}

}  // namespace bw
