#pragma once
// A map and the game data made into the simulation side of a match world, in
// captioned stages: ground, where units can go, supply caches, towns, districts.

#include <cstdint>

namespace bkn {

class MatchWorld;
struct MapDef;

// Builds into a newly made world whose playerCount, seatStart, fogEnabled and
// stageCallback the caller has set. A blank world takes nothing from a map and
// gets no caches, towns or placed things. It cannot fail.
void buildMatchWorld(MatchWorld& world, uint32_t seed, bool blank, int32_t widthCells, const MapDef* map);

}  // namespace bkn
