#include "platform/qt/page_window.h"

#include "platform/qt/bridge.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMoveEvent>

#include <utility>

namespace bw {
namespace {

QJsonArray local_paths(const QMimeData& data) {
    QJsonArray paths;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    return paths;
}

}  // namespace

void PageWindow::dispose() {
    disposing_ = true;
    close();
    deleteLater();
}

void PageWindow::closeEvent(QCloseEvent* event) {
    if (disposing_) return event->accept();
    event->ignore();
    if (callbacks_.close_requested) callbacks_.close_requested(label_.toStdString());
}

void PageWindow::moveEvent(QMoveEvent* event) {
    QWebEngineView::moveEvent(event);
    const QPoint corner = frameGeometry().topLeft() * scale();
    if (callbacks_.moved && isVisible()) callbacks_.moved(label_.toStdString(), {corner.x(), corner.y()});
}

// Files dragged onto the window reach the page as their local paths, and never as a navigation.
void PageWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QJsonArray paths = local_paths(*event->mimeData());
    if (paths.isEmpty()) return QWebEngineView::dragEnterEvent(event);
    dragging_files_ = true;
    event->acceptProposedAction();
    report_drop({{"type", "enter"}, {"paths", paths}});
}

void PageWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!dragging_files_) return QWebEngineView::dragMoveEvent(event);
    event->acceptProposedAction();
}

void PageWindow::dragLeaveEvent(QDragLeaveEvent* event) {
    if (!std::exchange(dragging_files_, false)) return QWebEngineView::dragLeaveEvent(event);
    report_drop({{"type", "leave"}});
}

void PageWindow::dropEvent(QDropEvent* event) {
    if (!std::exchange(dragging_files_, false)) return QWebEngineView::dropEvent(event);
    event->acceptProposedAction();
    report_drop({{"type", "drop"}, {"paths", local_paths(*event->mimeData())}});
}

void PageWindow::report_drop(const QJsonObject& drop) {
    if (auto* const bridge = findChild<Bridge*>())
        emit bridge->delivered(file_drop_event,
                               QString::fromUtf8(QJsonDocument(drop).toJson(QJsonDocument::Compact)));
}

}  // namespace bw
