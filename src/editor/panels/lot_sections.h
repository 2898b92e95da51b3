#pragma once
// Pieces of the Inspector's lot area, boundary and building lot sections.

#include <cstdint>
#include <vector>

#include "base/geometry.h"

namespace bkn {

struct Camera;
struct Terrain;

// One box per prop kind over a Without mask (ticked: the bit is clear); garden
// kinds, car park kinds or both. True when a box changed.
bool drawPropKindChecks(uint32_t& mask, bool gardens, bool carParks);

// Each side's label at its middle over the 3-D view, the highlighted side marked.
void drawLotSideLabels(const Camera& camera, const Terrain& terrain, const std::vector<MapPoint>& corners,
                       const std::vector<const char*>& labels, int32_t highlighted);

}  // namespace bkn
