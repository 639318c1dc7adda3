/*
 * Models the desktop as a map from label to window record, next to a small event bus. Calls such
 * as act() and move_window() look the label up through find() under the state lock, change the
 * record and add a line to the action log; an unknown label fails and logs nothing. Emitted events
 * are stored for the test, and only page_emits() calls listeners. emit_json_to() joins the two:
 * when its target is an overlay whose page answers, it emits "overlay-ready" on the same thread
 * before it returns.
 */
#pragma once

#include "base/guarded.h"
#include "platform/shell.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bw {

/// Windows as plain records. Every window action is written down in order, as "main: show".
class FakeShell final : public Shell {
public:
    struct Window {
        Rect frame;
        bool visible = false;
        bool minimized = false;
        bool taskbar_button = true;
        /// Above all other windows, as `show_on_top` leaves it.
        bool on_top = false;
        /// Set for windows that `open_overlay` made.
        std::optional<OverlayWindowSpec> overlay;
        // Kept apart from `frame`: resize_window() changes these two and leaves the frame alone,
        // and add_window() leaves them 0.
        std::int32_t width = 0;  ///< logical, as `resize_window` left it
        std::int32_t height = 0;
        // In the order received; they are stored and not executed.
        std::vector<std::string> scripts;
        /// Whether the page answers each event sent to it with "overlay-ready", as a working page does.
        bool page_answers = true;
    };

    // Stores the event and calls no listener, so a handler added with listen() hears only what
    // page_emits() sends.
    void emit_json(std::string_view event, std::string payload) override {
        events_.lock()->emplace_back(event, std::move(payload));
    }

    void emit_json_to(std::string_view label, std::string_view event, std::string payload) override {
        // Sending "tick" to "main" is stored as "main:tick", even when there is no such window.
        events_.lock()->emplace_back(fmt::format("{}:{}", label, event), std::move(payload));
        bool answers = false;
        {
            // The inner scope gives up the state lock before page_emits() runs the handlers. A
            // handler may call back into this shell, say to show the window that just became
            // ready, and needs that same lock.
            auto state = state_.lock();
            const auto window = state->windows.find(label);
            // Windows made by add_window() have no overlay spec, so they do not answer.
            answers = window != state->windows.end() && window->second.overlay && window->second.page_answers;
        }
        // A page answers at once, before the sender could start listening.
        if (answers) page_emits("overlay-ready", fmt::format(R"({{"label":"{}"}})", label));
    }

    /// An event that a page sends to everyone.
    void page_emits(std::string_view event, std::string_view payload) {
        // Matching handlers are collected from a copy and called with no lock held, so a handler
        // may itself call listen() or stop_listening(). One that is removed during the round is
        // still called in it. They run in the order they were registered, since the map is sorted
        // by rising id.
        std::vector<EventHandler> handlers;
        for (const auto& [id, listener] : listeners_.copy())
            if (listener.first == event) handlers.push_back(listener.second);
        for (const auto& handler : handlers) handler(payload);
    }

    std::uint64_t listen(std::string_view event, EventHandler handler) override {
        auto listeners = listeners_.lock();
        // Ids start at 1 and are not reused after stop_listening().
        listeners->emplace(++next_listener_, std::pair{std::string(event), std::move(handler)});
        return next_listener_;
    }

    // An id that is not registered, or was removed before, is ignored.
    void stop_listening(std::uint64_t id) override { listeners_.lock()->erase(id); }

    std::size_t listener_count() { return listeners_.lock()->size(); }

    Result<> open_overlay(const OverlayWindowSpec& spec) override {
        auto state = state_.lock();
        // Both checks come before any change, so a failed open leaves neither a window nor a log
        // line. A duplicate label is reported first, even while windows are refused.
        if (state->windows.contains(spec.label)) return fail("there is a window {} already", spec.label);
        if (state->refuse_windows) return fail("the desktop refused the window");
        // The window starts invisible and far off the screen at -10000, -10000; it takes
        // move_window() to place it and show_on_top() or act() to show it.
        state->windows[spec.label] = {.frame = {-10000, -10000, spec.width, spec.height},
                                      .taskbar_button = false,
                                      .overlay = spec,
                                      .width = spec.width,
                                      .height = spec.height,
                                      .page_answers = state->pages_answer};
        state->log.push_back(fmt::format("{}: open", spec.label));
        return {};
    }

    Result<> resize_window(std::string_view label, std::int32_t width, std::int32_t height) override {
        auto state = state_.lock();
        TRY_ASSIGN(Window* const window, find(*state, label));
        window->width = width;
        window->height = height;
        state->log.push_back(fmt::format("{}: size {} {}", label, width, height));
        return {};
    }

    // Sets both flags, while the plain show action sets only `visible`. Hiding the window later
    // leaves `on_top` set until leave_top() clears it.
    Result<> show_on_top(std::string_view label) override {
        auto state = state_.lock();
        TRY_ASSIGN(Window* const window, find(*state, label));
        window->visible = true;
        window->on_top = true;
        state->log.push_back(fmt::format("{}: show on top", label));
        return {};
    }

    Result<> leave_top(std::string_view label) override {
        auto state = state_.lock();
        TRY_ASSIGN(Window* const window, find(*state, label));
        window->on_top = false;
        state->log.push_back(fmt::format("{}: leave top", label));
        return {};
    }

    Result<> set_focusable(std::string_view label, bool focusable) override {
        auto state = state_.lock();
        // Looked up only so that an unknown label fails; whether the window can take focus is
        // logged, not stored.
        TRY(find(*state, label));
        state->log.push_back(fmt::format("{}: {}", label, focusable ? "focusable" : "not focusable"));
        return {};
    }

    Result<> run_script(std::string_view label, std::string_view script) override {
        auto state = state_.lock();
        TRY_ASSIGN(Window* const window, find(*state, label));
        // Scripts go to the window's own list and not to the action log, so actions() does not
        // show them.
        window->scripts.emplace_back(script);
        return {};
    }

    /// Every event's name and payload, one a line.
    std::string everything_emitted() {
        std::string text;
        for (const auto& [name, payload] : events_.copy()) text += fmt::format("{} {}\n", name, payload);
        return text;
    }

    /// The payloads of the events of one name, oldest first. An event for one window is "label:name".
    std::vector<Json> emitted(std::string_view event) {
        std::vector<Json> payloads;
        for (const auto& [name, payload] : events_.copy())
            if (name == event) payloads.push_back(parse_json(payload).value());
        return payloads;
    }

    bool has_window(std::string_view label) override {
        return state_.lock()->windows.contains(std::string(label));
    }

    Result<> act(std::string_view label, WindowAction action) override {
        auto state = state_.lock();
        TRY_ASSIGN(Window* const window, find(*state, label));
        // Indexed by the number of the action, so the order must match the enumerators of
        // WindowAction. A number past the end makes at() throw before anything is logged or
        // changed.
        constexpr std::array names{
            "show", "hide", "minimize", "unminimize", "focus", "show_taskbar_button", "hide_taskbar_button"};
        state->log.push_back(fmt::format("{}: {}", label, names.at(static_cast<std::size_t>(action))));
        switch (action) {
            case WindowAction::show: window->visible = true; break;
            case WindowAction::hide: window->visible = false; break;
            case WindowAction::minimize: window->minimized = true; break;
            case WindowAction::unminimize: window->minimized = false; break;
            // Focus shows only in the log; no record says which window has it.
            case WindowAction::focus: break;
            case WindowAction::show_taskbar_button: window->taskbar_button = true; break;
            case WindowAction::hide_taskbar_button: window->taskbar_button = false; break;
        }
        return {};
    }

    Result<WindowState> window_state(std::string_view label) override {
        auto state = state_.lock();
        TRY_ASSIGN(const Window* const window, find(*state, label));
        return WindowState{.visible = window->visible, .minimized = window->minimized};
    }

    Result<Rect> window_frame(std::string_view label) override {
        auto state = state_.lock();
        TRY_ASSIGN(const Window* const window, find(*state, label));
        return window->frame;
    }

    Result<> move_window(std::string_view label, Point top_left) override {
        auto state = state_.lock();
        TRY_ASSIGN(Window* const window, find(*state, label));
        // Only the corner moves; the width and height of the frame stay.
        window->frame.x = top_left.x;
        window->frame.y = top_left.y;
        state->log.push_back(fmt::format("{}: move {} {}", label, top_left.x, top_left.y));
        return {};
    }

    Result<> close_window(std::string_view label) override {
        auto state = state_.lock();
        // Makes a second close of the same window fail, where erase() alone would pass over it
        // silently.
        TRY(find(*state, label));
        state->windows.erase(std::string(label));
        state->log.push_back(fmt::format("{}: close", label));
        return {};
    }

    std::vector<Monitor> monitors() override { return state_.lock()->monitors; }
    Point cursor_position() override { return state_.lock()->cursor; }

    // Only noted for exit_code(); the test process goes on and the caller gets control back.
    void exit(int code) override { state_.lock()->exit_code = code; }
    void restart() override { state_.lock()->restarted = true; }

    // What a test sets up and reads back.
    void add_window(const std::string& label, Rect frame) {
        // Replaces a record with the same label, so its flags and scripts return to their
        // defaults. Nothing is logged.
        state_.lock()->windows[label] = {.frame = frame};
    }
    // Returns a copy, a snapshot that later calls do not change; at() throws for an unknown label.
    Window window(const std::string& label) { return state_.lock()->windows.at(label); }
    void set_monitors(std::vector<Monitor> monitors) { state_.lock()->monitors = std::move(monitors); }
    std::vector<std::string> actions() { return state_.lock()->log; }
    // Lets a test drop the lines of its setup; windows and stored events stay.
    void clear_actions() { state_.lock()->log.clear(); }
    void set_cursor(Point cursor) { state_.lock()->cursor = cursor; }
    /// For windows opened from now on.
    void set_pages_answer(bool answer) { state_.lock()->pages_answer = answer; }
    void set_refuse_windows(bool refuse) { state_.lock()->refuse_windows = refuse; }
    std::optional<int> exit_code() { return state_.lock()->exit_code; }
    bool restarted() { return state_.lock()->restarted; }

private:
    // One guard covers all of this, so a change to a window and its log line are seen together.
    struct State {
        // std::less<> lets find() search by string_view without building a std::string.
        std::map<std::string, Window, std::less<>> windows;
        // One monitor at the origin with scale 1, so code that places windows works without a call
        // to set_monitors().
        std::vector<Monitor> monitors{{.area = {0, 0, 1920, 1080}, .scale = 1}};
        Point cursor;
        std::vector<std::string> log;
        std::optional<int> exit_code;
        bool restarted = false;
        bool pages_answer = true;
        bool refuse_windows = false;
    };

    // The pointer leads into the map, so callers keep the state locked for as long as they use it.
    static Result<Window*> find(State& state, std::string_view label) {
        const auto window = state.windows.find(label);
        if (window == state.windows.end()) return fail("no window {}", label);
        return &window->second;
    }

    Guarded<std::vector<std::pair<std::string, std::string>>> events_{"Events"};
    Guarded<State> state_{"Windows"};
    Guarded<std::map<std::uint64_t, std::pair<std::string, EventHandler>>> listeners_{"Listeners"};
    // Read and raised only while `listeners_` is locked, which is why it has no guard of its own.
    std::uint64_t next_listener_ = 0;
};

}  // namespace bw
