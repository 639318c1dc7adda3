#pragma once

#include "base/result.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace bw {

/// Reads the text layer of PDF documents. Callable from any thread.
class PdfText {
public:
    virtual ~PdfText() = default;

    /// The text of each page in order, a blank line between pages. A scanned page has none.
    /// Fails for bytes that are no readable PDF, or one locked by a password, and once the text passes
    /// `max_bytes`: pages may share what they show, so a small file can hold a great deal of text.
    virtual Result<std::string> extract_text(std::string_view pdf_bytes, std::size_t max_bytes) = 0;
};

namespace qt {
std::shared_ptr<PdfText> make_pdf_text();
}  // namespace qt

}  // namespace bw
