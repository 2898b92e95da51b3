// Index of this file:
// [SECTION] Puff noise and atlas
// [SECTION] Meshes

#include "render/sprites.h"

#include "base/det_math.h"
#include "base/numbers.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// The published low-bias 32-bit integer hash.
uint32_t lowbias32(uint32_t k) {
    k ^= k >> 16;
    k *= 2146121005u;
    k ^= k >> 15;
    k *= 2221713035u;
    k ^= k >> 16;
    return k;
}

// Keeps the low 16 bits, so the result is one of 65536 even steps and both 0 and 1 can come out.
float hashUnit(uint32_t k) { return float(lowbias32(k) & 0xFFFFu) / 65535.0f; }

// Flat at both ends, so the noise shows no crease where two lattice squares meet; 0.25 gives
// 0.15625.
float smoothWeight(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Puff noise and atlas
//-----------------------------------------------------------------------------

float puffNoise(float x, float y, uint32_t seed) {
    float sum = 0.0f, weights = 0.0f, amplitude = 0.5f;
    for (uint32_t i = 0; i < 5; ++i) {
        const uint32_t octaveSeed = seed + 101u * i;
        const float fx = std::floor(x), fy = std::floor(y);
        // The cast goes through int32_t because a negative float has no defined conversion to
        // unsigned. -1 becomes 0xFFFFFFFF and the + 1 below wraps it to 0, so squares on both
        // sides of zero share their corners.
        const uint32_t ix = uint32_t(int32_t(fx)), iy = uint32_t(int32_t(fy));
        const auto corner = [octaveSeed](uint32_t cx, uint32_t cy) {
            return hashUnit((cx * 73856093u) ^ (cy * 19349663u) ^ octaveSeed);
        };
        const float tx = smoothWeight(x - fx), ty = smoothWeight(y - fy);
        const float top = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * tx;
        const float bottom = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * tx;
        sum += amplitude * (top + (bottom - top) * ty);
        // The five weights add up to 0.96875; dividing by them at the end brings the sum back to
        // 0..1.
        weights += amplitude;
        x *= 2.03f;
        y *= 2.03f;
        amplitude *= 0.5f;
    }
    return sum / weights;
}

// Each variant takes two passes: density for the whole cell, then normals from the density of
// nearby texels, so the passes cannot be merged. The variants share one density buffer, which each
// rewrites in full.
std::vector<uint8_t> makePuffAtlas(int32_t cellSize) {
    const int32_t s = cellSize;
    const size_t width = size_t(2 * s);
    std::vector<uint8_t> atlas(width * width * 4, 0);
    std::vector<float> density(size_t(s) * size_t(s));
    struct Blob {
        float x, y, radius;
    };
    for (uint32_t v = 0; v < 4; ++v) {
        const uint32_t seed = (v + 1u) * 3039394381u;
        Blob blobs[10];
        for (uint32_t i = 0; i < 9; ++i) {
            const float angle = hashUnit(seed + 3u * i) * kTwoPi;
            const float d = hashUnit(seed + 3u * i + 1u) * 0.42f;
            // Blobs shrink outwards: the radius is 0.2..0.4 at the centre and about 0.13..0.27 at
            // distance 0.42. None reaches past about 0.69, and none has radius 0, by which the
            // density pass would divide.
            blobs[i] = {d * detCos(angle), d * detSin(angle), (1.0f - 0.8f * d) * (hashUnit(seed + 3u * i + 2u) * 0.2f + 0.2f)};
        }
        blobs[9] = {0.0f, 0.0f, 0.42f};

        const auto coord = [s](int32_t i) { return (float(i) + 0.5f) / float(s) * 2.0f - 1.0f; };
        for (int32_t r = 0; r < s; ++r) {
            for (int32_t j = 0; j < s; ++j) {
                const float x = coord(j), y = coord(r);
                float sum = 0.0f;
                for (const Blob& b : blobs) {
                    const float dx = x - b.x, dy = y - b.y;
                    const float q = 1.0f - (dx * dx + dy * dy) / (b.radius * b.radius);
                    if (q > 0.0f) sum += q * q;
                }
                // Full up to radius 0.65 and 0 from radius 1 on, which leaves the corners of the
                // cell empty.
                const float edge = std::clamp((1.0f - std::sqrt(x * x + y * y)) / 0.35f, 0.0f, 1.0f);
                // x spans 6.4 noise units, so steps of 7 give each variant its own stretch of
                // noise.
                const float n = puffNoise(3.2f * x + 7.0f * float(v), 3.2f * y, seed);
                // Overlapping blobs count as 1 at most. Inside the edge fade, noise 0.2 under full
                // cover gives (0.65 - 0.1) / 0.75 = 0.73; the 0.1 cuts thin outskirts to nothing.
                const float d = std::clamp(((n + 0.45f) * std::min(1.0f, sum) - 0.1f) * edge / 0.75f, 0.0f, 1.0f);
                density[size_t(r) * size_t(s) + size_t(j)] = d * d * (3.0f - 2.0f * d);
            }
        }

        // Clamped to the cell, so the differences at its border repeat the last texel instead of
        // reading outside the buffer.
        const auto D = [&density, s](int32_t r, int32_t j) {
            return density[size_t(std::clamp(r, 0, s - 1)) * size_t(s) + size_t(std::clamp(j, 0, s - 1))];
        };
        const size_t originRow = size_t(v / 2) * size_t(s), originColumn = size_t(v % 2) * size_t(s);
        for (int32_t r = 0; r < s; ++r) {
            for (int32_t j = 0; j < s; ++j) {
                const float x = coord(j), y = coord(r);
                // A dome normal tilted away from the denser side. The factor s makes the slope
                // independent of resolution, as a finer cell has smaller differences between
                // texels. The 0.35 keeps z above 0, so the length divided by below is never 0.
                glm::vec3 n(0.9f * x - (D(r, j + 2) - D(r, j - 2)) * float(s) * 0.12f,
                            0.9f * y - (D(r + 2, j) - D(r - 2, j)) * float(s) * 0.12f,
                            std::sqrt(1.0f - std::min(1.0f, x * x + y * y)) + 0.35f);
                n /= std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                uint8_t* p = &atlas[((originRow + size_t(r)) * width + originColumn + size_t(j)) * 4];
                for (int k = 0; k < 3; ++k) p[k] = uint8_t((n[k] * 0.5f + 0.5f) * 255.0f + 0.5f);
                p[3] = uint8_t(D(r, j) * 255.0f + 0.5f);
            }
        }
    }
    return atlas;
}

//-----------------------------------------------------------------------------
// [SECTION] Meshes
//-----------------------------------------------------------------------------

void buildCornerGrid(int32_t squares, std::vector<glm::vec2>& corners, std::vector<uint32_t>& indices) {
    // squares must be at least 1, because the corner positions divide by it.
    const int32_t side = squares + 1;
    corners.clear();
    indices.clear();
    for (int32_t r = 0; r < side; ++r)
        for (int32_t c = 0; c < side; ++c)
            corners.emplace_back(-1.0f + 2.0f * float(c) / float(squares), -1.0f + 2.0f * float(r) / float(squares));
    for (int32_t r = 0; r < squares; ++r) {
        for (int32_t c = 0; c < squares; ++c) {
            // The two triangles share the diagonal from a + 1 to a + w. With 2 squares a side, the
            // last square has a = 4 and gives 4, 7, 5 and 5, 7, 8.
            const uint32_t a = uint32_t(r * side + c), w = uint32_t(side);
            indices.insert(indices.end(), {a, a + w, a + 1, a + 1, a + w, a + w + 1});
        }
    }
}

void buildShockDome(std::vector<glm::vec3>& directions, std::vector<uint32_t>& indices) {
    constexpr int32_t kRings = 17, kPoints = 41;
    directions.clear();
    indices.clear();
    for (int32_t k = 0; k < kRings; ++k) {
        // The divisors 16 and 40 are kRings - 1 and kPoints - 1 and must change with them. The
        // last point of a ring repeats the first, which closes the sphere without wrapping
        // indices.
        const float polar = float(k) / 16.0f * kPi;
        for (int32_t j = 0; j < kPoints; ++j) {
            const float azimuth = float(j) / 40.0f * 2.0f * kPi;
            directions.emplace_back(std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth));
        }
    }
    for (int32_t k = 0; k < kRings - 1; ++k) {
        for (int32_t j = 0; j < kPoints - 1; ++j) {
            const uint32_t a = uint32_t(k * kPoints + j), w = uint32_t(kPoints);
            indices.insert(indices.end(), {a, a + w, a + 1, a + 1, a + w, a + w + 1});
        }
    }
}

}  // namespace bkn
