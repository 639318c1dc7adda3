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
    };

    void emit_json(std::string_view event, std::string payload) override {
        events_.lock()->emplace_back(event, std::move(payload));
    }

    void emit_json_to(std::string_view label, std::string_view event, std::string payload) override {
        events_.lock()->emplace_back(fmt::format("{}:{}", label, event), std::move(payload));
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
        constexpr std::array names{
            "show", "hide", "minimize", "unminimize", "focus", "show_taskbar_button", "hide_taskbar_button"};
        state->log.push_back(fmt::format("{}: {}", label, names.at(static_cast<std::size_t>(action))));
        switch (action) {
            case WindowAction::show: window->visible = true; break;
            case WindowAction::hide: window->visible = false; break;
            case WindowAction::minimize: window->minimized = true; break;
            case WindowAction::unminimize: window->minimized = false; break;
            case WindowAction::focus: break;
            case WindowAction::show_taskbar_button: window->taskbar_button = true; break;
            case WindowAction::hide_taskbar_button: window->taskbar_button = false; break;
        }
        return {};
    }

    Result<Rect> window_frame(std::string_view label) override {
        auto state = state_.lock();
        TRY_ASSIGN(const Window* const window, find(*state, label));
        return window->frame;
    }

    Result<> move_window(std::string_view label, Point top_left) override {
        auto state = state_.lock();
        TRY_ASSIGN(Window* const window, find(*state, label));
        window->frame.x = top_left.x;
        window->frame.y = top_left.y;
        state->log.push_back(fmt::format("{}: move {} {}", label, top_left.x, top_left.y));
        return {};
    }

    Result<> close_window(std::string_view label) override {
        auto state = state_.lock();
        TRY(find(*state, label));
        state->windows.erase(std::string(label));
        state->log.push_back(fmt::format("{}: close", label));
        return {};
    }

    std::vector<Monitor> monitors() override { return state_.lock()->monitors; }
    Point cursor_position() override { return state_.lock()->cursor; }

    void exit(int code) override { state_.lock()->exit_code = code; }
    void restart() override { state_.lock()->restarted = true; }

    // What a test sets up and reads back.
    void add_window(const std::string& label, Rect frame) {
        state_.lock()->windows[label] = {.frame = frame};
    }
    Window window(const std::string& label) { return state_.lock()->windows.at(label); }
    void set_monitors(std::vector<Monitor> monitors) { state_.lock()->monitors = std::move(monitors); }
    std::vector<std::string> actions() { return state_.lock()->log; }
    std::optional<int> exit_code() { return state_.lock()->exit_code; }
    bool restarted() { return state_.lock()->restarted; }

private:
    struct State {
        std::map<std::string, Window, std::less<>> windows;
        std::vector<Monitor> monitors{{.area = {0, 0, 1920, 1080}, .scale = 1}};
        Point cursor;
        std::vector<std::string> log;
        std::optional<int> exit_code;
        bool restarted = false;
    };

    static Result<Window*> find(State& state, std::string_view label) {
        const auto window = state.windows.find(label);
        if (window == state.windows.end()) return fail("no window {}", label);
        return &window->second;
    }

    Guarded<std::vector<std::pair<std::string, std::string>>> events_{"Events"};
    Guarded<State> state_{"Windows"};
};

}  // namespace bw
