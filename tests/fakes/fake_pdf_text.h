#pragma once

#include "base/guarded.h"
#include "platform/pdf_text.h"

#include <map>
#include <string>

namespace bw {

/// Knows the text of the documents that a test gives it; any other bytes are no PDF.
class FakePdfText final : public PdfText {
public:
    Result<std::string> extract_text(std::string_view pdf_bytes, std::size_t max_bytes) override {
        const auto documents = documents_.copy();
        const auto found = documents.find(std::string(pdf_bytes));
        if (found == documents.end()) return fail("Not a PDF document");
        if (found->second.size() > max_bytes)
            return fail("The PDF holds more than {} MiB of text", max_bytes >> 20);
        return found->second;
    }

    void add(std::string pdf_bytes, std::string text) {
        (*documents_.lock())[std::move(pdf_bytes)] = std::move(text);
    }

private:
    Guarded<std::map<std::string, std::string>> documents_{"PDF documents"};
};

}  // namespace bw
