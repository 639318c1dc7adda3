#pragma once

#include "platform/qt/desktop.h"

#include <QJsonArray>
#include <QWebEngineView>

class QJsonObject;

namespace bw {

/// A top-level window of one page. Its close button only asks; moves and dropped files are reported.
class PageWindow final : public QWebEngineView {
public:
    PageWindow(QString label, const DesktopCallbacks& callbacks)
        : label_(std::move(label)), callbacks_(callbacks) {}

    [[nodiscard]] const QString& label() const { return label_; }
    [[nodiscard]] double scale() const { return devicePixelRatioF(); }

    /// Ends the window for good, unlike the close button.
    void dispose();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// Each answers whether the event was a drag of files, which it has then taken.
    bool take_drag_enter(QDragEnterEvent* event);
    bool take_drag_move(QDragMoveEvent* event);
    bool take_drag_leave();
    bool take_drop(QDropEvent* event);
    void report_drop(const QJsonObject& drop);

    QString label_;
    const DesktopCallbacks& callbacks_;
    bool disposing_ = false;
    /// The local files of the drag over the window, while there is one.
    QJsonArray dragged_paths_;
};

}  // namespace bw
