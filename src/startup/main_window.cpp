#include "startup/main_window.h"

#include "base/log.h"
#include "startup/placement.h"

#include <algorithm>
#include <cmath>

namespace bw {
namespace {

/// Used when the window cannot say how large it is.
constexpr Rect fallback_frame{0, 0, 540, 200};

}  // namespace

void MainWindow::close_splash() {
    log::info("[close_splash] called");
    if (splash_closed_.exchange(true)) {
        log::info("[close_splash] already closed, skipping");
        return;
    }
    if (shell_.has_window(main_label)) {
        const Rect frame = shell_.window_frame(main_label).value_or(fallback_frame);
        auto target = saved_target(frame);
        if (!target) {
            const auto monitors = shell_.monitors();
            if (!monitors.empty()) target = placement::centred(monitors.front(), frame.width);
        }
        if (target) (void)shell_.move_window(main_label, *target);
        (void)shell_.act(main_label, WindowAction::show);
        (void)shell_.act(main_label, WindowAction::focus);
        if (is_always_tray()) (void)shell_.act(main_label, WindowAction::hide_taskbar_button);
    }
    if (shell_.has_window(splash_label)) (void)shell_.close_window(splash_label);
    hooks_.shown();
}

std::optional<Point> MainWindow::saved_target(Rect frame) {
    const auto saved = hooks_.saved_position();
    if (!saved) return std::nullopt;
    frame.x = saved->x;
    frame.y = saved->y;
    if (placement::is_visible(shell_.monitors(), frame)) {
        log::info("[close_splash] restoring saved position ({}, {})", saved->x, saved->y);
        return saved;
    }
    log::info("[close_splash] saved position ({}, {}) is off-screen, centering", saved->x, saved->y);
    return std::nullopt;
}

void MainWindow::start_hidden() {
    log::info("[setup] Started with --minimized flag (autostart)");
    if (shell_.has_window(splash_label)) (void)shell_.close_window(splash_label);
    if (shell_.has_window(main_label)) {
        (void)shell_.act(main_label, WindowAction::hide);
        (void)shell_.act(main_label, WindowAction::hide_taskbar_button);
    }
    splash_closed_ = true;
}

void MainWindow::set_window_mode(const std::string& mode) {
    const WindowMode parsed = parse_enum<WindowMode>(mode).value_or(WindowMode::always_tray);
    window_mode_.if_sound([&](WindowMode& stored) { stored = parsed; });
    if (shell_.has_window(main_label))
        (void)shell_.act(main_label, parsed == WindowMode::always_tray ? WindowAction::hide_taskbar_button
                                                                       : WindowAction::show_taskbar_button);
}

void MainWindow::set_close_on_x(bool close) {
    close_on_x_.if_sound([&](bool& stored) { stored = close; });
}

bool MainWindow::is_always_tray() {
    return window_mode_.read_or(false, [](WindowMode mode) { return mode == WindowMode::always_tray; });
}

WindowMode MainWindow::window_mode() {
    return window_mode_.read_or(WindowMode::always_tray, [](WindowMode mode) { return mode; });
}

void MainWindow::clamp_to_screen(double logical_width, double logical_height) {
    if (!shell_.has_window(main_label)) return;
    const auto frame = shell_.window_frame(main_label);
    if (!frame) return;
    const Point corner{frame->x, frame->y};
    const auto monitor = placement::monitor_at(shell_.monitors(), corner);
    if (!monitor) return;
    // A window larger than its monitor would keep its far end out of reach; it shrinks to fit, and the page
    // scrolls what no longer fits.
    const auto fit = [&](double logical, std::int32_t available) {
        return std::min(logical, std::floor(available / monitor->scale));
    };
    const double width = fit(logical_width, monitor->area.width);
    const double height = fit(logical_height, monitor->area.height);
    if (width < logical_width || height < logical_height)
        (void)shell_.resize_window(main_label, static_cast<std::int32_t>(width),
                                   static_cast<std::int32_t>(height));
    const Point moved = placement::clamped(corner, placement::to_physical(width, monitor->scale),
                                           placement::to_physical(height, monitor->scale), monitor->area);
    if (moved != corner) (void)shell_.move_window(main_label, moved);
}

void MainWindow::on_close_requested() {
    if (close_on_x_.read_or(false, [](bool close) { return close; })) return quit();
    const auto mode = window_mode_.read_or(WindowMode::always_tray, [](WindowMode stored) { return stored; });
    (void)shell_.act(main_label,
                     mode == WindowMode::always_taskbar ? WindowAction::minimize : WindowAction::hide);
}

void MainWindow::on_moved(Point corner) {
    if (hooks_.saved_position() != corner) hooks_.remember_position(corner);
}

void MainWindow::on_shown() {
    hooks_.shown();
}

void MainWindow::bring_to_front(std::string_view tag) {
    if (!shell_.has_window(main_label)) return;
    const auto step = [&](WindowAction action, std::string_view what) {
        if (const auto done = shell_.act(main_label, action); !done && !tag.empty())
            log::warn("[{}] Failed to {} window: {}", tag, what, done.error());
    };
    step(WindowAction::show, "show");
    step(WindowAction::unminimize, "unminimize");
    step(WindowAction::focus, "focus");
    if (is_always_tray()) (void)shell_.act(main_label, WindowAction::hide_taskbar_button);
}

void MainWindow::quit() {
    hooks_.stop_services();
    quitting_ = true;
    shell_.exit(0);
}

void MainWindow::restart() {
    hooks_.stop_services();
    shell_.restart();
}

}  // namespace bw
