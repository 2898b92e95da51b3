#pragma once
// What the frame's world upkeep hands the animals: the vehicles under way.

#include <vector>

#include "world/livestock.h"
#include "world/wildlife.h"

namespace bkn {

class MatchWorld;

// Units with a definition moving at 0.3 m/s or more: every one for the wild animals,
// those neither flying nor afloat for the herds. Both lists are refilled.
void gatherMovingVehicles(const MatchWorld& world, std::vector<LivestockMover>& herdMovers,
                          std::vector<WildlifeMover>& wildMovers);

}  // namespace bkn
