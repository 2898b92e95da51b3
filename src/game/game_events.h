#pragma once
// What the world events of a frame compute apart from the Game.

#include <cstdint>

namespace bkn {

struct MapBoundary;

// The 256 m town tile under a boundary line on a map whose larger side is mapSide
// metres: the tile of the mid point of its first and last points; -1 for a line
// without points.
int32_t boundaryTownTile(const MapBoundary& line, float mapSide);

}  // namespace bkn
