/*
 * Carries requests about windows, screens and the program's end to the GUI thread, where Qt's
 * widgets have to be used. Requests that need an answer go through `on_gui`, look their window up
 * by label and hand back a value or an error; events, exit and restart are only posted, and the
 * caller goes on. Windows, profile and listeners live in the shared desktop state. The listeners
 * have a lock of their own because they are added and removed on the calling thread.
 */
#include "base/log.h"
#include "platform/qt/desktop_state.h"
#include "platform/qt/overlay_window.h"
#include "platform/session.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QWebEnginePage>

namespace bw {
namespace {

// Turns logical pixels into physical ones and cuts each number toward zero: at scale 1.25 a width
// of 1281 is 1601.25 and becomes 1601.
Rect physical(const QRect& area, double scale) {
    return {static_cast<std::int32_t>(area.x() * scale), static_cast<std::int32_t>(area.y() * scale),
            static_cast<std::int32_t>(area.width() * scale),
            static_cast<std::int32_t>(area.height() * scale)};
}

class QtShell final : public Shell {
public:
    explicit QtShell(Desktop::State& state) : state_(state) {}

    void emit_json(std::string_view event, std::string payload) override {
        emit_json_to({}, event, std::move(payload));
    }

    void emit_json_to(std::string_view label, std::string_view event, std::string payload) override {
        // The closure may run after this call has returned, so it owns converted copies; the
        // caller's views need not live that long.
        state_.post([this, target = to_qt(label), name = to_qt(event), body = to_qt(payload)] {
            state_.deliver(target, name, body);
        });
    }

    bool has_window(std::string_view label) override {
        // When the GUI call itself fails, the window counts as absent.
        return state_
            .on_gui<bool>([this, label = std::string(label)]() -> Result<bool> {
                return state_.windows.contains(label);
            })
            .value_or(false);
    }

    Result<> act(std::string_view label, WindowAction action) override {
        return state_.on_gui<void>([this, label = std::string(label), action]() -> Result<> {
            // An unknown label ends the call here with the lookup's error, and so it does in the
            // other methods that work on a named window.
            TRY_ASSIGN(PageWindow* const window, state_.window(label));
            switch (action) {
                case WindowAction::show: window->show(); break;
                case WindowAction::hide: window->hide(); break;
                case WindowAction::minimize: window->showMinimized(); break;
                case WindowAction::unminimize:
                    // Clears one bit and keeps the others, so a window that was maximized before
                    // it was minimized comes back maximized: the states 1 and 2 together are 3,
                    // and 2 remains.
                    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                    break;
                case WindowAction::focus:
                    window->raise();
                    window->activateWindow();
                    break;
                case WindowAction::show_taskbar_button:
                    set_flag_keeping_visibility(*window, Qt::Tool, false);
                    break;
                case WindowAction::hide_taskbar_button:
                    set_flag_keeping_visibility(*window, Qt::Tool, true);
                    break;
            }
            return {};
        });
    }

    Result<WindowState> window_state(std::string_view label) override {
        return state_.on_gui<WindowState>([this, label = std::string(label)]() -> Result<WindowState> {
            TRY_ASSIGN(PageWindow* const window, state_.window(label));
            return WindowState{.visible = window->isVisible(), .minimized = window->isMinimized()};
        });
    }

    Result<Rect> window_frame(std::string_view label) override {
        return state_.on_gui<Rect>([this, label = std::string(label)]() -> Result<Rect> {
            TRY_ASSIGN(PageWindow* const window, state_.window(label));
            return physical(window->frameGeometry(), window->scale());
        });
    }

    Result<> move_window(std::string_view label, Point corner) override {
        return state_.on_gui<void>([this, label = std::string(label), corner]() -> Result<> {
            TRY_ASSIGN(PageWindow* const window, state_.window(label));
            // Qt moves windows in logical pixels, so the physical corner is divided, and QPoint
            // rounds to the nearest whole number: 1001 at scale 1.5 is 667.33 and becomes 667.
            window->move(QPoint(corner.x, corner.y) / window->scale());
            return {};
        });
    }

    Result<> close_window(std::string_view label) override {
        return state_.on_gui<void>([this, label = std::string(label)]() -> Result<> {
            TRY_ASSIGN(PageWindow* const window, state_.window(label));
            // The label leaves the table first, so that from here on it finds nothing and is free
            // for a new window, while the pointer taken above still serves to end the old one. A
            // plain close would only ask, hence `dispose`.
            state_.windows.erase(state_.windows.find(label));
            window->dispose();
            return {};
        });
    }

    Result<> open_overlay(const OverlayWindowSpec& spec) override {
        return state_.on_gui<void>([this, spec]() -> Result<> {
            // The check runs on the GUI thread together with the opening, so two callers cannot
            // both find the label free.
            if (state_.windows.contains(spec.label)) return fail("there is a window {} already", spec.label);
            if (!state_.profile) return fail("the desktop is not open yet");
            PageWindow* const window = state_.open_window({.label = spec.label,
                                                           .page = spec.page,
                                                           .width = spec.width,
                                                           .height = spec.height,
                                                           .resizable = spec.resizable});
            make_overlay(*window, spec.focusable);
            return {};
        });
    }

    Result<> resize_window(std::string_view label, std::int32_t width, std::int32_t height) override {
        return state_.on_gui<void>([this, label = std::string(label), width, height]() -> Result<> {
            TRY_ASSIGN(PageWindow* const window, state_.window(label));
            // Equal bounds mark a window of fixed size, which a plain resize could not change:
            // fixed at 200 by 60 and asked for 200 by 120, it would be held at 60. `setFixedSize`
            // moves both bounds along with the size.
            if (window->minimumSize() == window->maximumSize())
                window->setFixedSize(width, height);
            else
                window->resize(width, height);
            return {};
        });
    }

    Result<> show_on_top(std::string_view label) override {
        return state_.on_gui<void>([this, label = std::string(label)]() -> Result<> {
            TRY_ASSIGN(PageWindow* const window, state_.window(label));
            return show_overlay_on_top(*window);
        });
    }

    Result<> leave_top(std::string_view label) override {
        return state_.on_gui<void>([this, label = std::string(label)]() -> Result<> {
            TRY_ASSIGN(PageWindow* const window, state_.window(label));
            // The qualifier reaches the free function; the bare name would find this method.
            bw::leave_top(*window);
            return {};
        });
    }

    Result<> set_focusable(std::string_view label, bool focusable) override {
        return state_.on_gui<void>([this, label = std::string(label), focusable]() -> Result<> {
            TRY_ASSIGN(PageWindow* const window, state_.window(label));
            set_overlay_focusable(*window, focusable);
            return {};
        });
    }

    Result<> run_script(std::string_view label, std::string_view script) override {
        return state_.on_gui<void>([this, label = std::string(label), script = to_qt(script)]() -> Result<> {
            TRY_ASSIGN(PageWindow* const window, state_.window(label));
            // The script runs later in the page, so success means only that the window was found,
            // not that the script worked.
            window->page()->runJavaScript(script);
            return {};
        });
    }

    std::uint64_t listen(std::string_view event, EventHandler handler) override {
        const std::scoped_lock hold(state_.listeners_lock);
        state_.listeners.emplace(++state_.next_listener, std::pair{to_qt(event), std::move(handler)});
        // Read while the lock is still held; after its release another thread could have raised
        // the counter, and the caller would get that listener's id.
        return state_.next_listener;
    }

    void stop_listening(std::uint64_t id) override {
        const std::scoped_lock hold(state_.listeners_lock);
        state_.listeners.erase(id);
    }

    std::vector<Monitor> monitors() override {
        return state_
            .on_gui<std::vector<Monitor>>([]() -> Result<std::vector<Monitor>> {
                std::vector<Monitor> monitors;
                QList<QScreen*> screens = QGuiApplication::screens();
                // Moves the primary screen to the front: from B, A with A as primary comes A, B.
                // With no primary screen a null pointer is put in front, which the check in the
                // loop skips.
                screens.removeAll(QGuiApplication::primaryScreen());
                screens.prepend(QGuiApplication::primaryScreen());
                for (const QScreen* screen : screens)
                    if (screen)
                        monitors.push_back({physical(screen->geometry(), screen->devicePixelRatio()),
                                            screen->devicePixelRatio()});
                return monitors;
            })
            .value_or(std::vector<Monitor>{});
    }

    Point cursor_position() override {
        return state_
            .on_gui<Point>([]() -> Result<Point> {
                const QPoint at = QCursor::pos();
                const QScreen* const screen = QGuiApplication::screenAt(at);
                // A point that lies on no screen keeps its logical numbers. Otherwise both are
                // scaled and cut: 100, 50 at 1.25 becomes 125, 62.
                const double scale = screen ? screen->devicePixelRatio() : 1.0;
                return Point{static_cast<std::int32_t>(at.x() * scale),
                             static_cast<std::int32_t>(at.y() * scale)};
            })
            .value_or(Point{});
    }

    void exit(int code) override {
        // Asks the main event loop to return with `code`; the calling thread carries on meanwhile.
        state_.post([code] { QCoreApplication::exit(code); });
    }

    void restart() override {
        state_.post([this] {
            // The new start must not find this one still answering.
            state_.instances.close();
            QStringList arguments = QCoreApplication::arguments();
            // The first argument is the program's own name, which `setProgram` already supplies;
            // left in, it would reach the new start as an extra argument.
            arguments.removeFirst();
            // The new start waits until this one has ended before it touches anything.
            QProcess successor;
            successor.setProgram(QCoreApplication::applicationFilePath());
            successor.setArguments(arguments);
            // The environment that is set replaces the whole one of the child, so it starts from a
            // copy of ours and gains the process id that the new start has to wait for.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(native::replaced_start_variable),
                               QString::number(QCoreApplication::applicationPid()));
            successor.setProcessEnvironment(environment);
            // Started detached, so that the child outlives this process. A failed start is logged,
            // and this process ends all the same.
            if (!successor.startDetached()) log::error("[tray] Failed to start the program again");
            QCoreApplication::exit(0);
        });
    }

private:
    // Must outlive the shell, and the shell must outlive the work it has posted, which reaches
    // both through a bare `this`.
    Desktop::State& state_;
};

}  // namespace

// Changing a flag makes Qt hide a visible window, so its visibility is noted before and restored
// after; a hidden window stays hidden. When the native window exists and the flag already has the
// wanted value, nothing is touched, which spares the window a needless hide and show.
void set_flag_keeping_visibility(QWidget& window, Qt::WindowType flag, bool on) {
    if (window.testAttribute(Qt::WA_WState_Created) && window.windowFlags().testFlag(flag) == on) return;
    const bool visible = window.isVisible();
    window.setWindowFlag(flag, on);
    if (visible) window.show();
}

std::shared_ptr<Shell> make_qt_shell(Desktop::State& state) {
    return std::make_shared<QtShell>(state);
}

}  // namespace bw
