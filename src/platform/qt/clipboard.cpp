#include "platform/qt/clipboard.h"

#include "platform/clipboard.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace bw {
namespace {

/// File managers of the GNOME family read a copied file list only from this format.
constexpr auto gnome_files_format = "x-special/gnome-copied-files";

/// The local files that a file manager's copy names: its URI list, or GNOME's own list, whose first line
/// says whether the files were copied or cut. Nothing when the clipboard names no file, or anything else.
std::vector<QUrl> copied_files(const QMimeData& data) {
    QList<QUrl> urls = data.urls();
    if (urls.isEmpty()) {
        const auto lines = QString::fromUtf8(data.data(QString::fromLatin1(gnome_files_format))).split(u'\n');
        for (qsizetype line = 1; line < lines.size(); ++line)
            if (const auto entry = lines[line].trimmed(); !entry.isEmpty()) urls.push_back(QUrl(entry));
    }
    std::vector<QUrl> files;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) return {};
        files.push_back(url);
    }
    return files;
}

/// How often what we put on the clipboard was taken by others. Touched by the GUI thread only, but for
/// `reads`, which any thread may look at.
struct ReadCount {
    std::atomic<std::uint64_t> reads = 0;
    /// Set while a call of ours reads the clipboard.
    bool ours = false;
};

/// What we put on the clipboard. The system asks it for its data when another program reads the
/// clipboard: a paste into another program does so when that program gets round to its Ctrl+V, which
/// under load can be long after the key went out. A question for the formats alone takes no data.
class CountedMimeData final : public QMimeData {
public:
    explicit CountedMimeData(std::shared_ptr<ReadCount> count) : count_(std::move(count)) {}

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        if (!count_->ours) ++count_->reads;
        return QMimeData::retrieveData(format, type);
    }

private:
    std::shared_ptr<ReadCount> count_;
};

class QtClipboard final : public Clipboard {
public:
    QtClipboard() {
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &context_,
                         [this] { ++sequence_; });
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context_, [this] { ended_ = true; });
    }

    Result<std::string> read_text() override {
        return on_gui<std::string>([]() -> Result<std::string> {
            const QMimeData* const data = QGuiApplication::clipboard()->mimeData();
            if (!data) return std::string();
            // The toolkit reads a file list as its URIs' text, and file managers put the paths beside it,
            // but a copied file is no text: it has its own road, as on Windows. A link is not a file.
            if (!copied_files(*data).empty()) return std::string();
            return from_qt(data->text());
        });
    }

    Result<> write_text(std::string_view text) override {
        return on_gui<void>([count = count_, copy = to_qt(text)]() -> Result<> {
            auto* const data = new CountedMimeData(count);
            data->setText(copy);
            QGuiApplication::clipboard()->setMimeData(data);
            if (QGuiApplication::clipboard()->text() != copy)
                return fail("the clipboard did not take the text");
            return {};
        });
    }

    Result<> clear() override {
        return on_gui<void>([]() -> Result<> {
            QGuiApplication::clipboard()->clear();
            return {};
        });
    }

    std::optional<std::string> read_html() override {
        return on_gui<std::optional<std::string>>([]() -> Result<std::optional<std::string>> {
                   const QMimeData* const data = QGuiApplication::clipboard()->mimeData();
                   if (!data || !data->hasHtml()) return std::nullopt;
                   return from_qt(data->html());
               })
            .value_or(std::nullopt);
    }

    Result<> write_text_and_html(std::string_view text, std::string_view html) override {
        return on_gui<void>([count = count_, text = to_qt(text), html = to_qt(html)]() -> Result<> {
            auto* const data = new CountedMimeData(count);
            data->setText(text);
            data->setHtml(html);
            QGuiApplication::clipboard()->setMimeData(data);
            return {};
        });
    }

    std::vector<std::string> read_files() override {
        return on_gui<std::vector<std::string>>([]() -> Result<std::vector<std::string>> {
                   std::vector<std::string> paths;
                   const QMimeData* const data = QGuiApplication::clipboard()->mimeData();
                   if (!data) return paths;
                   for (const QUrl& url : copied_files(*data)) paths.push_back(from_qt(url.toLocalFile()));
                   return paths;
               })
            .value_or(std::vector<std::string>{});
    }

    Result<> write_files(const std::vector<std::string>& paths) override {
        QList<QUrl> urls;
        for (const auto& path : paths) urls.push_back(QUrl::fromLocalFile(to_qt(path)));
        return on_gui<void>([count = count_, urls]() -> Result<> {
            auto* const data = new CountedMimeData(count);
            data->setUrls(urls);
            QByteArray gnome = "copy";
            for (const QUrl& url : urls) gnome += "\n" + url.toEncoded();
            data->setData(QString::fromLatin1(gnome_files_format), gnome);
            QGuiApplication::clipboard()->setMimeData(data);
            return {};
        });
    }

    std::optional<ClipboardImage> read_image() override {
        return on_gui<std::optional<ClipboardImage>>([]() -> Result<std::optional<ClipboardImage>> {
                   const QMimeData* const data = QGuiApplication::clipboard()->mimeData();
                   if (!data || !data->hasImage()) return std::nullopt;
                   const QImage image =
                       qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGBA8888);
                   if (image.isNull()) return std::nullopt;
                   ClipboardImage copy{.width = static_cast<std::uint32_t>(image.width()),
                                       .height = static_cast<std::uint32_t>(image.height()),
                                       .rgba = {}};
                   const std::size_t row = std::size_t{copy.width} * 4;
                   copy.rgba.resize(row * copy.height);
                   for (int y = 0; y < image.height(); ++y)
                       std::memcpy(copy.rgba.data() + row * static_cast<std::size_t>(y),
                                   image.constScanLine(y), row);
                   return copy;
               })
            .value_or(std::nullopt);
    }

    Result<> write_image(const ClipboardImage& image) override {
        if (!image.is_complete() || image.width == 0 || image.height == 0)
            return fail("the picture's bytes do not cover its size");
        QImage picture(static_cast<int>(image.width), static_cast<int>(image.height),
                       QImage::Format_RGBA8888);
        const std::size_t row = std::size_t{image.width} * 4;
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(picture.scanLine(y), image.rgba.data() + row * static_cast<std::size_t>(y), row);
        return on_gui<void>([count = count_, picture = std::move(picture)]() -> Result<> {
            auto* const data = new CountedMimeData(count);
            data->setImageData(picture);
            QGuiApplication::clipboard()->setMimeData(data);
            return {};
        });
    }

    bool is_empty() override {
        return on_gui<bool>([]() -> Result<bool> {
                   const QMimeData* const data = QGuiApplication::clipboard()->mimeData();
                   return !data || data->formats().isEmpty();
               })
            .value_or(false);
    }

    std::uint64_t sequence_number() override { return sequence_; }
    std::optional<std::uint64_t> reads_by_others() override { return count_->reads.load(); }

private:
    /// Runs `work` on the GUI thread, where what it reads of the clipboard is not counted as another's.
    template <class T>
    Result<T> on_gui(std::function<Result<T>()> work) {
        return run_on_thread_of(context_, ended_,
                                std::function<Result<T>()>([count = count_, work = std::move(work)] {
                                    const bool outer = std::exchange(count->ours, true);
                                    auto done = work();
                                    count->ours = outer;
                                    return done;
                                }));
    }

    QObject context_;
    std::shared_ptr<ReadCount> count_ = std::make_shared<ReadCount>();
    std::atomic<std::uint64_t> sequence_ = 0;
    std::atomic<bool> ended_ = false;
};

}  // namespace

std::shared_ptr<Clipboard> make_qt_clipboard() {
    return std::make_shared<QtClipboard>();
}

}  // namespace bw
