// A computer seat's unit buying: workers first, then the army.

#include "sim/ai/computer_player.h"

#include "sim/match_world.h"

namespace bkn {

void EconomyPlanner::buyWorkers(AiContext&, const Perception&, int64_t&) {}

bool EconomyPlanner::armyTypeUnfielded(AiContext&) { return false; }

void EconomyPlanner::buyArmy(AiContext&, const Perception&, int64_t&) {}

void queueUnit(AiContext&, int64_t&, const UnitDef&) {}

int32_t wantedHarvesters(const AiContext&) { return 0; }

float counterBuildFactor(const Rules&, const Perception&, const UnitDef&) { return 1.0f; }

float weaponEffectiveness(const std::map<Entity, Sighting>&, const UnitDef&) { return 0.0f; }

}  // namespace bkn
