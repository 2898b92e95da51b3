// Mission units brought in as blocks: spawned at an area, made aboard
// transports, reinforcements from the map's edge and jets flown in.

#include "defs/mission_def.h"
#include "sim/match_world.h"

namespace bkn {

std::vector<Entity> spawnGroup(MatchWorld&, const MissionAction&, glm::vec2, float) { return {}; }
ReinforcementEntry reinforcementEntry(const MatchWorld&, const MissionAction&, glm::vec2) { return {}; }
void MatchWorld::reinforce(const MissionAction&) {}
Entity MatchWorld::nearestJetBase(int32_t, const UnitDef&, glm::vec2) const { return kNullEntity; }
std::vector<Entity> MatchWorld::flyInJets(const MissionAction&, glm::vec2, glm::vec2, int32_t) { return {}; }

}  // namespace bkn
