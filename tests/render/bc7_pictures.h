/*
 * Pictures are made texel by texel from pure functions of position and seed, so equal arguments
 * give equal bytes and no state is kept. An integer hash feeds lattice values, which are
 * interpolated, summed into fractal noise and turned into colour. The cut-outs reuse that colour
 * and add their own alpha, while the gradients are plain formulas. Finished pictures can then be
 * compared byte by byte with decoded copies for their PSNR.
 */
#pragma once
// Deterministic test and benchmark pictures for the BC7 encoder (RGBA8, row
// order): value noise like photographs, gradients, cut-outs with alpha; and the
// PSNR of RGB and of alpha between two pictures.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

struct Bc7TestPicture {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    bool hasAlpha = false;
    std::vector<uint8_t> rgba;  // width x height x 4
};

// Unsigned products wrap by definition, so overflow is harmless. The xor-shifts bring high bits
// down, since multiplication carries changes only upwards.
inline uint32_t bc7TestHash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8DA6B343u + y * 0xD8163841u + seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// A float holds the top 24 bits exactly, so the largest result is 16777215 / 16777216 and 1.0 is
// never reached.
inline float bc7TestLattice(int32_t x, int32_t y, uint32_t seed) {
    return static_cast<float>(bc7TestHash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) >> 8) /
           16777216.0f;
}

// Smoothly interpolated lattice values in 0..1.
inline float bc7TestValueNoise(float x, float y, uint32_t seed) {
    // floor rounds down below zero too, unlike a cast: -0.25 falls in cell -1 with tx = 0.75.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx);
    const int32_t iy = static_cast<int32_t>(fy);
    const float tx = x - fx;
    const float ty = y - fy;
    // The curve is flat at 0 and 1, which hides the cell borders; tx = 0.25 gives 0.0625 x 2.5 =
    // 0.15625.
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sy = ty * ty * (3.0f - 2.0f * ty);
    const float top = bc7TestLattice(ix, iy, seed) * (1.0f - sx) + bc7TestLattice(ix + 1, iy, seed) * sx;
    const float bottom = bc7TestLattice(ix, iy + 1, seed) * (1.0f - sx) + bc7TestLattice(ix + 1, iy + 1, seed) * sx;
    return top * (1.0f - sy) + bottom * sy;
}

// Octaves of value noise, each half the size and half the strength of the last; 0..1.
inline float bc7TestFractal(float x, float y, uint32_t seed, int32_t octaves) {
    // octaves must be at least 1 because the sum is divided by the total strength, which is 1.9375
    // for five octaves.
    float sum = 0.0f;
    float strength = 1.0f;
    float total = 0.0f;
    for (int32_t o = 0; o < octaves; ++o) {
        sum += strength * bc7TestValueNoise(x, y, seed + static_cast<uint32_t>(o) * 101u);
        total += strength;
        strength *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
    }
    return sum / total;
}

inline uint8_t bc7TestByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

// Correlated channels: a luma field with weaker colour fields, plus a little grain.
inline void bc7TestPhotoTexel(float x, float y, float scale, uint32_t seed, uint8_t* out) {
    // scale is lattice cells per texel: at 1/32 the first octave has cells 32 texels wide and the
    // fifth 2. The colour fields use smaller factors and so vary more slowly.
    const float luma = bc7TestFractal(x * scale, y * scale, seed, 5) * 255.0f;
    const float warm = (bc7TestFractal(x * scale * 0.5f, y * scale * 0.5f, seed + 7u, 3) - 0.5f) * 140.0f;
    const float green = (bc7TestFractal(x * scale * 0.7f, y * scale * 0.7f, seed + 13u, 3) - 0.5f) * 90.0f;
    const float grain = (bc7TestLattice(static_cast<int32_t>(x), static_cast<int32_t>(y), seed + 29u) - 0.5f) * 12.0f;
    // Luma 128, warm 20, green 10 and no grain give 148, 138 and 103.
    out[0] = bc7TestByte(luma + warm + grain);
    out[1] = bc7TestByte(luma + green + grain);
    out[2] = bc7TestByte(luma - warm - 0.5f * green + grain);
    out[3] = 255;
}

inline Bc7TestPicture bc7TestNoisePicture(std::string name, int32_t width, int32_t height, float scale, uint32_t seed) {
    Bc7TestPicture p{std::move(name), width, height, false,
                     std::vector<uint8_t>(static_cast<size_t>(width * height) * 4)};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            bc7TestPhotoTexel(static_cast<float>(x), static_cast<float>(y), scale, seed,
                              &p.rgba[static_cast<size_t>(y * width + x) * 4]);
        }
    }
    return p;
}

// Four quarters: grey ramp across, red to cyan on the diagonal, yellow to purple
// down, and a radial blend with hard bands.
inline Bc7TestPicture bc7TestGradientPicture(int32_t size) {
    // size / 2 must be at least 2, since u and v are divided by half - 1. At size 96 they run from
    // 0 / 47 to 47 / 47, reaching both ends of each ramp.
    Bc7TestPicture p{"gradients", size, size, false, std::vector<uint8_t>(static_cast<size_t>(size * size) * 4)};
    const float half = static_cast<float>(size / 2);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            const float u = static_cast<float>(x % (size / 2)) / (half - 1.0f);
            const float v = static_cast<float>(y % (size / 2)) / (half - 1.0f);
            float r;
            float g;
            float b;
            if (x < size / 2 && y < size / 2) {
                r = g = b = 255.0f * u;
            } else if (y < size / 2) {
                const float t = 0.5f * (u + v);
                r = 255.0f * (1.0f - t);
                g = 255.0f * t;
                b = 255.0f * t;
            } else if (x < size / 2) {
                r = 255.0f - 100.0f * v;
                g = 230.0f * (1.0f - v);
                b = 30.0f + 200.0f * v;
            } else {
                // The factor sqrt(2) makes d reach 1 in the corners of this quarter. Green steps
                // by sixths over smooth red and blue: d = 0.4 gives band 2 / 6 and about 120, 73,
                // 140.
                const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 1.41421356f;
                const float band = std::floor(d * 6.0f) / 6.0f;
                r = 40.0f + 200.0f * d;
                g = 220.0f * band;
                b = 200.0f - 150.0f * d;
            }
            uint8_t* t = &p.rgba[static_cast<size_t>(y * size + x) * 4];
            t[0] = bc7TestByte(r);
            t[1] = bc7TestByte(g);
            t[2] = bc7TestByte(b);
            t[3] = 255;
        }
    }
    return p;
}

// An opaque blob of photo-like colour on transparent ground; a soft edge ramps
// alpha over a few texels, a hard edge is 0 or 255.
inline Bc7TestPicture bc7TestCutoutPicture(std::string name, int32_t size, bool softEdge, uint32_t seed) {
    Bc7TestPicture p{std::move(name), size, size, true, std::vector<uint8_t>(static_cast<size_t>(size * size) * 4)};
    const float centre = 0.5f * static_cast<float>(size);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - centre;
            const float dy = static_cast<float>(y) + 0.5f - centre;
            const float angle = std::atan2(dy, dx);
            // The waves keep the radius between 0.44 and 0.80 of half the picture, so the blob
            // never touches the border.
            const float radius = centre * (0.62f + 0.12f * std::sin(3.0f * angle) + 0.06f * std::cos(7.0f * angle));
            const float inside = radius - std::sqrt(dx * dx + dy * dy);  // texels inside the edge
            uint8_t* t = &p.rgba[static_cast<size_t>(y * size + x) * 4];
            bc7TestPhotoTexel(static_cast<float>(x), static_cast<float>(y), 1.0f / 20.0f, seed, t);
            // The soft ramp spans three texels along the line from the centre: inside = -1.5 gives
            // 0, the edge itself 0.5 (byte 128), and 1.5 gives 1.
            const float alpha =
                softEdge ? std::clamp(inside / 3.0f + 0.5f, 0.0f, 1.0f) : (inside >= 0.0f ? 1.0f : 0.0f);
            t[3] = bc7TestByte(255.0f * alpha);
            // The rounded byte decides, so texels whose faint alpha rounds to 0 lose their colour
            // too.
            if (t[3] == 0) t[0] = t[1] = t[2] = 0;
        }
    }
    return p;
}

// The sizes are multiples of 4, the edge of a BC7 block, so no block is partly filled. Changing a
// size or seed changes the figures measured on that picture.
inline std::vector<Bc7TestPicture> bc7TestPictures() {
    std::vector<Bc7TestPicture> pictures;
    pictures.push_back(bc7TestNoisePicture("noise-coarse", 128, 128, 1.0f / 32.0f, 11u));
    pictures.push_back(bc7TestNoisePicture("noise-fine", 96, 96, 1.0f / 9.0f, 23u));
    pictures.push_back(bc7TestGradientPicture(96));
    pictures.push_back(bc7TestCutoutPicture("cutout-soft", 96, true, 37u));
    pictures.push_back(bc7TestCutoutPicture("cutout-hard", 64, false, 41u));
    return pictures;
}

struct Bc7TestPsnr {
    double rgb = 0.0;
    double alpha = 0.0;
};

// PSNR in dB of RGB (all three channels together) and of alpha; equal channels give 99.
inline Bc7TestPsnr bc7TestMeasurePsnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double rgb = 0.0;
    double alpha = 0.0;
    // The shorter array sets the length; if either is empty, both results are 99.
    const size_t texels = std::min(a.size(), b.size()) / 4;
    for (size_t i = 0; i < texels * 4; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        (i % 4 == 3 ? alpha : rgb) += d * d;
    }
    // count is values, not texels, hence three per texel for RGB. If every value is off by 1,
    // squares equals count and the result is about 48.13 dB.
    auto psnr = [](double squares, double count) {
        return squares == 0.0 || count == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * count / squares);
    };
    return {psnr(rgb, 3.0 * static_cast<double>(texels)), psnr(alpha, static_cast<double>(texels))};
}

}  // namespace bkn
