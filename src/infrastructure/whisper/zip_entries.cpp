#include "infrastructure/whisper/zip_entries.h"

#include "base/c_handle.h"

#include <zip.h>

namespace bw {

Result<std::vector<ZipEntry>> read_zip_entries(std::string_view archive,
                                               const std::function<bool(std::string_view)>& wanted) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* const source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* const zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!zip) {
        if (source) zip_source_free(source);
        auto text = fmt::format("Failed to open server zip archive: {}", zip_error_strerror(&error));
        zip_error_fini(&error);
        return fail(std::move(text));
    }
    zip_error_fini(&error);
    const CHandle<zip_t, zip_discard> closer(zip);

    std::vector<ZipEntry> entries;
    const auto count = zip_get_num_entries(zip, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !stat.name)
            return fail("Failed to read zip entry: {}", zip_strerror(zip));
        if (!wanted(stat.name)) continue;
        ZipEntry entry{stat.name, {}};
        zip_file_t* const file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
        if (!file) return fail("Failed to extract {}: {}", entry.name, zip_strerror(zip));
        const CHandle<zip_file_t, zip_fclose> file_closer(file);
        char buffer[64 * 1024];
        for (;;) {
            const auto read = zip_fread(file, buffer, sizeof buffer);
            if (read < 0) return fail("Failed to extract {}: {}", entry.name, zip_file_strerror(file));
            if (read == 0) break;
            entry.bytes.append(buffer, static_cast<std::size_t>(read));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace bw
