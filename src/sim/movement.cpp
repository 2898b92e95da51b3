// The movement phase: records, each unit's step, separation and the final pass.

#include "sim/movement.h"

#include "data/rules.h"
#include "terrain/nav_grid.h"
#include "terrain/terrain.h"

namespace bkn {

MovementScratch& movementScratch() {
    thread_local MovementScratch scratch;
    return scratch;
}

void updateMovement(Registry&, const Terrain&, NavGrid&, const Rules&, float, uint64_t) {}

bool hasMoveOrAttackOrder(const Registry& registry, Entity e) { return registry.anyOf<MoveOrder, AttackOrder>(e); }

bool turretTargetInRange(const Registry&, glm::vec2, const Unit&, Entity) { return false; }

int32_t broadsideLinesBearing(const UnitDef&, float, float) { return 0; }

void buildMovementRecords(MovementContext&) {}

void moveJet(MovementContext&, Entity) {}

void placeJetsOnDecks(Registry&) {}

}  // namespace bkn
