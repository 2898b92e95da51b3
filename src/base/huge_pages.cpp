// Large blocks from `new` (and so from every std::vector) are backed by
// transparent huge pages where the system offers them on request. The arrays of
// a full-size map run to hundreds of megabytes; faulting them in 4 KB at a time
// costs about as much as filling them.
//
// Sanitizer builds keep their own allocator: replacing `new` there would hide
// mismatched new/delete pairs from it.

#include "base/huge_pages.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define BKN_OWN_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BKN_OWN_NEW 0
#endif
#endif
#ifndef BKN_OWN_NEW
#define BKN_OWN_NEW 1
#endif

namespace bkn {

void adviseHugePages(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes < kHugePagesFrom) return;
    // Only whole huge pages inside the block: the advice covers whole pages.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~uintptr_t(kHugePageBytes - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace bkn

#if BKN_OWN_NEW
// The plain forms only: the array, nothrow and sized forms of the library call
// these, and `delete` stays the library's, which frees what malloc gave.
void* operator new(std::size_t bytes) {
    for (;;) {
        if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) {
            bkn::adviseHugePages(block, bytes);
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}
#endif
