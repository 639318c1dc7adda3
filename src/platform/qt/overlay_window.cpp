#include "platform/qt/overlay_window.h"

#include <QWidget>
#include <QWindow>

#ifdef _WIN32
#include "platform/windows/overlay_window.h"
#endif

namespace bw {

namespace {
const QPoint parking_place(-10000, -10000);
}  // namespace

void make_overlay(QWidget& window, bool focusable) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (!focusable) flags |= Qt::WindowDoesNotAcceptFocus;
    window.setWindowFlags(flags);
    window.setWindowTitle({});
    window.setAttribute(Qt::WA_TranslucentBackground);
    // Whether or not it takes the keyboard when clicked, no overlay takes it from the user's program by
    // showing up.
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
    window.move(parking_place);
#ifdef _WIN32
    if (!focusable) native::refuse_activation(window.winId());
#endif
}

void set_overlay_focusable(QWidget& window, bool focusable) {
    const Qt::WindowFlags flags = window.windowFlags().setFlag(Qt::WindowDoesNotAcceptFocus, !focusable);
    window.setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
    if (flags != window.windowFlags()) {
        // Setting the widget's flags would hide the window; its native window takes them as it stands.
        window.overrideWindowFlags(flags);
        if (QWindow* const native = window.windowHandle()) native->setFlags(flags);
    }
#ifdef _WIN32
    if (focusable)
        native::allow_activation(window.winId());
    else
        native::refuse_activation(window.winId());
#endif
    if (focusable && window.isVisible()) {
        window.raise();
        window.activateWindow();
    }
}

// The flag is changed on the native window alone: changing the widget's flags would hide and remake it.
Result<> show_overlay_on_top(QWidget& window) {
    if (QWindow* const native = window.windowHandle()) native->setFlag(Qt::WindowStaysOnTopHint, true);
    if (!window.isVisible()) window.show();
#ifdef _WIN32
    // Raising may activate the window; the system's own call promises not to.
    return native::show_topmost_inactive(window.winId());
#else
    window.raise();
    return {};
#endif
}

void leave_top(QWidget& window) {
    if (QWindow* const native = window.windowHandle()) native->setFlag(Qt::WindowStaysOnTopHint, false);
#ifndef _WIN32
    // Leaving the layer above puts the window back among the others; an X11 window manager may stack it
    // below the window the user just clicked. Windows keeps it at the top of that group by itself.
    if (window.isVisible()) window.raise();
#endif
}

}  // namespace bw
