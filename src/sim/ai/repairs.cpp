// Repair and service: damaged or empty units to the seat's service
// structures, held while they travel and are treated; one idle builder to the
// most damaged structure.
//
// [SECTION] Service structures and held units
// [SECTION] Structure repair
// [SECTION] Sending units for service

#include "sim/ai/computer_player.h"

#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {

namespace ai_repairs {

constexpr uint64_t kHoldTicks = 2700;  // 90 s: long enough to cross a base and be treated

// Distances here are measured on the ground plane. The height y is left out, so a slope adds
// nothing to a range.
glm::vec2 positionOf(const Transform& t) { return glm::vec2(t.x, t.z); }

// Its definition gives rounds to some slot and every such slot is empty.
bool outOfRounds(const UnitDef& def, const Turret* turret) {
    // A unit without a turret component has no magazines to run dry, so it can only qualify
    // through its health.
    if (turret == nullptr) return false;
    // Separates "every magazine is empty" from "there are no magazines". Without it, a unit whose
    // definition gives no rounds would pass through the loop and count as empty.
    bool anyRounds = false;
    for (size_t slot = 0; slot < 4; ++slot) {
        if (def.magazines[slot] <= 0) continue;
        anyRounds = true;
        if (turret->magazine[slot] != 0) return false;
    }
    return anyRounds;
}

// Short of hit points, or of rounds in some slot that holds them.
bool needsService(const Registry& registry, Entity unit) {
    const Unit* u = registry.tryGet<Unit>(unit);
    if (u == nullptr || u->def == nullptr) return false;
    // Health is tested before the turret, so a damaged unit with no turret still counts.
    if (const Health* h = registry.tryGet<Health>(unit); h != nullptr && h->hp < h->maxHp) return true;
    const Turret* turret = registry.tryGet<Turret>(unit);
    if (turret == nullptr) return false;
    for (size_t slot = 0; slot < 4; ++slot) {
        const int32_t given = u->def->magazines[slot];
        // A negative count is never treated as short. With 6 rounds given, 0 to 5 need service,
        // while 6 and -1 do not.
        if (given > 0 && turret->magazine[slot] >= 0 && turret->magazine[slot] < given) return true;
    }
    return false;
}

// One unit that qualifies for service, paired with its nearest structure. The list is sorted by
// priority, lowest first, before slots are handed out.
struct Candidate {
    Entity unit      = kNullEntity;
    Entity structure = kNullEntity;
    float  priority  = 0.0f;  // 0 out of rounds, else the health fraction
};

}  // namespace ai_repairs

// ---------------------------------------------------------------------------
// [SECTION] Service structures and held units
// ---------------------------------------------------------------------------

Entity nearestServiceStructure(const AiContext& context, Entity unit) {
    using namespace ai_repairs;
    const Registry&  registry = context.world.registry;
    const Unit*      u        = registry.tryGet<Unit>(unit);
    const Transform* at       = registry.tryGet<Transform>(unit);
    if (u == nullptr || u->def == nullptr || at == nullptr) return kNullEntity;
    const glm::vec2 from = positionOf(*at);

    Entity nearest  = kNullEntity;
    float  distance = 0.0f;
    registry.view<Building, Owner, Transform>().each([&](Entity e, const Building& b, const Owner& owner,
                                                         const Transform& t) {
        // Structures still under construction are passed over, as are those with no definition, so
        // a caller may dereference the def of the structure returned.
        if (owner.seat != context.seat || b.def == nullptr || registry.allOf<Construction>(e)) return;
        if (!b.def->servesUnit(*u->def)) return;
        const float d = glm::length(positionOf(t) - from);
        // The null test lets the first match in, since distance starts at 0 and nothing could be
        // below it. On equal distances the structure met first stays.
        if (nearest == kNullEntity || d < distance) {
            nearest  = e;
            distance = d;
        }
    });
    return nearest;
}

// Drops the holds that no longer serve a purpose and returns how many went. It must run before
// held is read, or stale entries would block units and take up places.
int32_t ArmyState::pruneHeld(std::map<Entity, HeldEntry>& held, const MatchWorld& world) {
    using namespace ai_repairs;
    const Registry& registry = world.registry;
    int32_t         dropped  = 0;
    for (auto it = held.begin(); it != held.end();) {
        const Entity     unit  = it->first;
        const HeldEntry& entry = it->second;
        // The expiry tick itself still counts: a hold made at tick 1000 expires at 3700 and is
        // dropped from 3701 on. Validity comes first because the component lookups below need a
        // living unit.
        bool             keep  = registry.valid(unit) && entry.expiry >= world.tickCount &&
                    registry.valid(entry.structure);
        if (keep) {
            const MoveOrder* move = registry.tryGet<MoveOrder>(unit);
            // A plain move is how the unit travels, so it keeps the hold; an attack move ends it,
            // even for a patient. An attack order ends it only before admission. needsService asks
            // for full health and rounds, not the RepairBelow threshold that started the trip, so
            // a unit sent at 0.4 is still held at 0.8.
            keep = (registry.allOf<Patient>(unit) || !registry.allOf<AttackOrder>(unit)) &&
                   (move == nullptr || move->attackMove == 0) && needsService(registry, unit);
        }
        if (keep) {
            ++it;
            continue;
        }
        // erase returns the next entry, so the loop goes on without touching the removed iterator.
        it = held.erase(it);
        ++dropped;
    }
    return dropped;
}

// ---------------------------------------------------------------------------
// [SECTION] Structure repair
// ---------------------------------------------------------------------------

namespace ai_repairs {

// The first idle builder to the most damaged structure that no seen enemy stands near.
void repairWorstStructure(AiContext& context) {
    MatchWorld&       world    = context.world;
    const Registry&   registry = world.registry;
    const AISettings& ai       = world.rules.ai;
    const int32_t     seat     = context.seat;

    Entity builder = kNullEntity;
    // findIf stops at the first builder that returns true. One with a site, a repair target or a
    // move order is busy and is left alone.
    registry.view<Builder, Owner>().findIf([&](Entity e, const Builder& b, const Owner& owner) {
        if (owner.seat != seat || b.site != kNullEntity || b.repairTarget != kNullEntity) return false;
        if (registry.allOf<MoveOrder>(e)) return false;
        builder = e;
        return true;
    });
    if (builder == kNullEntity) return;

    const float            radius = ai.DefendRadius;
    // Gathered once, so that each structure is checked against this list instead of the whole
    // registry.
    std::vector<glm::vec2> enemies;
    registry.view<Transform, Unit, Owner>().each([&](Entity e, const Transform& t, const Unit&, const Owner& owner) {
        if (!world.areEnemies(seat, owner.seat)) return;
        const glm::vec2 at = positionOf(t);
        // Both the ground and the unit itself must be visible to the seat, so an unseen enemy does
        // not influence the choice.
        if (world.fog.isVisibleAt(seat, at) && world.fog.isEntityVisibleTo(registry, seat, e)) enemies.push_back(at);
    });

    Entity worst         = kNullEntity;
    float  worstFraction = 0.0f;
    registry.view<Building, Owner, Health, Transform>().each([&](Entity e, const Building&, const Owner& owner,
                                                                 const Health& health, const Transform& t) {
        if (owner.seat != seat) return;
        const float fraction = healthFraction(health.hp, health.maxHp);
        // Strict comparison keeps the first of equally damaged structures. The cheap fraction test
        // also spares the later checks for structures that could not win.
        if (!(fraction < ai.RepairBelow) || (worst != kNullEntity && !(fraction < worstFraction))) return;
        if (!world.isRepairCandidate(e, seat)) return;
        const glm::vec2 at          = positionOf(t);
        const bool      underAttack = std::any_of(enemies.begin(), enemies.end(), [&](glm::vec2 enemy) {
            return glm::length(enemy - at) <= radius;
        });
        // A threatened structure never becomes the worst, so it cannot hide a lesser case: with
        // 0.2 under threat and 0.4 clear, the builder goes to 0.4.
        if (underAttack) return;
        worst         = e;
        worstFraction = fraction;
    });
    if (worst == kNullEntity) return;
    Command command;
    command.kind   = CommandKind::Repair;
    command.seat   = seat;
    command.units  = {builder};
    command.target = worst;
    world.pendingCommands.push_back(std::move(command));
}

}  // namespace ai_repairs

// ---------------------------------------------------------------------------
// [SECTION] Sending units for service
// ---------------------------------------------------------------------------

void ArmyState::runRepairs(AiContext& context) {
    using namespace ai_repairs;
    MatchWorld&       world    = context.world;
    const Registry&   registry = world.registry;
    const AISettings& ai       = world.rules.ai;
    const int32_t     seat     = context.seat;

    // Pruning first lets a unit whose hold just lapsed qualify again in this same pass.
    pruneHeld(held, world);

    std::vector<Candidate> candidates;
    registry.view<Transform, Owner, Unit, Health>().each([&](Entity e, const Transform& t, const Owner& owner,
                                                             const Unit& unit, const Health& health) {
        if (owner.seat != seat || !isCombatUnitDef(unit.def) || unit.def->Jet) return;
        const float fraction = healthFraction(health.hp, health.maxHp);
        const bool  empty    = outOfRounds(*unit.def, registry.tryGet<Turret>(e));
        if (!empty && !(fraction < ai.RepairBelow)) return;
        // Only units with nothing else to do are taken, and a held one is not sent a second time.
        if (registry.anyOf<MoveOrder, AttackOrder, BoardOrder, Patient>(e) || held.count(e) != 0) return;
        const Entity structure = nearestServiceStructure(context, e);
        if (structure == kNullEntity) return;
        // Rounds matter more than the walk; a scratch is not worth a long one.
        if (!empty &&
            glm::length(positionOf(registry.get<Transform>(structure)) - positionOf(t)) > ai.RepairRange)
            return;
        candidates.push_back({e, structure, empty ? 0.0f : fraction});
    });
    // Empty units come first at 0, then the most damaged. Ties fall back to the entity bits, so
    // the order does not depend on how the view iterates.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        return entityBits(a.unit) < entityBits(b.unit);
    });

    // Units each structure has: its patients, and the held ones not yet admitted.
    std::map<Entity, int32_t> occupied;
    registry.view<Patient>().each([&](Entity, const Patient& patient) { ++occupied[patient.structure]; });
    for (const auto& [unit, entry] : held)
        if (!registry.allOf<Patient>(unit)) ++occupied[entry.structure];

    // Each candidate tries only its nearest structure. One passed over gets no hold, so a later
    // run can pick it again.
    for (const Candidate& c : candidates) {
        const BuildingDef* def = registry.get<Building>(c.structure).def;
        // A reference into the map, starting at 0 for a structure not yet counted. Raising it
        // below makes later candidates see the place as taken.
        int32_t&           taken = occupied[c.structure];
        if (def->RepairSlots < taken) continue;
        held[c.unit] = HeldEntry{c.unit, c.structure, world.tickCount + kHoldTicks};
        ++taken;
        // The hold is already recorded, so a unit that can be serviced where it stands is kept
        // there without a command.
        if (world.canServiceUnit(c.structure, c.unit)) continue;
        Command command;
        command.kind   = CommandKind::Repair;
        command.seat   = seat;
        command.units  = {c.unit};
        command.target = c.structure;
        world.pendingCommands.push_back(std::move(command));
    }

    repairWorstStructure(context);
}

}  // namespace bkn
