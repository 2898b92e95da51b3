// Lot edges, the map's Boundary lines and chain-link fences.

#include "town/lot_edges.h"

namespace bkn {

void buildBoundary(TownBuildContext&, const MapBoundary&) {}
void buildChainLinkFence(TownBuildContext&, float, float, float, float, float, std::span<const uint8_t>) {}

void TownBuildContext::buildEdgeRun(float, float, float, float, EdgeKind, bool, uint32_t&) {}
void TownBuildContext::buildEdgePiece(float, float, float, float, BoundaryKind, float) {}
void TownBuildContext::buildGappedEdge(float, float, float, float, std::vector<std::pair<float, float>>, EdgeKind, bool,
                                       uint32_t&) {}

}  // namespace bkn
