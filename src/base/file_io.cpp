#include "base/file_io.h"

#include "base/text.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace bw {
namespace {

std::string last_stream_error() {
    return std::generic_category().message(errno != 0 ? errno : EIO);
}

}  // namespace

Path to_path(std::string_view text) {
    return std::u8string(text.begin(), text.end());
}

std::string to_text(const Path& path) {
    const auto text = path.u8string();
    return {text.begin(), text.end()};
}

std::string extension_of(const Path& path) {
    const auto dotted = to_ascii_lower(to_text(path.extension()));
    return dotted.empty() ? dotted : dotted.substr(1);
}

bool path_exists(const Path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

Result<std::string> read_file(const Path& path, std::uintmax_t size_limit) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return fail(error.message());
    if (size > size_limit)
        return fail("file is too large ({:.1f} MB, max {:.1f} MB)", static_cast<double>(size) / 1048576.0,
                    static_cast<double>(size_limit) / 1048576.0);

    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) return fail(last_stream_error());
    std::string bytes(size, '\0');
    file.read(bytes.data(), std::ssize(bytes));
    if (file.bad()) return fail(last_stream_error());
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

Result<std::string> read_last_lines(const Path& path, std::uintmax_t size_limit) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return fail(error.message());
    const auto start = size > size_limit ? size - size_limit : 0;

    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) return fail(last_stream_error());
    file.seekg(static_cast<std::streamoff>(start));
    std::string bytes(static_cast<std::size_t>(size - start), '\0');
    file.read(bytes.data(), std::ssize(bytes));
    if (file.bad()) return fail(last_stream_error());
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (start > 0) bytes.erase(0, std::min(bytes.size(), bytes.find('\n') + 1));
    return bytes;
}

Result<std::string> read_text_file(const Path& path, std::uintmax_t size_limit) {
    TRY_ASSIGN(auto text, read_file(path, size_limit));
    if (!is_valid_utf8(text)) return fail("file is not valid UTF-8");
    return text;
}

Result<> write_file(const Path& path, std::string_view bytes) {
    errno = 0;
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), std::ssize(bytes));
    file.close();
    if (!file) return fail(last_stream_error());
    return {};
}

Result<> create_folders(const Path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) return fail(error.message());
    return {};
}

}  // namespace bw
