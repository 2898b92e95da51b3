#pragma once
// Colour measures of frames read back as RGBA bytes, row by row.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <glm/vec3.hpp>

namespace bkn::test {

// Mean colour of columns x0..x1 and rows y0..y1 (ends exclusive) of a frame width pixels wide.
inline glm::vec3 meanColour(const std::vector<uint8_t>& px, int32_t width, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1) {
    glm::dvec3 sum(0.0);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
            sum += glm::dvec3(p[0], p[1], p[2]);
        }
    return glm::vec3(sum / double((x1 - x0) * (y1 - y0)));
}

// Sum of the channels' differences, 0..765.
inline float colourDifference(const glm::vec3& a, const glm::vec3& b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

// Share of pixels whose channels differ by more than 6 in sum.
inline float differingShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 6) ++differing;
    return float(differing) / float(a.size() / 4);
}

}  // namespace bkn::test
