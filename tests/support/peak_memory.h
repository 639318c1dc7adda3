#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace bw {

/// The most memory that this process has held at once, in bytes. Each test runs in a process of its
/// own under ctest, so a test can compare it before and after a step to bound what the step took.
inline std::uint64_t peak_memory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace bw
