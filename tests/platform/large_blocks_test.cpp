// Freed large blocks go back to the system at once, also after glibc has seen one freed, when it would
// otherwise start to serve such blocks from its heaps and keep their pages. Each test runs in a process of
// its own, so the allocator's setting reaches no other test.

#include "platform/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace bw {
namespace {

std::size_t resident_bytes() {
    std::size_t pages = 0;
    std::size_t resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST(LargeBlocks, EveryFreedLargeBlockGoesBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer brings an allocator of its own";
#endif
    native::return_large_blocks_promptly();
    constexpr std::size_t size = 8U << 20U;
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<char, decltype(&std::free)> block(static_cast<char*>(std::malloc(size)), &std::free);
        ASSERT_NE(block, nullptr);
        std::memset(block.get(), round + 1, size);
        const volatile char last = block.get()[size - 1];
        EXPECT_EQ(last, round + 1);
        const auto held = resident_bytes();
        block.reset();
        EXPECT_LT(resident_bytes(), held - size / 2) << "round " << round << " kept the block's pages";
    }
}

}  // namespace
}  // namespace bw
