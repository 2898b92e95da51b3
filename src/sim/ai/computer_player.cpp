// A computer player's set-up, enemy choice, think order and roles.

#include "sim/ai/computer_player.h"

#include "sim/match_world.h"

namespace bkn {

void ComputerPlayer::tick(MatchWorld&, float) {}

void ComputerPlayer::setUp(MatchWorld&) {}

void ComputerPlayer::pickNearestEnemy(const MatchWorld&) {}

BuildingRole buildingRoleFor(const Rules&, const BuildingDef&, const FactionDef*) { return BuildingRole::Other; }

UnitRole unitRoleFor(const UnitDef&) { return UnitRole::Tank; }

}  // namespace bkn
