#pragma once
// Small single-precision helpers shared by the ground builders and bakes. The
// lattice hash and the smooth steps must give the same bits everywhere, so
// every bake uses these and nothing else.

#include <cstdint>

namespace bkn {

// Hash of a 32-bit lattice key to [0, 1].
inline float latticeHash(uint32_t key) {
    const uint32_t w = (key ^ (key >> 13)) * 1274126177u;
    return float((w ^ (w >> 16)) & 0xFFFFFFu) / 16777215.0f;
}

// Lattice key multipliers along a column and along a row.
constexpr uint32_t kColumnKey = 374761393u;
constexpr uint32_t kRowKey = 668265263u;
constexpr uint32_t kDiagonalKey = 1043026656u;  // kColumnKey + kRowKey

inline float clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// t² (3 − 2t) on t already in [0, 1].
inline float smoothstepUnit(float t) { return t * t * (3.0f - 2.0f * t); }

// clamp(num / den, 0, 1); a band of no width is a plain step at its start
// instead of a division by zero.
inline float rampFraction(float num, float den) {
    if (den == 0.0f) return num > 0.0f ? 1.0f : 0.0f;
    return clamp01(num / den);
}

// smoothstep(e0, e1, x); falling edges (e1 < e0) work too.
inline float smoothstepEdges(float e0, float e1, float x) {
    const float span = e1 - e0;
    if (span == 0.0f) return x < e0 ? 0.0f : 1.0f;
    return smoothstepUnit(clamp01((x - e0) / span));
}

}  // namespace bkn
