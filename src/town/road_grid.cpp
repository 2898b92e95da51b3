// The town ground grid's lookup.

#include "town/road_grid.h"

#include <algorithm>

namespace bkn {

namespace {

// The cell index along one axis, held within the grid; taken in float first so
// that far-off or undefined coordinates never overflow the conversion.
int32_t roadGridIndex(float metres, int32_t count) {
    const float cell = metres / kRoadGridCell;
    if (!(cell >= 0.0f)) return 0;
    return std::min(static_cast<int32_t>(std::min(cell, static_cast<float>(count - 1))), count - 1);
}

}  // namespace

bool RoadGrid::occupied(float x, float z) const {
    if (columns <= 0 || rows <= 0 || cells.size() < static_cast<size_t>(columns) * static_cast<size_t>(rows))
        return false;
    const int32_t col = roadGridIndex(x, columns), row = roadGridIndex(z, rows);
    return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(col)] != 0;
}

}  // namespace bkn
