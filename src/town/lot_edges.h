#pragma once
// The map's Boundary lines and chain-link fences, and how lot edges look. The
// lot edges themselves are the build context's buildEdgeRun, buildEdgePiece and
// buildGappedEdge.

#include "defs/map_def.h"
#include "town/town_build_context.h"

#include <cstdint>
#include <span>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

// What a hedge, fence or wall piece is drawn with.
struct EdgePieceLook {
    TownMaterial faces;
    TownMaterial top;
    float        width = 0.0f;
    float        taper = 0.0f;  // how much narrower each side of the top is
};

// The building's hash when it has a plot, else one of its position (0 without a building).
uint32_t edgePieceHash(const TownBuildContext& context);
// The look of a hedge, fence or wall piece of a height; empty for other kinds.
EdgePieceLook edgePieceLook(const TownBuildContext& context, BoundaryKind kind, float height);
// The height of a lot edge run above the ground; a hedge makes one draw, None none.
float edgeRunHeight(EdgeKind kind, bool tall, uint32_t& state);
// What a Boundary line is built as: a record at its first point on the lowest ground under its points, no plot.
TownBuilding boundaryRecord(const MapBoundary& boundary, const TownHeightSampler& sampler);

void buildBoundary(TownBuildContext& context, const MapBoundary& boundary);
// flattened holds one byte per panel (nonzero lies flat); a shorter list leaves the rest standing.
// panels: the segment's panel count as the match numbers them; 0 counts them from the length.
void buildChainLinkFence(TownBuildContext& context, float x0, float z0, float x1, float z1, float height,
                         std::span<const uint8_t> flattened, size_t panels = 0);

// A chain-link fence being built, in the local frame.
struct ChainLinkFence {
    TownBuildContext* context = nullptr;
    glm::vec2         start{0.0f};
    glm::vec2         direction{1.0f, 0.0f};  // unit
    glm::vec2         fold{0.0f, 1.0f};       // where a flattened panel falls: (-direction.z, direction.x)
};

// The local point at a distance along the fence and a height; a flattened panel's lies on the ground.
glm::vec3 chainLinkPoint(const ChainLinkFence& fence, float along, float height, bool flattened);
// A flat bar in the fence's plane, both faces.
void addChainLinkBar(const ChainLinkFence& fence, float along0, float height0, float along1, float height1,
                     float thickness, const TownMaterial& material, bool flattened);

}  // namespace bkn
