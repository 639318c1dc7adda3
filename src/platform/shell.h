#pragma once

#include "base/json_codec.h"
#include "base/result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

/// Screen geometry in physical pixels.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Rect&) const = default;
};

struct Monitor {
    Rect area;
    /// Physical pixels per logical pixel.
    double scale = 1;
};

/// A window that the program adds while it runs: frameless, translucent, above all others and without a
/// taskbar button. It is created hidden, off every screen.
struct OverlayWindowSpec {
    std::string label;
    std::string page;          ///< such as "index.html#result-overlay"
    std::int32_t width = 200;  ///< logical pixels
    std::int32_t height = 60;
    bool resizable = false;
    /// A window that is not focusable never takes the keyboard, neither when shown nor when clicked.
    bool focusable = false;
};

/// Whether a window is on screen, and whether it is shrunk to the taskbar.
struct WindowState {
    bool visible = false;
    bool minimized = false;
};

enum class WindowAction { show, hide, minimize, unminimize, focus, show_taskbar_button, hide_taskbar_button };

/// The windows and the pages in them. Callable from any thread; hold no lock across a call.
/// Windows are named by their label, such as "main".
class Shell {
public:
    virtual ~Shell() = default;

    /// Sends an event to every page, without waiting. `payload` is JSON text.
    virtual void emit_json(std::string_view event, std::string payload) = 0;
    /// Sends an event to the page of one window only.
    virtual void emit_json_to(std::string_view label, std::string_view event, std::string payload) = 0;

    virtual bool has_window(std::string_view label) = 0;
    virtual Result<> act(std::string_view label, WindowAction action) = 0;
    virtual Result<WindowState> window_state(std::string_view label) = 0;
    /// The outer rectangle, frame included.
    virtual Result<Rect> window_frame(std::string_view label) = 0;
    /// Moves the outer top-left corner.
    virtual Result<> move_window(std::string_view label, Point top_left) = 0;
    virtual Result<> close_window(std::string_view label) = 0;

    /// Adds a window; fails when one with that label exists.
    virtual Result<> open_overlay(const OverlayWindowSpec& spec) = 0;
    /// Sets the inner size, in logical pixels.
    virtual Result<> resize_window(std::string_view label, std::int32_t width, std::int32_t height) = 0;
    /// Shows the window above all others without activating it, where it stands. It stays above them.
    virtual Result<> show_on_top(std::string_view label) = 0;
    /// Lets other windows cover the window again, until the next `show_on_top`. Changes nothing else.
    virtual Result<> leave_top(std::string_view label) = 0;
    /// Lets an overlay take the keyboard, and takes it when the overlay is shown; or gives that up again.
    virtual Result<> set_focusable(std::string_view label, bool focusable) = 0;
    /// Runs a script in the window's page, without waiting for it.
    virtual Result<> run_script(std::string_view label, std::string_view script) = 0;

    /// Hears an event that a page emits to everyone; `payload` is JSON text. The handler runs on the GUI
    /// thread and must not wait. Answers the id for `stop_listening`.
    using EventHandler = std::function<void(std::string_view payload)>;
    virtual std::uint64_t listen(std::string_view event, EventHandler handler) = 0;
    virtual void stop_listening(std::uint64_t id) = 0;

    /// Every monitor; the primary one first.
    virtual std::vector<Monitor> monitors() = 0;
    virtual Point cursor_position() = 0;

    /// Ends the event loop; the process then ends with `code`.
    virtual void exit(int code) = 0;
    /// Starts the program anew and ends this process.
    virtual void restart() = 0;

    void emit_event(std::string_view event) { emit_json(event, "null"); }

    template <class Payload>
    void emit_event(std::string_view event, const Payload& payload) {
        emit_json(event, to_json_text(payload));
    }
};

}  // namespace bw
