// Routines the army stages share: groups, orders, wave size, combat value.

#include "sim/ai/computer_player.h"

#include "sim/match_world.h"

namespace bkn {

int32_t ArmyState::waveSize(const AISettings&) const { return 2; }

TaskGroup* ArmyState::formGroup(AiContext&, GroupKind, std::vector<Entity>, std::vector<glm::vec2>) {
    return nullptr;
}

void ArmyState::orderGroup(AiContext&, const TaskGroup&, glm::vec2, bool) const {}

void ArmyState::releaseUnit(Entity) {}

bool ArmyState::isHeld(const MatchWorld&, Entity) const { return false; }

bool ArmyState::isUnitAssigned(Entity) const { return false; }

float combatValue(const UnitDef*, float) { return 0.0f; }

bool isLongRangeLauncher(const Rules&, const UnitDef&) { return false; }

bool isCombatUnitDef(const UnitDef*) { return false; }

float healthFraction(float, float) { return 1.0f; }

}  // namespace bkn
