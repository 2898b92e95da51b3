// The effect of each Do and Start action on the match world.

#include "data/rules.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"

namespace bkn {

const DifficultyDef* findDifficultyOrDefault(const Rules&, std::string_view) { return nullptr; }

void MatchWorld::runAction(const MissionAction&) {}
void MatchWorld::setObjectiveState(int32_t, ObjectiveState) {}
void MatchWorld::orderTaggedGroup(const MissionAction&, CommandKind, bool) {}
void MatchWorld::fireDueBarrageRounds() {}
void MatchWorld::missionAttack(const MissionAction&) {}
void MatchWorld::missionProduce(const MissionAction&) {}

}  // namespace bkn
