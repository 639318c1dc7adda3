/*
 * Adds up a document's text and cell count against their bounds and keeps the first bound passed,
 * which `check` turns into an error.
 */
#include "infrastructure/documents/bounded_text.h"

namespace bw {

bool BoundedText::fits(std::size_t bytes) {
    if (exceeded()) return false;
    // Text is added only after this test, so the subtraction cannot wrap.
    if (bytes > max_document_text - text_.size()) exceeded_ = Exceeded::text;
    return !exceeded();
}

bool BoundedText::add(std::string_view text) {
    if (!fits(text.size())) return false;
    text_ += text;
    return true;
}

bool BoundedText::add_cells(std::size_t count) {
    if (exceeded()) return false;
    if (count > max_document_cells - cells_) exceeded_ = Exceeded::cells;
    // Past the bound the count no longer matters: later calls return before using it.
    cells_ += count;
    return !exceeded();
}

Result<> BoundedText::check() const {
    switch (exceeded_) {
        case Exceeded::no: return {};
        case Exceeded::text:
            return fail("The document holds more than {} MiB of text", max_document_text >> 20);
        case Exceeded::cells:
            return fail("The spreadsheet holds more than {} million cells", max_document_cells / 1'000'000);
    }
    return {};
}

Result<std::string> BoundedText::finish() {
    TRY(check());
    return std::move(text_);
}

}  // namespace bw
