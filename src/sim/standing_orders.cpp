// Guard, patrol and hold: orders that last until another replaces them. The
// command sets them up; every tick the pass keeps them going, only ever through
// group moves and attack orders. Searches and returns to station run on a
// unit's turn, once every 8 ticks, spread by entity.
//
// [SECTION] Shared operations
// [SECTION] Command
// [SECTION] Per tick
// [SECTION] Guard targets
// [SECTION] Jets on patrol

#include "sim/match_world.h"

#include "base/det_math.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/group_move.h"
#include "sim/jets.h"
#include "sim/targets.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Shared operations
// ---------------------------------------------------------------------------

constexpr float    kGuardLeashMin     = 12.0f;  // metres: guards without long guns still cover their charge
constexpr float    kChaseSlack        = 15.0f;  // metres beyond the leash an attack is kept
constexpr float    kPatrolLookExtra   = 10.0f;  // patrols look this far past their weapon range
constexpr float    kHoldSlack         = 3.0f;   // a held unit pushed further walks back
constexpr float    kPatrolOffsetMax   = 20.0f;  // a patrol group keeps its shape up to this spread
constexpr float    kLoopCloseDistance = 12.0f;  // a queued point this near the start closes the route
constexpr float    kStationGap        = 3.0f;   // metres between a guard's body and its charge's
constexpr float    kGoldenAngle       = 2.3999631f;  // radians: spreads guards evenly round their charge
constexpr uint32_t kTurnPeriod        = 8;           // ticks between two turns of one unit
constexpr float    kJetWaypointReach  = 30.0f;  // metres: a jet turns for the next point before it circles this one

float planarDistance(glm::vec2 a, glm::vec2 b) {
    const float dx = a.x - b.x, dz = a.y - b.y;
    return std::sqrt(dx * dx + dz * dz);
}

glm::vec2 planarOf(const Transform& t) { return {t.x, t.z}; }

bool isTurnOf(Entity e, uint64_t tick) {
    return ((entityBits(e) & 0xFFu) + static_cast<uint32_t>(tick & 0xFFu)) % kTurnPeriod == 0;
}

// Jets, builders, harvesters and convoy vehicles have work that standing orders would spoil.
bool hasOwnJob(const Registry& registry, Entity e) {
    return registry.anyOf<Jet, Builder, Harvester, ConvoyRun>(e);
}

bool isOnField(const Registry& registry, Entity e) {
    if (!registry.valid(e) || !registry.allOf<Transform>(e)) return false;
    const Health* health = registry.tryGet<Health>(e);
    return health == nullptr || health->hp > 0.0f;
}

void setGuardOrder(Registry& registry, Entity e, Entity target, glm::vec2 point) {
    registry.emplaceOrReplace<GuardOrder>(e, target, point);
}

void resetPatrolOrder(PatrolOrder& patrol) { patrol = PatrolOrder{}; }

void advancePatrol(PatrolOrder& patrol) {
    const int32_t n = static_cast<int32_t>(patrol.points.size());
    if (n <= 0) return;
    if (patrol.loop) {
        patrol.next = (patrol.next + 1) % n;
        return;
    }
    if (patrol.next + patrol.step < 0 || patrol.next + patrol.step >= n) patrol.step = -patrol.step;
    patrol.next += patrol.step;
}

void attackTarget(Registry& registry, Entity e, Entity target) {
    registry.emplaceOrReplace<AttackOrder>(e, target);
    registry.remove<FaceOnArrival, Path, MoveOrder>(e);
}

// Where a unit of the definition can stop nearest the point.
glm::vec2 passableGoalFor(const NavGrid& navGrid, const UnitDef* def, glm::vec2 point) {
    if (def != nullptr && def->Air) return point;
    MoveClass moveClass = MoveGround;  // amphibious units too
    if (def != nullptr && def->Naval)
        moveClass = def->deepWater ? MoveDeepShip : MoveShip;
    else if (def != nullptr && def->Infantry)
        moveClass = MoveInfantry;
    return navGrid.nearestPassable(point, moveClass);
}

float unitWeaponRange(const UnitDef* def) {
    if (def == nullptr) return 0.0f;
    float range = def->primaryWeapon != nullptr ? def->primaryWeapon->Range : 0.0f;
    for (const WeaponDef* w : def->extraWeapons)
        if (w != nullptr) range = std::max(range, w->Range);
    return range;
}

float entityBodyRadius(const Registry& registry, Entity e) {
    if (const Building* b = registry.tryGet<Building>(e)) {
        if (b->def == nullptr) return 0.0f;
        const glm::vec2 size = b->def->Size;
        return std::sqrt(size.x * size.x + size.y * size.y) * 0.5f;
    }
    if (const Unit* u = registry.tryGet<Unit>(e))
        return u->def != nullptr ? std::max(u->def->Length * 0.5f, u->def->Radius) : 0.0f;
    return 0.0f;
}

const UnitDef* unitDefOf(const Registry& registry, Entity e) {
    const Unit* u = registry.tryGet<Unit>(e);
    return u != nullptr ? u->def : nullptr;
}

// One unit on its own, in no formation.
void sendAlone(MatchWorld& w, Entity e, glm::vec2 goal, bool attackMove) {
    const Entity units[] = {e};
    issueGroupMove(w.registry, w.navGrid, std::span<const Entity>(units), goal, attackMove, FormationKind::Block);
}

// An attack order is kept while its target is on the field within `reach` of the
// anchor; otherwise it goes, with its path. True when it was kept.
bool keepAttackWithin(Registry& registry, Entity e, glm::vec2 anchor, float reach) {
    const AttackOrder* attack = registry.tryGet<AttackOrder>(e);
    if (attack == nullptr) return false;
    if (isOnField(registry, attack->target) &&
        planarDistance(planarOf(registry.get<Transform>(attack->target)), anchor) <= reach)
        return true;
    registry.remove<AttackOrder, Path>(e);
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Command
// ---------------------------------------------------------------------------

void MatchWorld::applyStandingOrderCommand(const Command& command, const std::vector<Entity>& units) {
    const bool patrol = command.kind == CommandKind::Patrol;
    const bool hold   = command.kind == CommandKind::Hold;
    if (!patrol && !hold && command.kind != CommandKind::Guard) return;

    std::vector<Entity> taken;
    taken.reserve(units.size());
    for (const Entity e : units) {
        if (!registry.valid(e) || !registry.allOf<Unit>(e)) continue;
        const bool jet = registry.allOf<Jet>(e);
        if (hasOwnJob(registry, e) && !(patrol && jet)) continue;
        if (!hold && registry.allOf<Immobile>(e)) continue;
        taken.push_back(e);
    }

    if (command.kind == CommandKind::Guard) {
        Entity target = command.target;
        const Owner* owner = isOnField(registry, target) ? registry.tryGet<Owner>(target) : nullptr;
        if (owner == nullptr || !sameSide(owner->seat, command.seat) || registry.allOf<Jet>(target))
            target = kNullEntity;
        const glm::vec2 point = target != kNullEntity ? planarOf(registry.get<Transform>(target)) : command.point;
        for (const Entity e : taken) {
            if (e == target) continue;
            registry.remove<MoveOrder, AttackOrder, Path, BoardOrder, EntrainOrder>(e);
            setGuardOrder(registry, e, target, point);
        }
        return;
    }

    if (hold) {
        for (const Entity e : taken) {
            registry.remove<MoveOrder, AttackOrder, Path, BoardOrder, EntrainOrder>(e);
            if (const Transform* t = registry.tryGet<Transform>(e)) registry.emplaceOrReplace<HoldOrder>(e, planarOf(*t));
        }
        return;
    }

    // Patrol: each unit keeps its place in the group, within 20 m of the point.
    std::erase_if(taken, [&](Entity e) { return !registry.allOf<Transform>(e); });
    if (taken.empty()) return;
    glm::vec2 centre(0.0f);
    for (const Entity e : taken) centre += planarOf(registry.get<Transform>(e));
    centre /= static_cast<float>(taken.size());

    for (const Entity e : taken) {
        const glm::vec2 position = planarOf(registry.get<Transform>(e));
        glm::vec2       offset   = position - centre;
        const float     spread   = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        if (spread > kPatrolOffsetMax) offset *= kPatrolOffsetMax / spread;
        const glm::vec2 waypoint = passableGoalFor(navGrid, unitDefOf(registry, e), command.point + offset);

        PatrolOrder* route = registry.tryGet<PatrolOrder>(e);
        if (command.queued && route != nullptr) {
            if (route->loop) continue;
            std::vector<glm::vec2>& points = route->points;
            if (!points.empty() && planarDistance(waypoint, points[0]) < kLoopCloseDistance) {
                route->loop = 1;
            } else if (points.size() >= 3 && planarDistance(waypoint, points[1]) < kLoopCloseDistance) {
                points.erase(points.begin());
                route->next = std::max(route->next - 1, 0);
                route->loop = 1;
            } else {
                points.push_back(waypoint);
            }
            continue;
        }

        registry.remove<MoveOrder, AttackOrder, Path, BoardOrder, EntrainOrder, GuardOrder, HoldOrder,
                        FaceOnArrival>(e);
        PatrolOrder& fresh = route != nullptr ? *route : registry.emplace<PatrolOrder>(e);
        resetPatrolOrder(fresh);
        fresh.points     = {position, waypoint};
        fresh.leashPoint = position;
        sendAlone(*this, e, waypoint, true);
        fresh.tries = 1;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Per tick
// ---------------------------------------------------------------------------

void MatchWorld::updateStandingOrders() {
    // Hold: no chasing; a unit pushed off its spot walks back on its turn.
    registry.view<HoldOrder, Transform>().each([&](Entity e, HoldOrder& hold, Transform& t) {
        registry.remove<AttackOrder, Path>(e);
        if (registry.allOf<MoveOrder>(e) || !isTurnOf(e, tickCount) || registry.allOf<Immobile>(e)) return;
        if (planarDistance(planarOf(t), hold.point) > kHoldSlack) sendAlone(*this, e, hold.point, false);
    });

    // Guard: follow the charge, fight what comes near it, otherwise keep station.
    registry.view<GuardOrder, Transform, Unit, Owner>().each(
        [&](Entity e, GuardOrder& guard, Transform& t, Unit& unit, Owner& owner) {
            float charge = 0.0f;
            if (isOnField(registry, guard.target)) {
                guard.point = planarOf(registry.get<Transform>(guard.target));
                charge      = entityBodyRadius(registry, guard.target);
            } else {
                guard.target = kNullEntity;
            }
            const float range = unitWeaponRange(unit.def);
            const float leash = std::max(range, kGuardLeashMin) + charge;
            if (registry.allOf<AttackOrder>(e) && keepAttackWithin(registry, e, guard.point, leash + kChaseSlack))
                return;
            if (!isTurnOf(e, tickCount)) return;

            if (range > 0.0f) {
                const Entity enemy =
                    findGuardTarget(owner.seat, *unit.def, guard.point, leash, guard.target, leash + kChaseSlack);
                if (enemy != kNullEntity) {
                    attackTarget(registry, e, enemy);
                    return;
                }
            }

            const float     angle   = static_cast<float>(entityBits(e) & 0x3FFu) * kGoldenAngle;
            const float     radius  = entityBodyRadius(registry, e) + charge + kStationGap;
            const glm::vec2 station = guard.point + glm::vec2(detCos(angle), detSin(angle)) * radius;
            float           tolerance = std::max(charge * 0.5f, 5.0f);
            float           distance  = 0.0f;
            if (const MoveOrder* move = registry.tryGet<MoveOrder>(e)) {
                distance = planarDistance(passableGoalFor(navGrid, unit.def, station), move->goal);
            } else {
                distance = planarDistance(planarOf(t), station);
                tolerance += charge;
            }
            if (distance > tolerance) sendAlone(*this, e, station, false);
        });

    // Patrol: walk the route, fight what comes within reach, then go back to it.
    std::vector<Entity> ended;
    registry.view<PatrolOrder, Owner, Unit, Transform>().each(
        [&](Entity e, PatrolOrder& patrol, Owner& owner, Unit& unit, Transform& t) {
            const int32_t count = static_cast<int32_t>(patrol.points.size());
            if (count < 2 || patrol.next < 0 || patrol.next >= count) {
                ended.push_back(e);
                return;
            }
            if (registry.allOf<Jet>(e)) {
                patrolJet(e, patrol);
                return;
            }
            const float range = unitWeaponRange(unit.def);
            if (registry.allOf<AttackOrder>(e) && keepAttackWithin(registry, e, patrol.leashPoint, range + kChaseSlack))
                return;

            const glm::vec2 position = planarOf(t);
            if (range > 0.0f && isTurnOf(e, tickCount)) {
                const Entity enemy =
                    findGuardTarget(owner.seat, *unit.def, position, range + kPatrolLookExtra, kNullEntity, 0.0f);
                if (enemy != kNullEntity) {
                    patrol.leashPoint = position;
                    patrol.tries      = 0;
                    attackTarget(registry, e, enemy);
                    return;
                }
            }

            if (registry.allOf<MoveOrder>(e)) return;
            const float arrived = std::max(2.0f * (unit.def != nullptr ? unit.def->Radius : 0.0f) + 2.0f, 4.0f);
            if (planarDistance(position, patrol.points[static_cast<size_t>(patrol.next)]) < arrived ||
                patrol.tries > 2) {
                advancePatrol(patrol);
                patrol.tries = 0;
            }
            patrol.leashPoint = position;
            patrol.tries += 1;
            const glm::vec2 waypoint = patrol.points[static_cast<size_t>(patrol.next)];
            sendAlone(*this, e, waypoint, true);
        });
    for (const Entity e : ended) registry.remove<PatrolOrder>(e);
}

// ---------------------------------------------------------------------------
// [SECTION] Guard targets
// ---------------------------------------------------------------------------

Entity MatchWorld::findGuardTarget(int32_t seat, const UnitDef& def, glm::vec2 point, float innerRadius,
                                   Entity protectedEntity, float outerRadius) const {
    const float reach = std::max(innerRadius, outerRadius);
    Entity      best  = kNullEntity;
    float       bestDistance = 0.0f;
    registry.view<Transform, Health, Owner>().each([&](Entity e, const Transform& t, const Health& h, const Owner& o) {
        if (!areEnemies(seat, o.seat) || !(h.hp > 0.0f) || registry.allOf<Projectile>(e)) return;
        const glm::vec2 at = planarOf(t);
        const float     d  = planarDistance(at, point);
        if (best != kNullEntity && !(d < bestDistance)) return;
        if (!(d <= reach)) return;
        if (!(d <= innerRadius)) {
            // Beyond the inner ring only those shooting at the charge; a turret at rest aims at nothing.
            const Turret* turret = registry.tryGet<Turret>(e);
            if (protectedEntity == kNullEntity || turret == nullptr || turret->target != protectedEntity) return;
        }
        if (def.weaponFor(targetClass(registry, e)) == nullptr) return;
        // Seen by the seat also asks that the spot is visible to its fog team now.
        if (!entitySeenByPlayer(fog, registry, seat, e, at)) return;
        best         = e;
        bestDistance = d;
    });
    return best;
}

// ---------------------------------------------------------------------------
// [SECTION] Jets on patrol
// ---------------------------------------------------------------------------

// A jet on patrol flies its route as moves of its own; it sets out again only
// rearmed from its slot, or from the air while it still has something to fire.
void MatchWorld::patrolJet(Entity jet, PatrolOrder& patrol) {
    if (registry.allOf<AttackOrder>(jet)) return;
    const Jet*       state = registry.tryGet<Jet>(jet);
    const Unit*      unit  = registry.tryGet<Unit>(jet);
    const Transform* t     = registry.tryGet<Transform>(jet);
    if (state == nullptr || unit == nullptr || unit->def == nullptr || t == nullptr) return;

    if (MoveOrder* move = registry.tryGet<MoveOrder>(jet)) {
        if (planarDistance(planarOf(*t), patrol.points[static_cast<size_t>(patrol.next)]) > kJetWaypointReach) return;
        advancePatrol(patrol);
        move->goal          = patrol.points[static_cast<size_t>(patrol.next)];
        move->bestRemaining = 1e30f;
        return;
    }
    bool goesOn = false;
    if (state->mode == JetParked) goesOn = !jetNeedsRearming(registry, *state, *unit->def);
    else if (state->mode == JetAirborne) goesOn = jetArmed(*state, *unit->def);
    if (goesOn) sendAlone(*this, jet, patrol.points[static_cast<size_t>(patrol.next)], true);
}

}  // namespace bkn
