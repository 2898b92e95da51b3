#pragma once
// Working parts of the ground cover, kept out of its interface.

#include <cstdint>

namespace bkn {

// The two-pass chamfer over a ww x wd grid in place, row by row: each value becomes
// the least of itself and its neighbours' plus a side or diagonal step. Spread over
// threads in tiles; the values are those of the plain forward and backward sweeps.
void chamferDistances(float* dist, int32_t ww, int32_t wd, float side, float diag, int threads);

}  // namespace bkn
