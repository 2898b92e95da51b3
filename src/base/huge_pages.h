#pragma once
// Transparent huge pages for large blocks. Every `new` of kHugePagesFrom bytes
// or more already gets them (huge_pages.cpp); the call is for memory from
// elsewhere.

#include <cstddef>

namespace bkn {

inline constexpr size_t kHugePageBytes = size_t(2) << 20;
// Blocks from this size on are advised: below it the advice would cover at most
// a few huge pages and cost a system call for little.
inline constexpr size_t kHugePagesFrom = 4 * kHugePageBytes;

// Asks the system to back the whole huge pages inside [block, block + bytes)
// with huge pages when they are first touched; nothing for smaller blocks or
// where the system has no such advice.
void adviseHugePages(void* block, size_t bytes);

}  // namespace bkn
