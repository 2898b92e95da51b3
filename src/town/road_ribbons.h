#pragma once
// The ribbons of one chain of road pieces: verged carriageways, town streets
// that turn into country roads where they leave a town, lane carriageways with
// a roundabout's island kerb, and railway beds with rails and overhead lines.
//
// A chain is a set of parallel lists, one entry per point in the order of
// travel: x z points about 1.5 m apart, surface heights, cross-falls (rise per
// metre towards the side direction (dz, -dx)), distances from the first point
// and side bits.

#include <cstdint>
#include <span>

#include <glm/vec2.hpp>

#include "defs/map_def.h"
#include "town/road_grid.h"
#include "town/road_mesh_set.h"

namespace bkn {

// Side bits of a chain point: where a junction joins, the verge on that side is cut back.
inline constexpr uint8_t kVergeCutLeft  = 1;  // the side (-dz, dx) of the direction of travel
inline constexpr uint8_t kVergeCutRight = 2;  // the side (dz, -dx)

// Draws one chain as its road's kind dresses it. The heights are the caller's
// copy and are lifted in place by 0.1 + 0.012 x (chain number mod 5) m, so that
// neighbouring chains do not fight where they overlap. Draws nothing for a
// chain under 2 points.
void buildRoadRibbons(RoadMeshSet& set, const RoadPath& road, std::span<const glm::vec2> points,
                      std::span<float> heights, std::span<const float> slopes, std::span<const float> distances,
                      std::span<const uint8_t> sideBits, const RoadGrid& grid, int32_t chainNumber);

// One carriageway with its verges, the verge cut back to `inset` on the sides
// the side bits name; the texture spans the full width, so a cut edge keeps the
// u it would have had. Nothing for fewer than 2 points.
void emitSurfaceRibbon(RoadMeshSet& set, int32_t kind, std::span<const glm::vec2> points,
                       std::span<const float> heights, std::span<const float> slopes,
                       std::span<const float> distances, std::span<const uint8_t> sideBits, float halfWidth,
                       float inset);

}  // namespace bkn
