#pragma once
// The coarse grid of town ground that a road build fills: 16 m cells, one
// byte each, 1 for town ground.

#include <cstdint>
#include <vector>

namespace bkn {

// Side of a cell, metres.
inline constexpr float kRoadGridCell = 16.0f;

struct RoadGrid {
    int32_t              columns = 0;
    int32_t              rows    = 0;
    std::vector<uint8_t> cells;  // columns x rows, row-major; 1 town ground

    // The cell holding (x, z), points off the grid reading the nearest edge cell;
    // false on an empty grid.
    bool occupied(float x, float z) const;
};

}  // namespace bkn
