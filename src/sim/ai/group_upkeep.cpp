// Task group upkeep: every think each group drops its dead, finishes, turns
// home, retreats, shields its helicopters, picks targets, razes, advances along
// its waypoints and calls back its stragglers.
//
// [SECTION] Small measures
// [SECTION] The pass over the groups
// [SECTION] One group
// [SECTION] Fire control

#include "sim/ai/computer_player.h"

#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/town_defs.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/targets.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace bkn {

namespace group_upkeep {

// A member this close to a goal has reached it.
constexpr float kArrivedDistance = 60.0f;

const UnitDef* defOf(const Registry& registry, Entity entity) {
    const Unit* unit = registry.tryGet<Unit>(entity);
    return unit ? unit->def : nullptr;
}

float healthOf(const Registry& registry, Entity entity) {
    const Health* health = registry.tryGet<Health>(entity);
    return health ? healthFraction(health->hp, health->maxHp) : 1.0f;
}

// Two thirds or more of the members have arrived at the point.
bool mostArrived(const MatchWorld& world, const TaskGroup& group, glm::vec2 point) {
    return static_cast<int64_t>(countArrived(world, group, point)) * 3 >=
           static_cast<int64_t>(group.members.size()) * 2;
}

// The ticks allowed to cover a distance: (a quarter second a metre + 20 s) x 30.
// A far or not finite distance is held to a day rather than wrapping the tick.
uint64_t travelTicks(float distance) {
    double allowance = (static_cast<double>(distance) * 0.25 + 20.0) * 30.0;
    if (!(allowance >= 0.0)) allowance = 20.0 * 30.0;
    return static_cast<uint64_t>(std::min(allowance, 30.0 * 86400.0));
}

// A tick set in the past, 0 meaning not set.
bool hasPassed(uint64_t tick, uint64_t now) { return tick != 0 && now > tick; }

void disband(TaskGroup& group) { group.members.clear(); }

// Target classes of the fire-control steps.
enum class FireClass : int32_t { Ground = 0, Helicopter = 1, Jet = 2, Submarine = 3 };

FireClass fireClassOf(const UnitDef& def) {
    if (def.Submarine) return FireClass::Submarine;
    if (def.Jet) return FireClass::Jet;
    if (def.Air) return FireClass::Helicopter;
    return FireClass::Ground;
}

// A ships-only weapon counts against ground targets only when the target sails.
bool weaponHits(const WeaponDef* w, FireClass target, bool targetNaval) {
    if (w == nullptr) return false;
    switch (target) {
    case FireClass::Ground: return w->hitsGround && (!w->shipsOnly || targetNaval);
    case FireClass::Helicopter: return w->hitsHelicopters;
    case FireClass::Jet: return w->hitsHelicopters && w->hitsJets;
    case FireClass::Submarine: return w->hitsShips;
    }
    return false;
}

// The unit's weapon against the class: the longest-ranged that hits it, the
// earlier slot on equal Range.
const WeaponDef* weaponAgainst(const UnitDef& def, FireClass target, bool targetNaval) {
    const WeaponDef* chosen = nullptr;
    for (int32_t slot = 0; slot < 4; ++slot) {
        const WeaponDef* w = def.weapon(slot);
        if (!weaponHits(w, target, targetNaval)) continue;
        if (chosen == nullptr || w->Range > chosen->Range) chosen = w;
    }
    return chosen;
}

bool hitsGroundUnits(const UnitDef& def) {
    for (int32_t slot = 0; slot < 4; ++slot) {
        const WeaponDef* w = def.weapon(slot);
        if (w != nullptr && w->hitsGround && !w->shipsOnly) return true;
    }
    return false;
}

// An armed unit of an enemy seat that the seat sees within reach of the point.
bool seenArmedEnemyNear(const MatchWorld& world, int32_t seat, glm::vec2 point, float reach) {
    const Registry& registry = world.registry;
    return registry.view<Transform, Owner, Unit>().findIf(
        [&](Entity e, const Transform& t, const Owner& owner, const Unit& unit) {
            if (!world.areEnemies(seat, owner.seat) || unit.def == nullptr || unit.def->primaryWeapon == nullptr)
                return false;
            const glm::vec2 at(t.x, t.z);
            if (!(glm::length(at - point) <= reach)) return false;
            return entitySeenByPlayer(world.fog, registry, seat, e, at);
        });
}

// A unit or structure of an enemy seat that the seat sees within reach of the point.
bool seenEnemyNear(const MatchWorld& world, int32_t seat, glm::vec2 point, float reach) {
    const Registry& registry = world.registry;
    const auto      near     = [&](Entity e, const Transform& t, const Owner& owner) {
        if (!world.areEnemies(seat, owner.seat)) return false;
        const glm::vec2 at(t.x, t.z);
        if (!(glm::length(at - point) <= reach)) return false;
        return entitySeenByPlayer(world.fog, registry, seat, e, at);
    };
    if (registry.view<Transform, Owner, Unit>().findIf(
            [&](Entity e, const Transform& t, const Owner& owner, const Unit&) { return near(e, t, owner); }))
        return true;
    return registry.view<Transform, Owner, Building>().findIf(
        [&](Entity e, const Transform& t, const Owner& owner, const Building&) { return near(e, t, owner); });
}

// The raided town's building to raze near the point: the largest Worth x
// footprint; -1 for none.
int32_t buildingToRaze(const MatchWorld& world, int32_t town, glm::vec2 point) {
    const CityState* city = world.registry.ctx().find<CityState>();
    if (city == nullptr) return -1;
    std::vector<int32_t> near;
    city->buildingsNear(point.x, point.y, 70.0f, near);
    int32_t best      = -1;
    float   bestScore = 0.0f;
    for (const int32_t index : near) {
        if (index < 0 || static_cast<size_t>(index) >= world.townBuildings.size()) continue;
        if (static_cast<size_t>(index) >= world.townOfBuilding.size() ||
            world.townOfBuilding[static_cast<size_t>(index)] != town)
            continue;
        const TownBuilding& building = world.townBuildings[static_cast<size_t>(index)];
        const float         worth    = building.plot != nullptr ? building.plot->Worth : 1.0f;
        const float         score    = worth * building.width * building.depth;
        if (score > bestScore) {
            best      = index;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace group_upkeep

// ---------------------------------------------------------------------------
// [SECTION] Small measures
// ---------------------------------------------------------------------------

int32_t countArrived(const MatchWorld& world, const TaskGroup& group, glm::vec2 point) {
    const Registry& registry = world.registry;
    int32_t         count    = 0;
    for (const Entity member : group.members) {
        if (!registry.allOf<MoveOrder>(member) && !registry.allOf<AttackOrder>(member)) {
            ++count;
            continue;
        }
        if (glm::length(positionOf(registry, member) - point) < group_upkeep::kArrivedDistance) ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// [SECTION] The pass over the groups
// ---------------------------------------------------------------------------

void ArmyState::upkeepGroups(AiContext& context, Perception& perception) {
    const Registry& registry = context.world.registry;
    // By index: an update may take members out of other groups, never add a group.
    for (size_t i = 0; i < groups.size(); ++i) {
        std::vector<Entity>& members = groups[i].members;
        members.erase(std::remove_if(members.begin(), members.end(),
                                     [&](Entity e) { return !registry.valid(e) || !registry.allOf<Unit>(e); }),
                      members.end());
        if (!members.empty()) updateGroup(context, perception, groups[i]);
    }
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const TaskGroup& g) { return g.members.empty(); }),
                 groups.end());
    groupOf.clear();
    for (const TaskGroup& group : groups)
        for (const Entity member : group.members) groupOf[member] = group.id;
}

// ---------------------------------------------------------------------------
// [SECTION] One group
// ---------------------------------------------------------------------------

void ArmyState::updateGroup(AiContext& context, Perception& perception, TaskGroup& group) {
    namespace up = group_upkeep;
    MatchWorld&       world    = context.world;
    const Registry&   registry = world.registry;
    const AISettings& ai       = world.rules.ai;
    const uint64_t    now      = world.tickCount;
    if (group.members.empty()) return;
    // Every group is formed with a goal; one without is of no use.
    if (group.waypoints.empty()) {
        up::disband(group);
        return;
    }
    glm::vec2 c = centroidOf(world, group.members);
    float     s = world.groupStrength(group.members);

    // Towns: done once taken or cleared; a town that no longer exists ends the group.
    if (group.kind == GroupKind::Town) {
        bool done = true;
        if (group.townIndex >= 0 && static_cast<size_t>(group.townIndex) < world.towns.size()) {
            const Town& town = world.towns[static_cast<size_t>(group.townIndex)];
            if (!group.defend)
                done = world.sameSide(context.seat, town.owner);
            else
                done = glm::length(c - town.centre) <= town.radius &&
                       !up::seenArmedEnemyNear(world, context.seat, town.centre, town.radius + 40.0f);
        }
        if (done || up::hasPassed(group.expiry, now)) {
            up::disband(group);
            return;
        }
    }

    // A raid out of time turns home.
    if (group.kind == GroupKind::Raid && group.state == 0 && group.waypoints.size() > 1 &&
        up::hasPassed(group.expiry, now)) {
        group.waypoints       = {group.waypoints.back()};
        group.state           = 1;
        group.arrivalDeadline = now + 3600;
        orderGroup(context, group, group.waypoints.front(), false);
        return;
    }

    // Withdrawing: done once two thirds are back, or the time is up.
    if (group.state == 1) {
        const bool back = up::mostArrived(world, group, group.waypoints.front());
        if (!back && now <= group.arrivalDeadline) return;
        up::disband(group);
        return;
    }

    if (context.difficulty.retreat) {
        const float threat  = threatNear(world, perception, c, 90.0f, 20.0f);
        const bool  retreat = group.kind == GroupKind::Raid
                                  ? threat > s
                                  : s < 0.7f * group.strengthAtStart && threat > s * ai.RetreatOdds;
        if (retreat) {
            const glm::vec2 goal  = group.naval ? group.homePoint : stagingPoint(context);
            group.state           = 1;
            group.waypoints       = {goal};
            group.arrivalDeadline = now + 2700;
            orderGroup(context, group, goal, false);
            return;
        }
    }

    // Helicopters that would be shot down go back to the staging point.
    std::vector<Entity> endangered;
    for (const Entity member : group.members) {
        const UnitDef* def = up::defOf(registry, member);
        if (def == nullptr || !def->Air || def->Jet) continue;
        const float value = combatValue(def, up::healthOf(registry, member));
        if (value * 0.8f < perception.threatAt(world, positionOf(registry, member), 60.0f, ThreatHelicopter))
            endangered.push_back(member);
    }
    if (!endangered.empty()) {
        Command command;
        command.kind  = CommandKind::Move;
        command.seat  = context.seat;
        command.units = endangered;
        command.point = stagingPoint(context);
        world.pendingCommands.push_back(std::move(command));
        for (const Entity member : endangered) {
            group.members.erase(std::remove(group.members.begin(), group.members.end(), member),
                                group.members.end());
            groupOf.erase(member);
        }
        if (group.members.empty()) return;
        c = centroidOf(world, group.members);
        s = world.groupStrength(group.members);
    }

    if (context.difficulty.focusFire) focusFire(context, group, c);
    if (context.difficulty.standOff) standOff(context, perception, group);

    // A raid on a town razes its most valuable building near the target.
    const bool raidAtTarget = group.kind == GroupKind::Raid && group.waypoints.size() == 2 &&
                              up::mostArrived(world, group, group.waypoints.front());
    if (raidAtTarget && group.townTarget >= 0) {
        const int32_t building = up::buildingToRaze(world, group.townTarget, group.waypoints.front());
        if (building >= 0) {
            Command command;
            command.kind = CommandKind::Attack;
            command.seat = context.seat;
            command.city = building;
            for (const Entity member : group.members) {
                const UnitDef* def = up::defOf(registry, member);
                if (registry.allOf<AttackOrder>(member) || def == nullptr || !up::hitsGroundUnits(*def)) continue;
                command.units.push_back(member);
            }
            if (!command.units.empty()) world.pendingCommands.push_back(std::move(command));
            return;
        }
        group.townTarget = -1;
    }

    // A raid whose target is clear of seen enemies goes home.
    if (raidAtTarget) {
        if (up::seenEnemyNear(world, context.seat, group.waypoints.front(), 70.0f)) return;
        group.waypoints.erase(group.waypoints.begin());
        group.state           = 1;
        group.arrivalDeadline = now + 3600;
        orderGroup(context, group, group.waypoints.front(), false);
        return;
    }

    // Advance to the next waypoint, a wave first waiting at its gathering point.
    if (group.waypoints.size() > 1 &&
        (up::mostArrived(world, group, group.waypoints.front()) || now > group.arrivalDeadline)) {
        if ((group.kind == GroupKind::Wave || group.kind == GroupKind::Sweep) && group.waypoints.size() == 2) {
            if (group.gatherUntil == 0) group.gatherUntil = now + 5400;
            const float atTarget = threatNear(world, perception, group.waypoints.back(), 90.0f, 120.0f);
            if (now < group.gatherUntil && s < atTarget * ai.AttackOdds) return;
        }
        group.waypoints.erase(group.waypoints.begin());
        group.arrivalDeadline = now + up::travelTicks(glm::length(group.waypoints.front() - c));
        orderGroup(context, group, group.waypoints.front(), true);
        return;
    }

    // At the last waypoint every member has arrived: the task is over.
    if (group.kind != GroupKind::Town && group.waypoints.size() == 1 &&
        countArrived(world, group, group.waypoints.front()) == static_cast<int32_t>(group.members.size())) {
        up::disband(group);
        return;
    }

    // Idle members away from the goal are sent back to it.
    Command stragglers;
    stragglers.kind  = CommandKind::AttackMove;
    stragglers.seat  = context.seat;
    stragglers.point = group.waypoints.front();
    for (const Entity member : group.members) {
        if (registry.allOf<MoveOrder>(member) || registry.allOf<AttackOrder>(member)) continue;
        if (glm::length(positionOf(registry, member) - stragglers.point) >= up::kArrivedDistance)
            stragglers.units.push_back(member);
    }
    if (!stragglers.units.empty()) world.pendingCommands.push_back(std::move(stragglers));
}

// ---------------------------------------------------------------------------
// [SECTION] Fire control
// ---------------------------------------------------------------------------

void ArmyState::focusFire(AiContext& context, TaskGroup& group, glm::vec2 centroid) {
    namespace up = group_upkeep;
    MatchWorld&     world    = context.world;
    const Registry& registry = world.registry;
    const uint64_t  now      = world.tickCount;
    if (now < group.nextFocusFire) return;
    group.nextFocusFire = now + 90;

    const float reach     = 63.0f * world.rules.game.RangeScale;
    Entity      winner    = kNullEntity;
    float       bestScore = 0.0f;
    registry.view<Transform, Unit, Owner, Health>().each(
        [&](Entity e, const Transform& t, const Unit& unit, const Owner& owner, const Health& health) {
            if (!world.areEnemies(context.seat, owner.seat) || unit.def == nullptr || unit.def->Jet) return;
            const glm::vec2 at(t.x, t.z);
            if (!(glm::length(at - centroid) <= reach)) return;
            if (!world.fog.isVisibleAt(context.seat, at) || !world.fog.isEntityVisibleTo(registry, context.seat, e))
                return;
            const up::FireClass cls   = up::fireClassOf(*unit.def);
            float           worth = 0.0f;
            for (const Entity member : group.members) {
                const UnitDef* def = up::defOf(registry, member);
                if (def == nullptr) continue;
                if (const WeaponDef* w = up::weaponAgainst(*def, cls, unit.def->Naval))
                    worth += armourFactor(registry, world.rules, *w, e);
            }
            const float score =
                std::max(50.0f, static_cast<float>(unit.def->Cost)) * worth / std::max(1.0f, health.hp);
            // Nothing of the group harms a target worth 0: it is no target.
            if (score > bestScore) {
                winner    = e;
                bestScore = score;
            }
        });
    if (winner == kNullEntity) return;

    const UnitDef&  target = *registry.get<Unit>(winner).def;
    const up::FireClass cls    = up::fireClassOf(target);
    const glm::vec2 at     = positionOf(registry, winner);
    Command         command;
    command.kind   = CommandKind::Attack;
    command.seat   = context.seat;
    command.target = winner;
    for (const Entity member : group.members) {
        const UnitDef* def = up::defOf(registry, member);
        if (def == nullptr || def->Jet || unitRoleFor(*def) == UnitRole::Artillery) continue;
        const AttackOrder* attacking = registry.tryGet<AttackOrder>(member);
        if (attacking != nullptr && attacking->target == winner) continue;
        const WeaponDef* w = up::weaponAgainst(*def, cls, target.Naval);
        if (w == nullptr || !(glm::length(positionOf(registry, member) - at) <= w->Range + 15.0f)) continue;
        command.units.push_back(member);
    }
    if (!command.units.empty()) world.pendingCommands.push_back(std::move(command));
}

void ArmyState::standOff(AiContext& context, Perception& perception, TaskGroup& group) {
    namespace up = group_upkeep;
    MatchWorld&     world    = context.world;
    const Registry& registry = world.registry;
    for (const Entity member : group.members) {
        const UnitDef* def = up::defOf(registry, member);
        if (def == nullptr || def->primaryWeapon == nullptr || unitRoleFor(*def) != UnitRole::Artillery) continue;
        if (registry.allOf<AttackOrder>(member)) continue;
        const WeaponDef& w    = *def->primaryWeapon;
        const glm::vec2  from = positionOf(registry, member);
        Entity           best = kNullEntity;
        float            bestKey = 0.0f;
        for (const KnownStructure& known : perception.knownStructures) {
            const float d = glm::length(glm::vec2(known.x, known.z) - from);
            if (!(d <= 0.95f * w.Range && d >= w.MinRange + 5.0f)) continue;
            // Armed structures come first: they shoot back.
            const float key = known.def != nullptr && known.def->Weapon != nullptr ? d - 60.0f : d;
            if (best == kNullEntity || key < bestKey) {
                best    = known.entity;
                bestKey = key;
            }
        }
        if (best == kNullEntity) continue;
        Command command;
        command.kind   = CommandKind::Attack;
        command.seat   = context.seat;
        command.units  = {member};
        command.target = best;
        world.pendingCommands.push_back(std::move(command));
    }
}

}  // namespace bkn
