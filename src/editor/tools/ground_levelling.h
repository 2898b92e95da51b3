#pragma once
// Levelling the ground under what the editor places: the mean height a
// footprint stands at and the height write that keeps decks apart.

#include <cstdint>

#include <glm/vec2.hpp>

namespace bkn {

struct Terrain;

// The mean surface height at 2 m steps over the box of half extents round the
// point, floored at -0.4 m; 0 when nothing was sampled.
float meanHeightOverBox(const Terrain& terrain, glm::vec2 point, glm::vec2 half);
// Writes a levelled height: the ground, and the deck layer where no deck is laid.
void  setLevelledHeight(Terrain& terrain, int32_t column, int32_t row, float height);

}  // namespace bkn
