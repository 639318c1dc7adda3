// Office documents dropped on a chat, read from a file as the program reads them.
#include "infrastructure/documents/office_text.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bw::Path folder = [] {
        char name[] = "/tmp/fuzz-documents.XXXXXX";
        return bw::Path(mkdtemp(name));
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* const name : {"a.docx", "a.xlsx", "a.xls"}) {
        const bw::Path file = folder / name;
        if (bw::write_file(file, bytes)) (void)bw::extract_office_text(file);
    }
    return 0;
}
