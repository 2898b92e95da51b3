#pragma once
// A match set-up made into a ready world: the seats, the ground, the start
// bases, the computer seats and the mission; and the battle behind the main
// menu placed from the data's [MenuBattle].

#include "sim/match_record.h"

#include <cstdint>

namespace bkn {

class MatchWorld;
struct BuildingDef;
struct MenuBattleSettings;

// A generated ground's width in 2 m cells, as the map reader takes it.
constexpr int32_t kFewestGeneratedCells = 128;
constexpr int32_t kMostGeneratedCells   = 4000;

// Stages the set-up on a freshly made world; false, with the world untouched,
// when the set-up names a map or a mission the world's data lacks.
bool stageMatchWorld(MatchWorld& world, const MatchSpec& spec);

// Places the two sides' start structures and armies of the menu battle and
// sends the armies against each other; after stageMatchWorld.
void placeStartingForces(MatchWorld& world, const MenuBattleSettings& battle);

// The definition lists at least one jet slot.
bool hasJetSlots(const BuildingDef& def);

}  // namespace bkn
