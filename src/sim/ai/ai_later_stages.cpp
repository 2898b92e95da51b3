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


void ArmyState::upkeepGroups(AiContext&, Perception&) {}
void ArmyState::updateGroup(AiContext&, Perception&, TaskGroup&) {}
void ArmyState::focusFire(AiContext&, TaskGroup&, glm::vec2) {}
void ArmyState::standOff(AiContext&, Perception&, TaskGroup&) {}
int32_t countArrived(const MatchWorld&, const TaskGroup&, glm::vec2) { return 0; }

void ArmyState::tendTowns(AiContext&, Perception&) {}
TaskGroup* ArmyState::formTownGroup(AiContext&, std::vector<Entity>, int32_t) { return nullptr; }

void AirWing::think(AiContext&, Perception&, ArmyState&) {}
void AirWing::runJets(AiContext&, Perception&, ArmyState&) {}
void AirWing::runRadarPlanes(AiContext&) {}
void AirWing::runAirAssault(AiContext&, Perception&, ArmyState&) {}
void AirWing::endAirAssault(AiContext&, uint64_t) {}
void orderAttackOn(AiContext&, const std::vector<Entity>&, Entity) {}

void AllyState::update(AiContext&, Perception&, ArmyState&) {}
bool AllyState::answerPing(AiContext&, Perception&, ArmyState&, glm::vec2, bool) { return false; }
void AllyState::sendPing(AiContext&, glm::vec2, int32_t) {}
bool ArmyState::joinAttack(AiContext&, Perception&, glm::vec2, bool) { return false; }

}  // namespace bkn
