/*
 * Lets the user pick files and folders through Qt's own dialogs and answers with their paths. A
 * chooser first copies its texts into Qt strings, then hands the dialog to the GUI thread and
 * waits there until the user has answered, so any thread may call it. A cancelled dialog counts as
 * success, with no path or an empty list; the failure made here is that of a program already
 * ending.
 */
#include "platform/dialogs.h"

#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace bw {
namespace {

// Qt answers a cancelled dialog with an empty string, which must not become a path.
std::optional<Path> chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return to_path(path.toStdString());
}

/// A file dialog's filter, such as "JSON (*.json)"; none without extensions.
QString filter_of(std::string_view name, const std::vector<std::string>& extensions) {
    if (extensions.empty()) return {};
    QStringList patterns;
    // Extensions come without their dot: "Images" with png and jpg gives "Images (*.png *.jpg)".
    for (const auto& extension : extensions) patterns << "*." + to_qt(extension);
    return to_qt(name) + " (" + patterns.join(' ') + ")";
}

class QtDialogs final : public Dialogs {
public:
    // Construct this on the GUI thread once the application exists: `context_` belongs to the
    // constructing thread, and that is where the dialogs will run.
    QtDialogs() {
        // Naming `context_` as the receiver ends the connection with this object, so the lambda
        // cannot run on a destroyed `this`.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context_, [this] { ended_ = true; });
    }

    Result<std::optional<Path>> choose_save_file(std::string_view proposed_name, std::string_view filter_name,
                                                 std::string_view extension) override {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // A full path makes the dialog start in the documents folder with the name filled in; a
        // bare name leaves the folder to Qt.
        const QString proposed =
            folder.isEmpty() ? to_qt(proposed_name) : folder + '/' + to_qt(proposed_name);
        const QString filter =
            extension.empty() ? QString() : filter_of(filter_name, {std::string(extension)});
        // The lambda owns its strings because a caller that gives up at the program's end leaves
        // it queued, while the views it was given may be gone.
        return on_gui<std::optional<Path>>([proposed, filter]() -> Result<std::optional<Path>> {
            return chosen(QFileDialog::getSaveFileName(nullptr, QString(), proposed, filter));
        });
    }

    Result<std::optional<Path>> choose_open_file(std::string_view title, std::string_view filter_name,
                                                 const std::vector<std::string>& extensions) override {
        const QString filter = extensions.empty() ? QString() : filter_of(filter_name, extensions);
        return on_gui<std::optional<Path>>([caption = to_qt(title), filter]() -> Result<std::optional<Path>> {
            return chosen(QFileDialog::getOpenFileName(nullptr, caption, QString(), filter));
        });
    }

    Result<std::vector<Path>> choose_open_files(std::string_view filter_name,
                                                const std::vector<std::string>& extensions) override {
        const QString filter = filter_of(filter_name, extensions);
        return on_gui<std::vector<Path>>([filter]() -> Result<std::vector<Path>> {
            std::vector<Path> paths;
            for (const QString& path : QFileDialog::getOpenFileNames(nullptr, QString(), QString(), filter))
                paths.push_back(to_path(path.toStdString()));
            return paths;
        });
    }

    Result<std::optional<Path>> choose_folder() override {
        return on_gui<std::optional<Path>>([]() -> Result<std::optional<Path>> {
            return chosen(QFileDialog::getExistingDirectory(nullptr));
        });
    }

private:
    template <class T>
    Result<T> on_gui(std::function<Result<T>()> work) {
        return run_on_thread_of<T>(context_, ended_, std::move(work));
    }

    QObject context_;
    // Set on the GUI thread and read by waiting callers, hence atomic.
    std::atomic<bool> ended_ = false;
};

}  // namespace

std::shared_ptr<Dialogs> qt::make_dialogs() {
    return std::make_shared<QtDialogs>();
}

}  // namespace bw
