#pragma once

#include "platform/qt/desktop.h"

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
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void report_drop(const QJsonObject& drop);

    QString label_;
    const DesktopCallbacks& callbacks_;
    bool disposing_ = false;
    bool dragging_files_ = false;
};

}  // namespace bw
