#pragma once
// A map and the game data made into the simulation side of a match world, in
// captioned stages: ground, where units can go, supply caches, towns, districts.

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

class MatchWorld;
struct MapDef;

// Builds into a newly made world whose playerCount, seatStart, fogEnabled and
// stageCallback the caller has set. A blank world takes nothing from a map and
// gets no caches, towns or placed things. It cannot fail.
void buildMatchWorld(MatchWorld& world, uint32_t seed, bool blank, int32_t widthCells, const MapDef* map);

// Where the default town names stand: uses so far and the list offset.
struct TownNameState {
    uint32_t counter = 0;
    uint32_t offset  = 0;
};

// The next default name: from the names, seven entries on each time, with " 2",
// " 3" ... once the list came round; "Town <n>" without names, n = townCount + 1.
std::string nextTownName(const std::vector<std::string>& names, TownNameState& state, size_t townCount);

}  // namespace bkn
