// The actions that give orders or change the world in bulk: structures placed
// in rings, group orders, attack and production, computer players, trains,
// barrages, bridges, superweapons and supplies.

#include "data/rules.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"

namespace bkn {

const DifficultyDef* findDifficultyOrDefault(const Rules&, std::string_view) { return nullptr; }

void placeMissionStructure(MatchWorld&, const MissionAction&, bool) {}
void startMissionAI(MatchWorld&, const MissionAction&) {}
void sendMissionTrain(MatchWorld&, const MissionAction&) {}
void queueBarrage(MatchWorld&, const MissionAction&) {}
void changeMissionBridges(MatchWorld&, const MissionAction&, bool) {}
void launchMissionSuperweapons(MatchWorld&, const MissionAction&) {}
void drainMissionSupplies(MatchWorld&, const MissionAction&) {}

void MatchWorld::orderTaggedGroup(const MissionAction&, CommandKind, bool) {}
void MatchWorld::fireDueBarrageRounds() {}
void MatchWorld::missionAttack(const MissionAction&) {}
void MatchWorld::missionProduce(const MissionAction&) {}

}  // namespace bkn
