/*
 * Checks that a large vector really lands on huge pages, by the kernel's own count for this
 * process, and that adviseHugePages leaves the contents of small or unaligned blocks alone. The
 * first test skips wherever the allocator, the system's mode or a missing kernel file would make
 * the count meaningless.
 */
#include "base/huge_pages.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace bkn {
namespace {

// The system's huge page mode: "always", "madvise", "never", or "" when unknown.
std::string hugePageMode() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    if (!std::getline(in, line)) return "";
    // The file lists every mode with the active one in brackets: "always [madvise] never" gives
    // "madvise".
    const size_t open = line.find('['), close = line.find(']');
    return open == std::string::npos || close < open ? "" : line.substr(open + 1, close - open - 1);
}

// Kilobytes of this process's memory on huge pages.
long anonHugeKb() {
    // The label is 14 characters long; stol passes over the spaces after it and stops at "kB". A
    // missing file or line gives -1, which the caller takes as a reason to skip.
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("AnonHugePages:", 0) == 0) return std::stol(line.substr(14));
    return -1;
}

TEST(HugePages, LargeVectorsGetHugePagesWhereTheSystemGivesThemOnRequest) {
    if (test::kAddressSanitized) GTEST_SKIP() << "sanitizer builds keep their own allocator";
    const std::string mode = hugePageMode();
    if (mode != "madvise" && mode != "always") GTEST_SKIP() << "huge pages are off here (" << mode << ")";
    const long before = anonHugeKb();
    if (before < 0) GTEST_SKIP() << "no smaps_rollup";
    // 64 MB, filled: at least a few whole 2 MB pages lie inside it.
    std::vector<float> big(size_t(16) << 20, 1.0f);
    // Pages count only once they are touched, which filling the vector has already done.
    const long after = anonHugeKb();
    // Asks for eight pages, 16 MB of the 64, leaving slack for unaligned ends and for a system
    // short of free huge pages.
    EXPECT_GE(after - before, 8 * 2048) << "a 64 MB vector got " << (after - before) << " kB of huge pages";
    EXPECT_EQ(big[big.size() / 2], 1.0f);
}

TEST(HugePages, AdviceOnSmallOrOddBlocksIsHarmless) {
    std::vector<char> small(100, 'a');
    adviseHugePages(small.data(), small.size());
    adviseHugePages(small.data() + 1, 0);
    std::vector<char> odd(kHugePagesFrom + 12345, 'b');
    // Starts 3 bytes in and stops 4 bytes before the end, so the range is aligned at neither edge.
    adviseHugePages(odd.data() + 3, odd.size() - 7);
    EXPECT_EQ(small[99], 'a');
    EXPECT_EQ(odd[odd.size() - 1], 'b');
}

}  // namespace
}  // namespace bkn
