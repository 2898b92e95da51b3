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

void ArmyState::manageArmy(AiContext&, Perception&) {}
void ArmyState::placeScouts(AiContext&, Perception&) {}
void ArmyState::placeCoastalBatteries(AiContext&) {}
void ArmyState::reinforceWave(AiContext&) {}

TaskGroup* ArmyState::considerWave(AiContext&, Perception&, bool) { return nullptr; }
std::vector<glm::vec2> planRoute(ArmyState&, AiContext&, const Perception&, glm::vec2, glm::vec2, int32_t) {
    return {};
}
float routeCost(const MatchWorld&, glm::vec2, float, const Perception&, const std::vector<glm::vec2>&) { return 0.0f; }
std::optional<glm::vec2> pickStructureTarget(ArmyState&, AiContext&, const Perception&, glm::vec2, float) {
    return std::nullopt;
}
float structureTargetWeight(const BuildingDef&, const FactionDef*, const PersonaValues&) { return 0.0f; }

void ArmyState::considerRaid(AiContext&, Perception&) {}
void ArmyState::sweep(AiContext&, Perception&) {}
void ArmyState::huntSubmarine(AiContext&, Perception&) {}
void ArmyState::runFleet(AiContext&, Perception&) {}
void ArmyState::runSeaLanding(AiContext&, Perception&) {}
void ArmyState::endSeaLanding(AiContext&) {}

}  // namespace bkn
