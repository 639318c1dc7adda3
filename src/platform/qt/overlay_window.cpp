#include "platform/qt/overlay_window.h"

#include <QWidget>
#include <QWindow>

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
    window.setAttribute(Qt::WA_ShowWithoutActivating, !focusable);
    window.setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
    window.move(parking_place);
}

void set_overlay_focusable(QWidget& window, bool focusable) {
    const Qt::WindowFlags flags = window.windowFlags().setFlag(Qt::WindowDoesNotAcceptFocus, !focusable);
    window.setAttribute(Qt::WA_ShowWithoutActivating, !focusable);
    window.setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
    if (flags != window.windowFlags()) {
        // Setting the widget's flags would hide the window; its native window takes them as it stands.
        window.overrideWindowFlags(flags);
        if (QWindow* const native = window.windowHandle()) native->setFlags(flags);
    }
    if (focusable && window.isVisible()) {
        window.raise();
        window.activateWindow();
    }
}

void show_overlay_on_top(QWidget& window) {
    if (!window.isVisible()) window.show();
    window.raise();
}

}  // namespace bw
