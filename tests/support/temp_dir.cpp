/*
 * Makes a randomly named folder under the system's temporary directory, writes and reads files in
 * it, and deletes the tree on destruction.
 */
#include "support/temp_dir.h"

#include <random>

namespace bw {

TempDir::TempDir() {
    std::random_device random;
    // create_directory returns false for an existing folder, so a taken name is drawn again.
    do {
        path_ = std::filesystem::temp_directory_path() / fmt::format("brindlewharf-test-{:x}", random());
    } while (!std::filesystem::create_directory(path_));
}

TempDir::~TempDir() {
    // With an error code, a failed removal cannot throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Path TempDir::write(std::string_view name, std::string_view bytes) const {
    Path file = *this / name;
    create_folders(file.parent_path()).value();
    write_file(file, bytes).value();
    return file;
}

std::string TempDir::read(std::string_view name) const {
    return read_file(*this / name, no_size_limit).value_or("<unreadable>");
}

}  // namespace bw
