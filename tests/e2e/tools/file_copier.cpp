// Copies the files named on its command line as a file manager does: GNOME's own list, the URI list and
// the paths as plain text, all offered at once. It prints "copied" once it owns the clipboard and serves
// it until another program takes the clipboard over, then ends.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QList<QUrl> files;
    QStringList paths;
    QByteArray gnome = "copy";
    for (const QString& path : QGuiApplication::arguments().mid(1)) {
        files.push_back(QUrl::fromLocalFile(path));
        paths.push_back(path);
        gnome += "\n" + files.back().toEncoded();
    }
    auto* const data = new QMimeData;
    data->setUrls(files);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    data->setText(paths.join(u'\n'));
    QClipboard* const clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data);
    QObject::connect(clipboard, &QClipboard::dataChanged, &application, [clipboard] {
        if (!clipboard->ownsClipboard()) QGuiApplication::quit();
    });
    std::puts(clipboard->ownsClipboard() ? "copied" : "refused");
    (void)std::fflush(stdout);
    return QGuiApplication::exec();
}
