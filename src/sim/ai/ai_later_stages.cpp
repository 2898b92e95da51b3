// The computer player's stages that come later: each does nothing yet.

#include "sim/ai/computer_player.h"

namespace bkn {

void ArmyState::defendBase(AiContext&, Perception&) {}
void ArmyState::runScout(AiContext&, Perception&) {}
void fireSuperweapons(AiContext&) {}
bool friendlyNear(const AiContext&, glm::vec2, float) { return false; }

void ArmyState::runRepairs(AiContext&) {}
int32_t ArmyState::pruneHeld(std::map<Entity, HeldEntry>&, const MatchWorld&) { return 0; }
Entity nearestServiceStructure(const AiContext&, Entity) { return kNullEntity; }


void ArmyState::considerRaid(AiContext&, Perception&) {}
void ArmyState::sweep(AiContext&, Perception&) {}
void ArmyState::huntSubmarine(AiContext&, Perception&) {}
void ArmyState::runFleet(AiContext&, Perception&) {}
void ArmyState::runSeaLanding(AiContext&, Perception&) {}
void ArmyState::endSeaLanding(AiContext&) {}

}  // namespace bkn
