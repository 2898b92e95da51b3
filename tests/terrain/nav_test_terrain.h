#pragma once
// Small hand-made terrains for the navigation tests.

#include "terrain/nav_grid.h"
#include "terrain/terrain.h"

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

}  // namespace bkn::test
