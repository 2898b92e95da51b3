#pragma once
// Which part of the map an edit's final rebuild covers: the edited box grown by a
// margin, in vertex indices, and whether that region may be rebuilt on its own.

#include "terrain/rivers.h"
#include "terrain/terrain.h"

#include <cstdint>

namespace bkn {

// Vertex rectangle first..last (inclusive) of a box grown by margin metres, held to the grid.
struct VertexRect {
    VertexCoord first;
    VertexCoord last;
};

// The box grown by margin on every side, floor and ceil to vertices, clamped to 0..cells.
VertexRect vertexRectAround(const WorldRect& box, float margin, int32_t cellsX, int32_t cellsZ, float cellSize);
// A region is rebuilt alone on large maps only (larger side above 1100 m), for a box, when
// it spans less than half the map each way and the whole rebuild was not asked for.
bool rebuildsRegionAlone(const WorldRect& box, const VertexRect& region, int32_t cellsX, int32_t cellsZ,
                         float cellSize, bool wholeAsked);

}  // namespace bkn
