#pragma once
// A square test map whose heights come from a function of the point.

#include <cstdint>
#include <functional>

#include "terrain/terrain.h"

namespace bkn::test {

// cells x cells of cellSize metres, each vertex at height(x, z).
inline Terrain shapedTerrain(int32_t cells, float cellSize, const std::function<float(float x, float z)>& height) {
    Terrain t;
    t.width = cells;
    t.depth = cells;
    t.cellSize = cellSize;
    t.heights.resize(size_t(t.vertexCount()));
    for (int32_t row = 0; row <= cells; ++row)
        for (int32_t col = 0; col <= cells; ++col)
            t.heights[size_t(t.vertexIndex(col, row))] = height(float(col) * cellSize, float(row) * cellSize);
    return t;
}

}  // namespace bkn::test
