/*
 * Checks the generated data behind the sprite and shock effects, all on the CPU and without a GL
 * context. The puff atlas and its noise are judged by properties such as range, unit normals and
 * differing cells. The corner grid and the shock dome are held to exact counts, and the grid also
 * to its winding. The last test covers how the shared chunks are placed in an effect's shader
 * text.
 */
#include "render/sprites.h"

#include "render/shader_sources.h"
#include "render/shaders_2d.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace bkn {
namespace {

TEST(PuffAtlas, FourCellsWithUnitNormalsAndClearCorners) {
    const int32_t s = kPuffCellSize;
    const std::vector<uint8_t> atlas = makePuffAtlas(s);
    const size_t width = size_t(2 * s);
    ASSERT_EQ(atlas.size(), width * width * 4);
    // The atlas is row by row with four bytes a texel. The pointer it returns gives the normal in
    // bytes 0 to 2 and the density in byte 3.
    const auto texel = [&](size_t row, size_t column) { return &atlas[(row * width + column) * 4]; };
    for (int v = 0; v < 4; ++v) {
        // The cells lie two by two: v / 2 gives the row and v % 2 the column, so variant 3 starts
        // at (s, s).
        const size_t row0 = size_t(v / 2) * size_t(s), column0 = size_t(v % 2) * size_t(s);
        const size_t last = size_t(s - 1);
        // Outside the unit circle the edge factor is 0.
        for (const auto& [r, c] : {std::pair{size_t(0), size_t(0)}, {0, last}, {last, 0}, {last, last}})
            EXPECT_EQ(texel(row0 + r, column0 + c)[3], 0) << v;
        // The centre is dense.
        EXPECT_GT(texel(row0 + size_t(s / 2), column0 + size_t(s / 2))[3], 128) << v;
        // Stored normals are unit length (within the byte steps) and face the viewer.
        for (size_t r = 0; r < size_t(s); r += 9) {
            for (size_t c = 0; c < size_t(s); c += 11) {
                const uint8_t* p = texel(row0 + r, column0 + c);
                // Undoes the byte packing: 0 becomes -1 and 255 becomes 1. No byte gives exactly
                // 0, which is one reason for the tolerance on the length.
                const glm::vec3 n = glm::vec3(p[0], p[1], p[2]) / 255.0f * 2.0f - 1.0f;
                EXPECT_NEAR(glm::length(n), 1.0f, 0.02f) << v << " " << r << " " << c;
                EXPECT_GT(n.z, 0.0f);
            }
        }
    }
    // The four variants differ.
    EXPECT_NE(std::vector<uint8_t>(texel(64, 0), texel(64, 0) + 512),
              std::vector<uint8_t>(texel(64, 128), texel(64, 128) + 512));
}

TEST(PuffNoise, StaysInRangeAndDependsOnTheSeed) {
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        const float n = puffNoise(float(i) * 0.173f - 50.0f, float(i % 37) * 0.61f - 9.0f, 3039394381u);
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 1.0f);
    // Staying within 0 to 1 is not enough, since a constant would pass that. The samples must also
    // reach well towards both ends.
    EXPECT_LT(lowest, 0.3f);
    EXPECT_GT(highest, 0.7f);
    EXPECT_NE(puffNoise(1.5f, 2.5f, 1u), puffNoise(1.5f, 2.5f, 2u));
    // Lattice points of the first octave are blended, not jumped: continuous in x.
    EXPECT_NEAR(puffNoise(2.9999f, 0.5f, 7u), puffNoise(3.0001f, 0.5f, 7u), 1e-2f);
}

TEST(EffectMeshes, GridsAndDome) {
    struct Case {
        int32_t squares;
        size_t  corners;
        size_t  indices;
    };
    // A grid of n squares a side has (n + 1)² corners and six indices a square: 8 gives 9 × 9 = 81
    // and 64 × 6 = 384.
    const Case cases[] = {{8, 81, 384}, {32, 1089, 6144}};
    for (const Case& c : cases) {
        std::vector<glm::vec2> corners;
        std::vector<uint32_t> indices;
        buildCornerGrid(c.squares, corners, indices);
        ASSERT_EQ(corners.size(), c.corners);
        ASSERT_EQ(indices.size(), c.indices);
        EXPECT_EQ(corners.front(), glm::vec2(-1.0f, -1.0f));
        EXPECT_EQ(corners.back(), glm::vec2(1.0f, 1.0f));
        // Exact equality holds because both steps, 0.25 and 0.0625, are powers of two and are
        // represented without rounding.
        EXPECT_EQ(corners[1].x - corners[0].x, 2.0f / float(c.squares));
        // Counter-clockwise seen from above once the corner's y is the world z.
        for (size_t t = 0; t < indices.size(); t += 3) {
            const glm::vec2 a = corners[indices[t]], b = corners[indices[t + 1]], d = corners[indices[t + 2]];
            // The corner's y is laid along world z before the cross product. With edges (0, 1) and
            // (1, 0) the normal's y is 1 × 1 - 0 × 0 = 1, so that order faces up.
            const glm::vec3 n = glm::cross(glm::vec3(b.x - a.x, 0, b.y - a.y), glm::vec3(d.x - a.x, 0, d.y - a.y));
            ASSERT_GT(n.y, 0.0f) << t;
        }
    }
    std::vector<glm::vec3> directions;
    std::vector<uint32_t> indices;
    buildShockDome(directions, indices);
    ASSERT_EQ(directions.size(), 17u * 41u);
    // 17 rows of 41 points enclose 16 × 40 squares, and six indices each make 3840.
    EXPECT_EQ(indices.size(), 3840u);
    EXPECT_NEAR(directions.front().y, 1.0f, 1e-6f);
    EXPECT_NEAR(directions.back().y, -1.0f, 1e-6f);
    for (const glm::vec3& d : directions) EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
}

TEST(EffectSources, ChunksGoRightAfterTheFirstLine) {
    struct Case {
        const char* source;
        bool        lit;
        std::string expected;
    };
    // The atmosphere chunk comes before the point lights, and an unlit source gets the atmosphere
    // alone. In the last case the version line has no newline, so one must be added before the
    // chunks.
    const std::string shared = kAtmosphereChunk, lights = kPointLightsChunk;
    const Case cases[] = {
        {"#version 330 core\nvoid main() {}\n", false, "#version 330 core\n" + shared + "void main() {}\n"},
        {"#version 330 core\nvoid main() {}\n", true, "#version 330 core\n" + shared + lights + "void main() {}\n"},
        {"#version 330 core", true, "#version 330 core\n" + shared + lights},
    };
    for (const Case& c : cases) EXPECT_EQ(c.lit ? litSource(c.source) : withSharedChunk(c.source), c.expected);
}

}  // namespace
}  // namespace bkn
