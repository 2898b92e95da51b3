#pragma once
// The terrain's bilinear rule for passes that read a layer at many points: where a
// coordinate falls is worked out once per column or row, and each read is then four
// loads. The values are the bits of the terrain's own point queries (heightAt and the
// like): the last cell serves the far edge, points off the map read the nearest edge.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace bkn {

struct LookupAxis {
    int32_t cell;  // lower vertex index
    float   frac;  // 0..1 towards the next
};

// For a grid of `cells` cells (at least 1) along the axis.
inline LookupAxis lookupAxis(float x, float cellSize, int32_t cells) {
    float       u = x / cellSize;
    const float w = static_cast<float>(cells);
    u = u > w ? w : (u < 0.0f ? 0.0f : u);
    if (u != u) u = 0.0f;  // NaN
    const int32_t i = std::min(cells - 1, static_cast<int32_t>(u));
    return {i, u - static_cast<float>(i)};
}

// A per-vertex layer of a grid `width` cells wide (at least 1 cell each way).
inline float bilinearAt(const float* layer, int32_t width, LookupAxis ax, LookupAxis az) {
    const size_t stride = static_cast<size_t>(width) + 1;
    const float* row0   = layer + static_cast<size_t>(az.cell) * stride + static_cast<size_t>(ax.cell);
    const float* row1   = row0 + stride;
    const float  fu = ax.frac, fv = az.frac;
    return ((1.0f - fu) * row0[0] + fu * row0[1]) * (1.0f - fv) + ((1.0f - fu) * row1[0] + fu * row1[1]) * fv;
}

}  // namespace bkn
