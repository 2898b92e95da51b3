#pragma once
// The Scatter tool's helpers: its random numbers and the clearing of a circle.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct MapObject;
class MatchWorld;

// One xorshift step of state; 0..1 from its low 24 bits.
float nextScatterDraw(uint32_t& state);

// Moves the props strictly within radius of centre that are not road-tile
// models (road tiles of world) to the end, the others keeping their order;
// gives the new end, for the caller to erase from.
std::vector<MapObject>::iterator removePropsInCircle(std::vector<MapObject>& props, const MatchWorld& world,
                                                     glm::vec2 centre, float radius);

}  // namespace bkn
