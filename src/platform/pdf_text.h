#pragma once

#include "base/result.h"

#include <memory>
#include <string>
#include <string_view>

namespace bw {

/// Reads the text layer of PDF documents. Callable from any thread.
class PdfText {
public:
    virtual ~PdfText() = default;

    /// The text of each page in order, a blank line between pages. A scanned page has none.
    /// Fails for bytes that are no readable PDF, or one locked by a password.
    virtual Result<std::string> extract_text(std::string_view pdf_bytes) = 0;
};

namespace qt {
std::shared_ptr<PdfText> make_pdf_text();
}  // namespace qt

}  // namespace bw
