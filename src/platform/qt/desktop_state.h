#pragma once

// What the desktop's parts share on the GUI thread: the application, its windows and the core's listeners.

#include "base/result.h"
#include "platform/qt/bridge.h"
#include "platform/qt/desktop.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/page_window.h"
#include "platform/qt/qt_text.h"

#include <QApplication>
#include <QJsonArray>
#include <QLocalServer>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWebEngineProfile>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace bw {

struct Desktop::State {
    explicit State(int& argc, char** argv) : application(argc, argv) {}

    QApplication application;
    QLocalServer instances;
    QWebEngineProfile* profile = nullptr;
    std::map<std::string, PageWindow*, std::less<>> windows;
    std::unique_ptr<QSystemTrayIcon> tray;
    std::unique_ptr<QMenu> tray_menu;
    DesktopCallbacks callbacks;
    std::shared_ptr<Shell> shell;
    std::shared_ptr<Clipboard> clipboard;
    /// The core's listeners to the pages' events, which any thread may add to.
    std::mutex listeners_lock;
    std::map<std::uint64_t, std::pair<QString, Shell::EventHandler>> listeners;
    std::uint64_t next_listener = 0;
    /// Set once the event loop has ended: calls from other threads then fail instead of waiting.
    std::atomic<bool> ended = false;

    bool on_gui_thread() const { return QThread::currentThread() == application.thread(); }

    /// Runs `work` on the GUI thread and waits for its result. A caller that stops waiting when the loop
    /// ends leaves `work` queued, so `work` owns copies of what it uses.
    template <class T>
    Result<T> on_gui(std::function<Result<T>()> work) {
        return run_on_thread_of(application, ended, std::move(work));
    }

    void post(std::function<void()> work) {
        QMetaObject::invokeMethod(&application, std::move(work), Qt::QueuedConnection);
    }

    Result<PageWindow*> window(std::string_view label) {
        const auto found = windows.find(label);
        if (found == windows.end()) return fail("there is no window {}", label);
        return found->second;
    }

    void deliver(const QString& target, const QString& event, const QString& payload) {
        for (const auto& [label, window] : windows) {
            if (!target.isEmpty() && window->label() != target) continue;
            if (auto* const bridge = window->findChild<Bridge*>()) emit bridge->delivered(event, payload);
        }
    }

    /// A page's event to everyone also reaches the core.
    void hear(const QString& event, const QString& payload) {
        std::vector<Shell::EventHandler> handlers;
        {
            const std::scoped_lock hold(listeners_lock);
            for (const auto& [id, listener] : listeners)
                if (listener.first == event) handlers.push_back(listener.second);
        }
        const std::string text = from_qt(payload);
        for (const auto& handler : handlers) handler(text);
    }

    PageWindow* open_window(const WindowSpec& spec);
    void window_operation(PageWindow& window, Bridge& bridge, int id, const QString& operation,
                          const QJsonArray& args);
};

/// Shows or hides a window's flag without losing whether the window was visible.
void set_flag_keeping_visibility(QWidget& window, Qt::WindowType flag, bool on);

/// The core's `Shell`, over the windows of `state`.
std::shared_ptr<Shell> make_qt_shell(Desktop::State& state);

}  // namespace bw
