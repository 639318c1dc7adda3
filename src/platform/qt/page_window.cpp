/*
 * Connects a web view window to the program and to its page: closing, moving and showing go to the
 * callbacks, while dragged files go to the page through its `Bridge`. Drag events arrive at the
 * window's own handlers or, through an event filter, from its child widgets, and both ways meet in
 * the same `take_` methods. Those share `dragged_paths_`, which a drag with files fills on
 * entering and which leaving or dropping empties, so a non-empty list means that such a drag is
 * under way.
 */
#include "platform/qt/page_window.h"

#include "platform/qt/bridge.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMoveEvent>
#include <QShowEvent>

#include <utility>

namespace bw {
namespace {

// Web links are left out. An empty result tells the caller that the drag carries no files and
// belongs to the web engine.
QJsonArray local_paths(const QMimeData& data) {
    QJsonArray paths;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    return paths;
}

}  // namespace

// The flag must come before `close`, or `closeEvent` would refuse. Deletion waits for the event
// loop, so code of this window still on the call stack can finish.
void PageWindow::dispose() {
    disposing_ = true;
    close();
    deleteLater();
}

void PageWindow::closeEvent(QCloseEvent* event) {
    if (disposing_) return event->accept();
    // Ignoring the event keeps the window open; the callback then decides, and without one the
    // window simply stays.
    event->ignore();
    if (callbacks_.close_requested) callbacks_.close_requested(label_.toStdString());
}

void PageWindow::moveEvent(QMoveEvent* event) {
    QWebEngineView::moveEvent(event);
    // Qt's coordinates are multiplied by the window's scale: at a scale of 2, a frame corner at
    // (100, 40) is reported as (200, 80).
    const QPoint corner = frameGeometry().topLeft() * scale();
    // Moves of a hidden window are not reported, so placing it before it is shown goes unnoticed.
    if (callbacks_.moved && isVisible()) callbacks_.moved(label_.toStdString(), {corner.x(), corner.y()});
}

void PageWindow::showEvent(QShowEvent* event) {
    QWebEngineView::showEvent(event);
    if (callbacks_.shown) callbacks_.shown(label_.toStdString());
}

bool PageWindow::event(QEvent* event) {
    // By the time a child is polished it is fully constructed; when merely added it might not yet
    // be recognisable as a widget. Installing the same filter again does not make it run twice.
    if (event->type() == QEvent::ChildPolished)
        if (auto* const child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
    return QWebEngineView::event(event);
}

// The web engine draws the page in a child widget, which is where a drag over the page arrives.
bool PageWindow::eventFilter(QObject* watched, QEvent* event) {
    // Answering true keeps the event from the child; false lets it through, so drags without
    // files, such as selected text, still work within the page.
    switch (event->type()) {
        case QEvent::DragEnter: return take_drag_enter(static_cast<QDragEnterEvent*>(event));
        case QEvent::DragMove: return take_drag_move(static_cast<QDragMoveEvent*>(event));
        case QEvent::DragLeave: return take_drag_leave();
        case QEvent::Drop: return take_drop(static_cast<QDropEvent*>(event));
        default: return QWebEngineView::eventFilter(watched, event);
    }
}

void PageWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!take_drag_enter(event)) QWebEngineView::dragEnterEvent(event);
}

void PageWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!take_drag_move(event)) QWebEngineView::dragMoveEvent(event);
}

void PageWindow::dragLeaveEvent(QDragLeaveEvent* event) {
    if (!take_drag_leave()) QWebEngineView::dragLeaveEvent(event);
}

void PageWindow::dropEvent(QDropEvent* event) {
    if (!take_drop(event)) QWebEngineView::dropEvent(event);
}

// Files dragged onto the window reach the page as their local paths, and never as a navigation.
bool PageWindow::take_drag_enter(QDragEnterEvent* event) {
    const QJsonArray paths = local_paths(*event->mimeData());
    if (paths.isEmpty()) return false;
    dragged_paths_ = paths;
    // Without acceptance Qt would send neither the moves nor the drop that follow.
    event->acceptProposedAction();
    report_drop({{"type", "enter"}, {"paths", paths}});
    return true;
}

bool PageWindow::take_drag_move(QDragMoveEvent* event) {
    if (dragged_paths_.isEmpty()) return false;
    event->acceptProposedAction();
    return true;
}

bool PageWindow::take_drag_leave() {
    // Emptying and testing in one step means that a leave is reported once, and only after a drag
    // with files had entered.
    if (std::exchange(dragged_paths_, {}).isEmpty()) return false;
    report_drop({{"type", "leave"}});
    return true;
}

// Another program's files can no longer be read from the drop itself on X11; they are those of the drag.
bool PageWindow::take_drop(QDropEvent* event) {
    const QJsonArray paths = std::exchange(dragged_paths_, {});
    if (paths.isEmpty()) return false;
    event->acceptProposedAction();
    report_drop({{"type", "drop"}, {"paths", paths}});
    return true;
}

// The page gets compact JSON, such as {"paths":["/tmp/a.json"],"type":"drop"}. While the window
// has no `Bridge` child, the report is dropped silently.
void PageWindow::report_drop(const QJsonObject& drop) {
    if (auto* const bridge = findChild<Bridge*>())
        emit bridge->delivered(file_drop_event,
                               QString::fromUtf8(QJsonDocument(drop).toJson(QJsonDocument::Compact)));
}

}  // namespace bw
