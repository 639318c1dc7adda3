// Office documents whose parts are the fuzzer's own XML: the first byte picks the kind, and NUL bytes
// separate the parts in the order of `kinds`. Packed as an Office program packs them, so that the
// fuzzer reaches what the text of the parts can make the extractor do, not only the archive's checks.
#include "infrastructure/documents/bounded_text.h"
#include "infrastructure/documents/office_text.h"

#include <unistd.h>
#include <zip.h>

#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

struct Kind {
    const char* file;
    std::vector<const char*> parts;
};

const std::array<Kind, 3> kinds = {{
    {"a.docx", {"word/document.xml"}},
    {"a.xlsx",
     {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml", "xl/styles.xml",
      "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}},
    {"a.pptx", {"ppt/presentation.xml", "ppt/slides/slide1.xml", "ppt/slides/slide2.xml"}},
}};

bool write_package(const bw::Path& path, const Kind& kind, std::string_view parts) {
    int error = 0;
    zip_t* const archive = zip_open(bw::to_text(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const char* const name : kind.parts) {
        const auto end = std::min(parts.find('\0'), parts.size());
        const auto part = parts.substr(0, end);
        parts.remove_prefix(std::min(end + 1, parts.size()));
        zip_source_t* const source = zip_source_buffer(archive, part.data(), part.size(), 0);
        const auto index = source ? zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    return zip_close(archive) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bw::Path folder = [] {
        char name[] = "/tmp/fuzz-office.XXXXXX";
        return bw::Path(mkdtemp(name));
    }();
    if (size == 0) return 0;
    const auto& kind = kinds[data[0] % kinds.size()];
    const bw::Path file = folder / kind.file;
    if (!write_package(file, kind, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)))
        return 0;
    // However the parts repeat themselves, the text stays within its bound.
    if (const auto text = bw::extract_office_text(file); text && text->size() > bw::max_document_text)
        std::abort();
    return 0;
}
