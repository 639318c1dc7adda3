#pragma once

#include "base/file_io.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace bw {

/// What running some work cost: its wall time, and the memory that it touched, whether it freed it again
/// or not.
struct Footprint {
    std::chrono::milliseconds time{};
    std::uint64_t touched_bytes = 0;
};

template <class Work>
Footprint footprint_of(Work&& work) {
    const auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<std::uint64_t>(usage.ru_minflt + usage.ru_majflt);
    };
    const auto start = std::chrono::steady_clock::now();
    const auto before = faults();
    work();
    return {std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start),
            (faults() - before) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE))};
}

/// A file of `size` bytes that takes no room on the disk: it reads as zeros.
inline Path sparse_file(const Path& path, std::uintmax_t size) {
    std::filesystem::create_directories(path.parent_path());
    (void)write_file(path, "{");
    std::filesystem::resize_file(path, size);
    return path;
}

}  // namespace bw
