/*
 * Computes a bounding sphere for a vertex list and packs float channels into integer words. The
 * bounds take two passes, because distances can only be measured once the box centre is known.
 * Both word packers share one clamp-and-round step and differ in range, scale and field width. No
 * state is kept between calls.
 */
#include "terrain/gpu_mesh.h"

#include <glm/gtc/packing.hpp>

#include <algorithm>
#include <cmath>

namespace bkn {

void computeMeshBounds(const float* positions, size_t stride, size_t count, float center[3], float& radius) {
    center[0] = center[1] = center[2] = 0.0f;
    radius = -1.0f;
    if (count == 0) return;
    const auto at = [&](size_t i) {
        // The stride counts bytes, so positions can sit inside larger interleaved vertices.
        return reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(positions) + i * stride);
    };
    // Starting from the first vertex, not zero, keeps the origin out of the box.
    float lo[3] = {at(0)[0], at(0)[1], at(0)[2]};
    float hi[3] = {lo[0], lo[1], lo[2]};
    for (size_t i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], at(i)[k]);
            hi[k] = std::max(hi[k], at(i)[k]);
        }
    }
    for (int k = 0; k < 3; ++k) center[k] = (lo[k] + hi[k]) * 0.5f;
    float r2 = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float dx = at(i)[0] - center[0];
        const float dy = at(i)[1] - center[1];
        const float dz = at(i)[2] - center[2];
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    // A single vertex gives 0, distinct from the -1 of an empty list.
    radius = std::sqrt(r2);
}

namespace {

// Half away from zero, as the packed formats are specified (0.5 x 255 gives 128).
// The scaled value lies within +-511, where truncation and the remainder are exact:
// the same as std::round without the library call.
int32_t scaledRound(float value, float lo, float hi, float scale) {
    const float clamped = std::clamp(value, lo, hi);  // NaN compares false and stays: give it 0
    if (std::isnan(clamped)) return 0;
    const float   scaled = clamped * scale;
    const int32_t whole = static_cast<int32_t>(scaled);
    const float   rest = scaled - static_cast<float>(whole);
    // For -255.5, whole is -255 and rest is -0.5, giving -256.
    return whole + (rest >= 0.5f ? 1 : 0) - (rest <= -0.5f ? 1 : 0);
}

}  // namespace

uint32_t packRgba8(float r, float g, float b, float a) {
    const float channels[4] = {r, g, b, a};
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        word |= static_cast<uint32_t>(scaledRound(channels[i], 0.0f, 1.0f, 255.0f)) << (8 * i);
    }
    return word;
}

uint32_t packSnorm10x3(float x, float y, float z) {
    const float components[3] = {x, y, z};
    uint32_t word = 0;
    for (int i = 0; i < 3; ++i) {
        const int32_t v = scaledRound(components[i], -1.0f, 1.0f, 511.0f);
        // The mask drops the sign extension, which would overwrite the higher fields: -511 becomes
        // 0x201.
        word |= (static_cast<uint32_t>(v) & 0x3FFu) << (10 * i);
    }
    return word;
}

uint16_t floatToHalf(float value) { return glm::packHalf1x16(value); }

}  // namespace bkn
