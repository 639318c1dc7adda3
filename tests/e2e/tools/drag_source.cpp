// A window that drags the files named on its command line, as a file manager does, once the mouse is
// pressed in it. The end-to-end tests drop real files on the program's windows with it. It prints
// "dropped" when a window took the files and "refused" otherwise, and ends.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource final : public QWidget {
public:
    explicit DragSource(QList<QUrl> files) : files_(std::move(files)) {}

protected:
    void mousePressEvent(QMouseEvent* /*event*/) override {
        auto* const drag = new QDrag(this);
        auto* const data = new QMimeData;
        data->setUrls(files_);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::puts(done == Qt::CopyAction ? "dropped" : "refused");
        (void)std::fflush(stdout);
        QApplication::quit();
    }

private:
    QList<QUrl> files_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QList<QUrl> files;
    for (const QString& path : QApplication::arguments().mid(1)) files.push_back(QUrl::fromLocalFile(path));
    DragSource window(files);
    window.setWindowTitle(QStringLiteral("drag source"));
    window.setGeometry(1300, 700, 200, 120);
    window.show();
    return QApplication::exec();
}
