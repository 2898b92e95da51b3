// The computer player's stages that come later: each does nothing yet.

#include "sim/ai/computer_player.h"

namespace bkn {


// Gives empty bodies to air wing, ally and attack-order calls: those without a result leave the
// context, perception and army state untouched, and the two bool ones, answerPing and joinAttack,
// return false whatever their arguments.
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
