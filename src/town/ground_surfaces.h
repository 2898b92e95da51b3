#pragma once
// Thin surfaces that follow the ground a few centimetres above it: paving,
// lawns, asphalt, bays; and the polygon routines they need.

#include "defs/map_def.h"
#include "town/town_build_context.h"

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

// A surface over a local rectangle, lift metres above the ground; u runs along
// x (z with axisSwap) from uvOffset, v along the other axis (negated with flip);
// mask marks the ground-cover cells it covers.
void layGroundSurface(TownBuildContext& context, float x0, float z0, float x1, float z1, float lift,
                      const TownMaterial& material, glm::vec2 uvOffset, bool axisSwap, bool flip, bool mask);

// Ear clipping, either winding; stops where no ear is left and returns what it has.
std::vector<std::array<MapPoint, 3>> triangulatePolygon(const std::vector<MapPoint>& polygon);
// The polygon clipped to the rectangle; empty when nothing is left.
std::vector<MapPoint> clipToRect(const std::vector<MapPoint>& polygon, MapPoint min, MapPoint max);
// 0, s, 2s, ... below n, then n.
std::vector<int32_t> gridSteps(int32_t n, int32_t s);

}  // namespace bkn
