#include "platform/dialogs.h"

#include "platform/qt/gui_thread.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QObject>
#include <QStandardPaths>
#include <QString>

#include <atomic>
#include <memory>

namespace bw {
namespace {

QString to_qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<Path> chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return Path(path.toStdString());
}

class QtDialogs final : public Dialogs {
public:
    QtDialogs() {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context_, [this] { ended_ = true; });
    }

    Result<std::optional<Path>> choose_save_file(std::string_view proposed_name, std::string_view filter_name,
                                                 std::string_view extension) override {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString proposed =
            folder.isEmpty() ? to_qt(proposed_name) : folder + '/' + to_qt(proposed_name);
        const QString filter =
            extension.empty() ? QString() : to_qt(filter_name) + " (*." + to_qt(extension) + ")";
        return on_gui([proposed, filter]() -> Result<std::optional<Path>> {
            return chosen(QFileDialog::getSaveFileName(nullptr, QString(), proposed, filter));
        });
    }

    Result<std::optional<Path>> choose_folder() override {
        return on_gui([]() -> Result<std::optional<Path>> {
            return chosen(QFileDialog::getExistingDirectory(nullptr));
        });
    }

private:
    Result<std::optional<Path>> on_gui(std::function<Result<std::optional<Path>>()> work) {
        return run_on_thread_of<std::optional<Path>>(context_, ended_, std::move(work));
    }

    QObject context_;
    std::atomic<bool> ended_ = false;
};

}  // namespace

std::shared_ptr<Dialogs> qt::make_dialogs() {
    return std::make_shared<QtDialogs>();
}

}  // namespace bw
