// The computer player's stages that come later: each does nothing yet.

#include "sim/ai/computer_player.h"

namespace bkn {

void ArmyState::defendBase(AiContext&, Perception&) {}
void ArmyState::runScout(AiContext&, Perception&) {}
void ArmyState::runRepairs(AiContext&) {}
void ArmyState::upkeepGroups(AiContext&, Perception&) {}
void ArmyState::manageArmy(AiContext&, Perception&) {}
void ArmyState::tendTowns(AiContext&, Perception&) {}
void ArmyState::considerWave(AiContext&, Perception&, bool) {}
void AirWing::think(AiContext&, Perception&, ArmyState&) {}
void AllyState::update(AiContext&, Perception&, ArmyState&) {}
void fireSuperweapons(AiContext&) {}

}  // namespace bkn
