#pragma once

#include "base/guarded.h"
#include "config/settings.h"
#include "platform/shell.h"

#include <atomic>
#include <functional>
#include <optional>

namespace bw {

inline constexpr std::string_view main_label = "main";
inline constexpr std::string_view splash_label = "splashscreen";

/// What the main window needs of the rest of the program, as plain functions, so that it can be tested alone.
struct MainWindowHooks {
    /// The position saved in the settings, once the state is there and holds both coordinates.
    std::function<std::optional<Point>()> saved_position = [] { return std::nullopt; };
    /// Saves the position when it differs from the stored one. Runs off the GUI thread.
    std::function<void(Point)> remember_position = [](Point) {};
    /// Runs each time the main window comes onto the screen, its page listening for events by then.
    std::function<void()> shown = [] {};
    /// Stops the hotkeys and the clipboard monitor before the program ends or restarts.
    std::function<void()> stop_services = [] {};
};

/// The rules of the main window and the splash: when and where the main window appears, what its close
/// button does, and how the program ends. Callable from any thread.
class MainWindow {
public:
    MainWindow(Shell& shell, MainWindowHooks hooks) : shell_(shell), hooks_(std::move(hooks)) {}

    /// Shows the main window in its place and closes the splash; only the first call does anything.
    void close_splash();
    /// For a start at login: no splash, and the main window stays hidden until asked for.
    void start_hidden();
    [[nodiscard]] bool splash_closed() const { return splash_closed_; }

    /// Any text but a mode's name is taken as always_tray.
    void set_window_mode(const std::string& mode);
    void set_close_on_x(bool close);
    /// Keeps the main window on its monitor, given the size that the page gives it.
    void clamp_to_screen(double logical_width, double logical_height);

    /// The close button: ends the program, or hides or minimises the window, by the window mode.
    void on_close_requested();
    void on_moved(Point corner);
    /// The window came onto the screen, however it was shown: the splash's end, the tray, a second start,
    /// or its page answering a hotkey.
    void on_shown();

    /// Shows, un-minimises and focuses the main window; `tag` opens the log line of a failed step.
    void bring_to_front(std::string_view tag = {});
    [[nodiscard]] bool is_always_tray();
    [[nodiscard]] WindowMode window_mode();

    /// The ordinary exit sequence: stop the services, then end the event loop with code 0.
    void quit();
    void restart();
    [[nodiscard]] bool quitting() const { return quitting_; }

private:
    std::optional<Point> saved_target(Rect frame);

    Shell& shell_;
    MainWindowHooks hooks_;
    Guarded<WindowMode> window_mode_{"Window mode", WindowMode::always_tray};
    Guarded<bool> close_on_x_{"Close on X", false};
    std::atomic<bool> splash_closed_ = false;
    std::atomic<bool> quitting_ = false;
};

}  // namespace bw
