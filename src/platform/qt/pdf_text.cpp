/*
 * Pulls the plain text out of a PDF held in memory and refuses a document whose text goes beyond
 * the caller's limit. The bytes are copied into a buffer, Qt's PDF module loads them and is read
 * page by page, and the pages are joined with a blank line between them. A document that does not
 * load ends in a short message chosen by the kind of error.
 */
#include "platform/pdf_text.h"

#include <QBuffer>
#include <QByteArray>
#include <QPdfDocument>
#include <QPdfSelection>

#include <mutex>

namespace bw {
namespace {

class QtPdfText final : public PdfText {
public:
    Result<std::string> extract_text(std::string_view pdf_bytes, std::size_t max_bytes) override {
        // The PDF library keeps global state and serves one document at a time.
        const std::scoped_lock one_at_a_time(mutex_);
        QByteArray bytes(pdf_bytes.data(), static_cast<qsizetype>(pdf_bytes.size()));
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::ReadOnly)) return fail("PDF cannot be opened");
        // Declared after the buffer and the bytes so that it is destroyed before them, since it
        // reads from the buffer even after loading.
        QPdfDocument document;
        document.load(&buffer);
        if (document.status() != QPdfDocument::Status::Ready) return fail(error_text(document.error()));

        QStringList pages;
        std::size_t size = 0;
        for (int page = 0; page < document.pageCount(); ++page) {
            pages.push_back(document.getAllText(page).text());
            // A UTF-16 unit takes at least one byte as UTF-8.
            size += static_cast<std::size_t>(pages.back().size()) + 2;
            if (size > max_bytes) return fail("The PDF holds more than {} MiB of text", max_bytes >> 20);
        }
        auto text = pages.join(QStringLiteral("\n\n")).toStdString();
        // The loop counts UTF-16 units, this line the real bytes: a euro sign is one unit but
        // three bytes, so a text can pass there and fail here.
        if (text.size() > max_bytes) return fail("The PDF holds more than {} MiB of text", max_bytes >> 20);
        return text;
    }

private:
    static std::string error_text(QPdfDocument::Error error) {
        switch (error) {
            case QPdfDocument::Error::IncorrectPassword: return "PDF is protected by a password";
            case QPdfDocument::Error::UnsupportedSecurityScheme:
                return "PDF uses an unsupported security scheme";
            case QPdfDocument::Error::InvalidFileFormat: return "Not a PDF document";
            case QPdfDocument::Error::DataNotYetAvailable: return "PDF is incomplete";
            default: return "PDF cannot be read";
        }
    }

    std::mutex mutex_;
};

}  // namespace

namespace qt {
std::shared_ptr<PdfText> make_pdf_text() {
    return std::make_shared<QtPdfText>();
}
}  // namespace qt

}  // namespace bw
