#pragma once

#include "base/result.h"
#include "platform/shell.h"

#include <array>
#include <functional>
#include <string_view>

namespace bw {

class MainWindow;

struct TrayItem {
    std::string_view id;
    std::string_view text;
};

/// The tray's menu, in order. It opens on the right button only.
inline constexpr std::array<TrayItem, 4> tray_items{{
    {"show", "Show"},
    {"prompt_library", "Prompt Library"},
    {"restart", "Restart"},
    {"quit", "Quit"},
}};

/// What the tray icon's clicks and menu do.
class TrayMenu {
public:
    /// `show_prompt_library` opens the prompt library at the cursor; while there is none, its error
    /// sends the user to the main window's own.
    using ShowPromptLibrary = std::function<Result<>(Point cursor)>;

    TrayMenu(Shell& shell, MainWindow& main_window, ShowPromptLibrary show_prompt_library)
        : shell_(shell), main_window_(main_window), show_prompt_library_(std::move(show_prompt_library)) {}

    /// A left click, once the button is released.
    void on_click();
    /// Ids that are not in the menu do nothing.
    void on_choice(std::string_view id);

private:
    void open_prompt_library();

    Shell& shell_;
    MainWindow& main_window_;
    ShowPromptLibrary show_prompt_library_;
};

}  // namespace bw
