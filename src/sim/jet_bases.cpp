// Jet home bases: slots, homing, and the per-tick decisions of the flight cycle
// (rearming, leaving, going home, changing base, running out of fuel).

#include "sim/jets.h"
#include "sim/match_world.h"

namespace bkn {

int32_t MatchWorld::jetSlotCount(Entity) const { return 0; }

int32_t MatchWorld::freeJetSlots(Entity) const { return 0; }

bool MatchWorld::jetMayUseBase(const UnitDef&, Entity) const { return false; }

bool MatchWorld::isUsableJetBase(Entity, int32_t) const { return false; }

bool MatchWorld::homeJet(Entity, Entity) { return false; }

glm::vec2 MatchWorld::jetSlotPosition(const Jet&) const { return glm::vec2(0.0f); }

float MatchWorld::jetSlotYaw(const Jet&) const { return 0.0f; }

void updateJetBases(MatchWorld&, float) {}

}  // namespace bkn
