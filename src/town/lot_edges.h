#pragma once
// The map's Boundary lines and chain-link fences. The lot edges themselves are
// the build context's buildEdgeRun, buildEdgePiece and buildGappedEdge.

#include "defs/map_def.h"
#include "town/town_build_context.h"

#include <cstdint>
#include <span>

namespace bkn {

void buildBoundary(TownBuildContext& context, const MapBoundary& boundary);
// flattened holds one byte per panel (nonzero lies flat); a shorter list leaves the rest standing.
void buildChainLinkFence(TownBuildContext& context, float x0, float z0, float x1, float z1, float height,
                         std::span<const uint8_t> flattened);

}  // namespace bkn
