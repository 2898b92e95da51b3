#pragma once
// Small hand-made terrains for the navigation tests.

#include "terrain/nav_grid.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace bkn::test {

// A flat dry terrain of width x depth cells of 2 m at the given height.
inline Terrain flatTerrain(int32_t width, int32_t depth, float height = 0.0f) {
    Terrain t;
    t.width    = width;
    t.depth    = depth;
    t.cellSize = 2.0f;
    t.heights.assign(static_cast<size_t>(t.vertexCount()), height);
    return t;
}

// A flat terrain built as a map's is (every layer sized), all at the given height.
inline Terrain builtFlatTerrain(int32_t width, int32_t depth, float height) {
    Terrain t;
    t.build({.widthCells = width, .depthCells = depth, .seed = 1u, .flat = true});
    for (float& v : t.heights) v = height;
    return t;
}

// Sets the ground height of every vertex in the inclusive vertex rectangle.
inline void setGround(Terrain& t, int32_t c0, int32_t r0, int32_t c1, int32_t r1, float height) {
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) t.heights[t.vertexIndex(c, r)] = height;
}

inline void setWater(Terrain& t, int32_t c0, int32_t r0, int32_t c1, int32_t r1, float level) {
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) t.setVertexWaterLevel(c, r, level);
}

// Builds a grid whose passable cells are the '.' of the picture (one row per
// text, top row first) inside the two-cell edge ring, with no clearance: the
// picture's '#' cells are stamped as occupancy.
inline NavGrid gridFromPicture(const std::vector<std::string>& rows, float groundClearance = 0.0f) {
    const int32_t depth = static_cast<int32_t>(rows.size());
    const int32_t width = static_cast<int32_t>(rows[0].size());
    NavGrid       grid;
    grid.build(flatTerrain(width, depth), {.groundClearance = groundClearance, .deepWaterClearance = 0.0f});
    std::vector<uint8_t> mask(static_cast<size_t>(width) * depth, 0);
    for (int32_t r = 0; r < depth; ++r)
        for (int32_t c = 0; c < width; ++c) mask[static_cast<size_t>(r) * width + c] = rows[r][c] == '#' ? 1 : 0;
    grid.addOccupancyMask(mask);
    return grid;
}

// Picture of width x depth open cells with '#' where listed.
inline std::vector<std::string> openPicture(int32_t width, int32_t depth) {
    return std::vector<std::string>(static_cast<size_t>(depth), std::string(static_cast<size_t>(width), '.'));
}

// ---- random grids for the property and checksum tests

// xorshift32: the same numbers on every machine.
struct TestRandom {
    uint32_t state = 1;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
    float   unit() { return static_cast<float>(next() & 0xFFFFFF) / 16777215.0f; }
};

enum class PictureKind { Scattered, Walls, Maze };

// A random picture of one kind: scattered blocked cells, straight walls with gaps,
// or a maze whose corridors are `corridor` cells wide.
inline std::vector<std::string> randomPicture(PictureKind kind, int32_t width, int32_t depth, TestRandom& random,
                                              int32_t corridor = 1) {
    std::vector<std::string> rows = openPicture(width, depth);
    if (kind == PictureKind::Scattered) {
        const int32_t percent = 5 + random.below(35);
        for (std::string& row : rows)
            for (char& cell : row) cell = random.below(100) < percent ? '#' : '.';
    } else if (kind == PictureKind::Walls) {
        const int32_t walls = 2 + random.below(6);
        for (int32_t w = 0; w < walls; ++w) {
            const bool    across = random.below(2) == 0;
            const int32_t length = across ? width : depth;
            const int32_t at     = random.below(across ? depth : width);
            std::vector<char> line(static_cast<size_t>(length), '#');
            const int32_t gaps = random.below(3);
            for (int32_t g = 0; g < gaps; ++g) {
                const int32_t from = random.below(length), span = 1 + random.below(4);
                for (int32_t i = from; i < std::min(length, from + span); ++i) line[static_cast<size_t>(i)] = '.';
            }
            for (int32_t i = 0; i < length; ++i) (across ? rows[at][i] : rows[i][at]) = line[static_cast<size_t>(i)];
        }
    } else {
        // Maze cells of corridor + 1 picture cells (one wall line each), carved depth-first.
        const int32_t pitch = corridor + 1;
        const int32_t mw = std::max(1, (width - 1) / pitch), md = std::max(1, (depth - 1) / pitch);
        for (std::string& row : rows)
            for (char& cell : row) cell = '#';
        const auto open = [&](int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
            for (int32_t r = r0; r <= r1 && r < depth; ++r)
                for (int32_t c = c0; c <= c1 && c < width; ++c) rows[r][c] = '.';
        };
        std::vector<uint8_t> seen(static_cast<size_t>(mw) * md, 0);
        std::vector<int32_t> stack{0};
        seen[0] = 1;
        open(1, 1, corridor, corridor);
        while (!stack.empty()) {
            const int32_t at = stack.back(), mc = at % mw, mr = at / mw;
            const int32_t dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            int32_t       options[4], count = 0;
            for (int32_t d = 0; d < 4; ++d) {
                const int32_t nc = mc + dirs[d][0], nr = mr + dirs[d][1];
                if (nc >= 0 && nr >= 0 && nc < mw && nr < md && !seen[static_cast<size_t>(nr * mw + nc)]) options[count++] = d;
            }
            if (count == 0) {
                stack.pop_back();
                continue;
            }
            const int32_t d  = options[random.below(count)];
            const int32_t nc = mc + dirs[d][0], nr = mr + dirs[d][1];
            seen[static_cast<size_t>(nr * mw + nc)] = 1;
            stack.push_back(nr * mw + nc);
            const int32_t x0 = 1 + std::min(mc, nc) * pitch, y0 = 1 + std::min(mr, nr) * pitch;
            const int32_t x1 = 1 + std::max(mc, nc) * pitch + corridor - 1, y1 = 1 + std::max(mr, nr) * pitch + corridor - 1;
            open(x0, y0, x1, y1);
        }
    }
    return rows;
}

// A flat terrain with random lakes (2 m deep) and shallow ford-painted bands, for the
// water classes and the ford and water costs.
inline Terrain randomWaterTerrain(int32_t width, int32_t depth, TestRandom& random) {
    Terrain       t     = flatTerrain(width, depth);
    const int32_t lakes = 1 + random.below(4);
    for (int32_t i = 0; i < lakes; ++i) {
        const int32_t c0 = random.below(width), r0 = random.below(depth);
        const int32_t c1 = std::min(width, c0 + 4 + random.below(width / 2)), r1 = std::min(depth, r0 + 4 + random.below(depth / 2));
        const bool    ford = random.below(3) == 0;
        setGround(t, c0, r0, c1, r1, ford ? -0.5f : (random.below(2) ? -2.0f : -4.0f));
        setWater(t, c0 - 1, r0 - 1, c1 + 1, r1 + 1, 0.0f);
        if (ford)
            for (int32_t r = r0; r <= r1; ++r)
                for (int32_t c = c0; c <= c1; ++c) t.setPaint(c, r, 10, 255);
    }
    return t;
}

}  // namespace bkn::test
