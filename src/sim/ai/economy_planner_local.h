#pragma once
// Base building's working functions, shared by economy_planner.cpp,
// build_site.cpp and unit_production.cpp (and their tests).

#include "data/move_class.h"
#include "sim/ai/computer_player.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>

namespace bkn {

// Its faction list (a structure's or a unit's) is empty or names the faction.
template <class Def>
bool availableTo(const Def& def, const FactionDef* faction) {
    return def.Faction.empty() || std::find(def.Faction.begin(), def.Faction.end(), faction) != def.Faction.end();
}
// Metres between two ground points.
float              distanceBetween(glm::vec2 a, glm::vec2 b);
// The seat's faction; none outside 0..7.
const FactionDef*  factionOfSeat(const MatchWorld& world, int32_t seat);
// The persona's power margin, or the shared one when it has none.
int32_t            powerMarginFor(const AiContext& context);
// The position of the seat's structure with the lowest entity id, else of its
// builder nearest the origin; none with neither.
std::optional<glm::vec2> basePointOf(const AiContext& context);

// A structure the seat needs now (anti-air, radar, a hospital), or null.
const BuildingDef* urgentChoice(const AiContext& context, const Perception& perception);
// The Defence definition that hits the enemies seen lately hardest per Cost.
const BuildingDef* bestDefence(const AiContext& context, const Perception& perception);
// More factories, defences over time, harbours; null when none is due.
const BuildingDef* expansionChoice(const EconomyPlanner& planner, const AiContext& context,
                                   const Perception& perception);

// The structure step of a think: choice, affordability, placement; the
// budget pays for what is placed or is kept for what is saved for.
void buildStructure(EconomyPlanner& planner, AiContext& context, const Perception& perception, int32_t waveSize,
                    int64_t& budget, bool unfielded);

// One Move for the factories without a rally point, to the staging point.
void    setRallyPoints(AiContext& context, glm::vec2 basePoint);
// A depot by fresh supplies; true when it placed one or saves for it.
bool    expandToSupplies(EconomyPlanner& planner, AiContext& context, int64_t& budget, bool factoryOwned,
                         bool mayExpand);
// 1 when a harbour of the role near the start would reach the enemy start by water for the class.
int32_t harbourReachesEnemy(AiContext& context, BuildingRole role, MoveClass moveClass);

}  // namespace bkn
