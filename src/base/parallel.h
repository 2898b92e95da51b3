#pragma once
// Work spread over threads in fixed bands, so that results never depend on how
// many threads ran them.

#include <cstdint>
#include <functional>

namespace bkn {

// The cores this process may run on (at least 1).
int hardwareThreads();

// Calls fn(bandBegin, bandEnd) for [begin, end) cut into bands of `band` items
// (the last may be shorter), on up to `threads` threads and no more than
// hardwareThreads(); 0 means hardwareThreads().
// Bands are the same whatever the thread count: when each call writes only its
// own items, the result is bit-identical with 1 thread or many. Returns when
// every band is done. The threads come from one pool made on first use; a
// call from inside a band is fine.
void parallelForBands(int32_t begin, int32_t end, int32_t band, int threads,
                      const std::function<void(int32_t, int32_t)>& fn);

}  // namespace bkn
