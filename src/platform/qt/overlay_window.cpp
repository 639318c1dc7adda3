#include "platform/qt/overlay_window.h"

#include <QWidget>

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

void show_overlay_on_top(QWidget& window) {
    if (!window.isVisible()) window.show();
    window.raise();
}

}  // namespace bw
