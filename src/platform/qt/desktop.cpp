/*
 * Runs the desktop side of the program: its web page windows, the tray icon, the channel by which
 * a second start reaches the first, and the event loop. `prepare` has to run before the
 * constructor, because Qt reads those settings while the application object is built. `open`
 * stores the callbacks and the profile and then makes the windows, and `add_tray` gives its icon
 * to the windows that exist by then. Requests from a page pass through its Bridge to the core's
 * callbacks, to other pages or to `window_operation`, and are answered under the id they came
 * with. The shared State owns the windows, and the destructor takes them down before the profile
 * they use.
 */
#include "platform/qt/desktop.h"

#include "base/crypto.h"
#include "base/log.h"
#include "platform/clipboard.h"
#include "platform/qt/bridge.h"
#include "platform/qt/clipboard.h"
#include "platform/qt/desktop_state.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/overlay_window.h"
#include "platform/qt/own_origin.h"
#include "platform/qt/page_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>

namespace bw {
namespace {

/// Between a renderer's end and the page's new start, so that one that fails at once cannot spin.
constexpr int reload_pause = 1000;

/// The pages set their own zoom; the engine's zoom by Ctrl and the mouse wheel would undo it.
class ZoomWheelFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application object, so it sees an event before the widget or window it is
    // meant for. Returning true ends the event there; a wheel turn without Ctrl goes on and
    // scrolls as usual.
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Wheel &&
            static_cast<QWheelEvent*>(event)->modifiers().testFlag(Qt::ControlModifier))
            return true;
        return QObject::eventFilter(target, event);
    }
};

// Reads a compass name by its parts, so a corner yields two edges: NorthEast gives top and right.
// The match minds upper and lower case, and a name with none of the four words gives no edge.
Qt::Edges edges_of(const QString& direction) {
    Qt::Edges edges;
    if (direction.contains(QLatin1String("North"))) edges |= Qt::TopEdge;
    if (direction.contains(QLatin1String("South"))) edges |= Qt::BottomEdge;
    if (direction.contains(QLatin1String("East"))) edges |= Qt::RightEdge;
    if (direction.contains(QLatin1String("West"))) edges |= Qt::LeftEdge;
    return edges;
}

/// Where a second start finds the first: one channel per user and home folder (a throwaway home counts as a
/// user of its own). In the user's runtime folder no other user can take the name first; without one, the
/// name lives in the abstract namespace.
struct InstanceChannel {
    // A full socket path in the runtime folder, or the bare key when `abstract` is set.
    QString name;
    // The connecting and the listening side must both set their socket option from this, or they
    // look for the name in different places.
    bool abstract = false;
};

// Both starts must work out the same name on their own, so it depends on nothing but the
// environment. Hashing the home folder keeps the name free of slashes and of fixed length, 13
// characters of prefix and 16 hex digits, which matters because socket paths have a low length
// limit.
InstanceChannel instance_channel() {
    const QString key =
        QStringLiteral("brindlewharf-") + to_qt(to_hex(sha256(qgetenv("HOME").toStdString())).substr(0, 16));
    // The variable may name a folder that does not exist, and no socket could be made there; the
    // abstract name serves then too. With /run/user/1000 the name is that path, a slash and the
    // key.
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return {runtime + QLatin1Char('/') + key, false};
    return {key, true};
}

}  // namespace

// Everything that the page relies on, its script, channel and handlers, is in place before `load`
// is called at the end. The bridge belongs to the window and the channel to the page, so both go
// when the window is deleted. The window itself is deleted through its entry in `windows`, so
// labels must be unique.
PageWindow* Desktop::State::open_window(const WindowSpec& spec) {
    const QString label = to_qt(spec.label);
    auto* const window = new PageWindow(label, callbacks);
    QWebEnginePage* const page = make_own_page(profile, window);
    // Goes together with the translucent window attribute below: both are needed for the desktop
    // to show through where the page paints nothing.
    page->setBackgroundColor(Qt::transparent);
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);

    QWebEngineScript script;
    script.setName(QStringLiteral("shell"));
    script.setSourceCode(bridge_script(label));
    // At document creation the script runs ahead of the page's own, which may then use
    // `window.shell` from their first line. It goes into the main world because an object defined
    // in an isolated one would be invisible to them.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);

    auto* const bridge = new Bridge(
        label,
        {.invoke =
             [this](Bridge& from, int id, const QString& command, const QString& arguments) {
                 // The answer may come long after the request, when the window and its bridge are
                 // already gone. The guarded pointer turns null then, where a plain reference
                 // would dangle.
                 QPointer<Bridge> target(&from);
                 callbacks.invoke(from_qt(command), from_qt(arguments),
                                  [this, target, id](Result<std::string> answer) {
                                      // The answer is not sent from within the core's callback but
                                      // posted, and the bridge is looked at only when the posted
                                      // work runs.
                                      post([target, id, answer = std::move(answer)] {
                                          if (!target) return;
                                          if (answer)
                                              emit target->answered(id, true, to_qt(*answer));
                                          else
                                              emit target->answered(id, false, to_qt(answer.error()));
                                      });
                                  });
             },
         .send =
             [this](const QString& target, const QString& event, const QString& payload) {
                 // An event with a named target goes to `deliver` only; one sent to all windows is
                 // also passed to `hear`.
                 deliver(target, event, payload);
                 if (target.isEmpty()) hear(event, payload);
             },
         .window =
             [this, window](Bridge& from, int id, const QString& operation, const QString& arguments) {
                 // The page sends its arguments as a JSON array, so setSize(800, 600) arrives as
                 // [800,600]. Text that is not an array becomes an empty one, and the operations
                 // that check their arguments then refuse it.
                 window_operation(*window, from, id, operation,
                                  QJsonDocument::fromJson(arguments.toUtf8()).array());
             }},
        window);
    auto* const channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("bridge"), bridge);
    page->setWebChannel(channel);

    // Each request gets an explicit answer. Just one combination is granted, audio capture for the
    // window labelled main from our own origin; another feature, window or origin is denied.
    QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                     [page, label](const QUrl& origin, QWebEnginePage::Feature feature) {
                         // Decided anew on every request: the engine keeps no decision of ours across starts.
                         const bool granted = feature == QWebEnginePage::MediaAudioCapture &&
                                              label == QLatin1String("main") && is_own(origin);
                         if (granted) log::info("[webview] Microphone allowed for the main window");
                         page->setFeaturePermission(origin, feature,
                                                    granted ? QWebEnginePage::PermissionGrantedByUser
                                                            : QWebEnginePage::PermissionDeniedByUser);
                     });

    // A renderer that dies, killed or out of memory, leaves its window blank while the core runs on; the
    // page is loaded afresh, and asks the core for its state as at every start.
    const QUrl url = own_url(to_qt(spec.page));
    // With the page as context object, the handler and the timer below lapse when the page is
    // deleted, so neither can touch a page that is gone.
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, page,
                     [page, label, url](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                         // A normal end is no failure, and loading again would start a new
                         // renderer for it.
                         if (status == QWebEnginePage::NormalTerminationStatus) return;
                         log::warn("[webview] The page of {} ended with code {}; it is loaded again",
                                   from_qt(label), code);
                         // Loads the address the window was opened with, not the one the page may
                         // have moved to since.
                         QTimer::singleShot(reload_pause, page, [page, url] { page->load(url); });
                     });

    window->setPage(page);
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setWindowTitle(QStringLiteral("Brindlewharf"));
    // A fixed size makes the minimum and the maximum equal, which is how setSize later recognises
    // a window that the user may not resize.
    if (spec.resizable)
        window->resize(spec.width, spec.height);
    else
        window->setFixedSize(spec.width, spec.height);
    if (spec.centred) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // On a screen of 1920 by 1080 at the origin the centre is (959, 539), so a window of 800
        // by 600 goes to (559, 239).
        window->move(screen.center() - QPoint(spec.width / 2, spec.height / 2));
    }
    window->load(url);
    windows[spec.label] = window;
    return window;
}

// Carries out one operation that a page asked for on its own window and answers exactly once, as
// the page's promise waits for that id. A name that is unknown, or arguments of the wrong number
// or type, fall through to the refusal at the end with nothing changed.
void Desktop::State::window_operation(PageWindow& window, Bridge& bridge, int id, const QString& operation,
                                      const QJsonArray& args) {
    const auto answer = [&](bool ok, const QString& text) { emit bridge.answered(id, ok, text); };
    if (operation == QLatin1String("show")) {
        window.show();
    } else if (operation == QLatin1String("hide")) {
        window.hide();
    } else if (operation == QLatin1String("close")) {
        // Does not close the window itself: the core is told the label and decides. The page gets
        // its success answer either way.
        if (callbacks.close_requested) callbacks.close_requested(from_qt(window.label()));
    } else if (operation == QLatin1String("minimize")) {
        window.showMinimized();
    } else if (operation == QLatin1String("unminimize")) {
        // Clears the minimized bit alone, so a window that was maximized before comes back
        // maximized.
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    } else if (operation == QLatin1String("setFocus")) {
        // Raising only changes the stacking order; activating is what asks for the keyboard focus.
        window.raise();
        window.activateWindow();
    } else if (operation == QLatin1String("setSize") && args.size() == 2 && args[0].isDouble() &&
               args[1].isDouble()) {
        // Sizes may come as fractions and are rounded. Each side is then limited by itself: 1200
        // by 1500 on a work area of 1920 by 1040 becomes 1200 by 1040.
        QSize size(qRound(args[0].toDouble()), qRound(args[1].toDouble()));
        // A page asks for the size its content wants; a window taller or wider than its screen's work
        // area would put its lower part where nobody can reach it.
        if (const auto* screen = window.screen()) size = size.boundedTo(screen->availableGeometry().size());
        // `resize` cannot leave the range between minimum and maximum, so a fixed window needs
        // both moved along with its size.
        if (window.minimumSize() == window.maximumSize())
            window.setFixedSize(size);
        else
            window.resize(size);
    } else if (operation == QLatin1String("setZoom") && args.size() == 1 && args[0].isDouble()) {
        window.setZoomFactor(args[0].toDouble());
    } else if (operation == QLatin1String("startDragging")) {
        // The native window exists only once the widget has been created on the system, so the
        // handle can be null before the first show; the request then does nothing and still
        // succeeds. The move itself is run by the window manager.
        if (window.windowHandle()) window.windowHandle()->startSystemMove();
    } else if (operation == QLatin1String("startResizeDragging") && args.size() == 1 && args[0].isString()) {
        if (window.windowHandle()) window.windowHandle()->startSystemResize(edges_of(args[0].toString()));
    } else if (operation == QLatin1String("setIgnoreCursorEvents") && args.size() == 1 && args[0].isBool()) {
        // Under some window managers the pass-through holds only for windows that they leave alone.
        set_flag_keeping_visibility(window, Qt::X11BypassWindowManagerHint, args[0].toBool());
        // Qt hides a window when its flags change, which is why both flags go through the helper
        // and not straight to `setWindowFlag`.
        set_flag_keeping_visibility(window, Qt::WindowTransparentForInput, args[0].toBool());
    } else if (operation == QLatin1String("requestUserAttention") && args.size() == 1) {
        // Null, which is also what an omitted kind becomes in JSON, asks for no attention and
        // still succeeds. Other values all have the same effect.
        if (!args[0].isNull()) QApplication::alert(&window);
    } else {
        // Rejects the promise in the page. For instance setSize(800) arrives as [800,null], and
        // since the second value is no number it ends here.
        return answer(false, QStringLiteral("window.%1 is not allowed with these arguments").arg(operation));
    }
    // The page parses a successful answer as JSON, so even an operation without a result must send
    // a valid value; empty text would throw there.
    answer(true, QStringLiteral("null"));
}

void Desktop::prepare() {
#ifdef __linux__
    // Under Wayland the program runs through the desktop's X server, where its input and clipboard rules
    // hold.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "xcb");
#endif
    // Flags already set in the environment are kept and ours are added after them. The leading
    // space separates the two, and trimming removes it when there were none.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Pages of hidden windows keep their timers, and the windows share as few processes as they can.
    flags += " --disable-background-timer-throttling --process-per-site";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    // Like the platform variable above, this counts only if set before the application object
    // exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setApplicationName(QStringLiteral("Brindlewharf"));
    register_own_scheme();
}

// The State builds the application object first, since the filter, the shell and the clipboard all
// need it.
Desktop::Desktop(int& argc, char** argv) : state_(std::make_unique<State>(argc, argv)) {
    // Windows are hidden while the program lives on in the tray, so a closed last window must not
    // end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    state_->application.installEventFilter(new ZoomWheelFilter(&state_->application));
    state_->shell = make_qt_shell(*state_);
    state_->clipboard = make_qt_clipboard();
}

// The order matters: the mark that the desktop has ended comes first, then the tray, whose menu
// and signals lead back into the State, then the windows with their pages, and last the profile.
Desktop::~Desktop() {
    state_->ended = true;
    state_->tray.reset();
    // Pages go before their profile.
    for (const auto& [label, window] : state_->windows) delete window;
    // The map held plain pointers to the windows just deleted, so it is emptied before anything
    // can look one up.
    state_->windows.clear();
    delete state_->profile;
}

// Returns true when another start answered and was told to show itself, so this one can end.
// Otherwise this start tries to take the name itself and returns false. The second round exists
// for a leftover name: the first round removes it, and the next can listen.
bool Desktop::hand_over_to_running_start() {
    const InstanceChannel channel = instance_channel();
    for (int attempt = 0; attempt < 2; ++attempt) {
        QLocalSocket running;
        if (channel.abstract) running.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        running.connectToServer(channel.name);
        // The waiting calls do their own work on the socket, as no event loop is running yet. Each
        // holds the start up for a second at most.
        if (running.waitForConnected(1000)) {
            running.write("show\n");
            // Without this wait the bytes could still lie in the socket's buffer when this process
            // ends.
            running.waitForBytesWritten(1000);
            running.disconnectFromServer();
            return true;
        }
        // A socket in a folder is a file and can be restricted to its user; an abstract name has
        // no file permissions to set.
        state_->instances.setSocketOptions(channel.abstract ? QLocalServer::AbstractNamespaceOption
                                                            : QLocalServer::UserAccessOption);
        if (state_->instances.listen(channel.name)) break;
        // Nobody answered, so the name is left over from a start that crashed.
        QLocalServer::removeServer(channel.name);
    }
    QObject::connect(&state_->instances, &QLocalServer::newConnection, &state_->instances, [this] {
        while (QLocalSocket* const second = state_->instances.nextPendingConnection()) {
            // The server owns its accepted sockets and would keep them until its own end, so each
            // one is freed once the other side hangs up.
            QObject::connect(second, &QLocalSocket::disconnected, second, &QObject::deleteLater);
            QObject::connect(second, &QLocalSocket::readyRead, second, [this, second] {
                // What was written is not examined: any bytes count as a second start. The
                // callback is looked up at that moment, because `open` fills it in after this
                // connection is made.
                second->readAll();
                if (state_->callbacks.second_start) state_->callbacks.second_start();
            });
        }
    });
    return false;
}

void Desktop::open(const Path& profile_folder, std::span<const WindowSpec> windows,
                   DesktopCallbacks callbacks) {
    // Callbacks and profile come before the windows, as `open_window` uses both for each page it
    // makes.
    state_->callbacks = std::move(callbacks);
    state_->profile = make_own_profile(to_qt(to_text(profile_folder)));
    for (const WindowSpec& spec : windows) state_->open_window(spec);
}

// The icon is decoded before anything is changed, so unreadable bytes leave the windows and the
// tray as they were. A missing tray is only logged, since Qt adds a shown icon by itself when a
// tray turns up later.
Result<> Desktop::add_tray(std::span<const TrayEntry> entries, std::string_view icon_png) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) log::warn("[tray] The desktop shows no tray yet");
    QPixmap picture;
    if (!picture.loadFromData(reinterpret_cast<const uchar*>(icon_png.data()),
                              static_cast<uint>(icon_png.size()), "PNG"))
        return fail("the program's icon cannot be read");
    const QIcon icon(picture);
    QApplication::setWindowIcon(icon);
    for (const auto& [label, window] : state_->windows) window->setWindowIcon(icon);

    state_->tray_menu = std::make_unique<QMenu>();
    for (const TrayEntry& entry : entries) {
        QAction* const action = state_->tray_menu->addAction(to_qt(entry.text));
        // The action keeps its own copy of the id, because `entries` is only a view and may be
        // gone when the user chooses.
        QObject::connect(action, &QAction::triggered, action, [this, id = entry.id] {
            if (state_->callbacks.tray_chosen) state_->callbacks.tray_chosen(id);
        });
    }
    state_->tray = std::make_unique<QSystemTrayIcon>(icon);
    // The tray icon does not take ownership of the menu, so the State has to hold it for as long
    // as the icon is there.
    state_->tray->setContextMenu(state_->tray_menu.get());
    QObject::connect(state_->tray.get(), &QSystemTrayIcon::activated, state_->tray.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // A trigger is a left click whose button has come up again.
                         if (reason == QSystemTrayIcon::Trigger && state_->callbacks.tray_clicked)
                             state_->callbacks.tray_clicked();
                     });
    state_->tray->show();
    return {};
}

std::shared_ptr<Shell> Desktop::shell() const {
    return state_->shell;
}

std::shared_ptr<Clipboard> Desktop::clipboard() const {
    return state_->clipboard;
}

// Blocks until the application is told to quit, then marks the desktop as ended at once, ahead of
// the destructor, and returns the exit code.
int Desktop::run() {
    const int code = QApplication::exec();
    state_->ended = true;
    return code;
}

}  // namespace bw
