// Base defence, the scout and superweapon fire: the stages after the economy.
//
// [SECTION] Base defence
// [SECTION] The scout
// [SECTION] Superweapons

#include "sim/ai/computer_player.h"

#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {

namespace base_defence {

constexpr float kClusterRadius   = 35.0f;  // metres: intruders this close together make one attack
constexpr float kResponseSeconds = 5.0f;   // cool-down after a response
constexpr float kChaseReach      = 2.5f;   // x DefendRadius: an attack-move this far from home is busy elsewhere

// Tick counts here run at 30 per second, so 1200 ticks make 40 s and 4500 make 150 s. A change of
// tick rate means recomputing them together.
constexpr uint64_t kFirstScoutTick  = 1200;  // 40 s: the enemy has had time to build something
constexpr uint64_t kScoutInterval   = 4500;  // 150 s between scouts
constexpr uint64_t kBaseUnseenTicks = 5400;  // 180 s out of view before another look
constexpr float    kFlankDistance   = 90.0f;  // metres beside the enemy start for the first leg
constexpr float    kBeyondSight     = 0.75f;  // x Sight past the enemy start for the second leg
constexpr float    kWaypointReached = 8.0f;   // metres
constexpr float    kEdgeMargin      = 4.0f;   // metres a waypoint keeps from the map's edge
constexpr int32_t  kMostScoutCost   = 1600;
constexpr float    kAirScoutBonus   = 1.5f;

constexpr int32_t kLeastStructureValue = 500;  // cheap structures still make a target worth a blast
// Metres added to the blast reach, so that it widens both the group a shot is credited with and
// the ring that must hold nothing friendly.
constexpr float   kBlastMargin         = 6.0f;

// A copy of what the later steps need from an enemy unit, so the clustering loops run over a plain
// list instead of going back to the registry.
struct Intruder {
    glm::vec2 at  = glm::vec2(0.0f);
    bool      air = false;
};

// Compares squared lengths to spare the square root. A point exactly on the radius counts as
// inside here, while closerThan leaves it out; swapping the two changes the edge cases.
bool within(glm::vec2 a, glm::vec2 b, float radius) {
    const glm::vec2 d = a - b;
    return glm::dot(d, d) <= radius * radius;
}

bool closerThan(glm::vec2 a, glm::vec2 b, float radius) {
    const glm::vec2 d = a - b;
    return glm::dot(d, d) < radius * radius;
}

// Ground-plane position: height is dropped, and the y of the result holds the world's z.
glm::vec2 positionOf(const Transform& t) { return glm::vec2(t.x, t.z); }

// Some weapon of the unit hits ground units when ground intruders came, or
// helicopters when aircraft came.
bool armedAgainst(const UnitDef& def, bool ground, bool air) {
    // Empty slots are skipped, not taken as the end of the list, so a unit armed only in a later
    // slot still qualifies.
    for (int32_t slot = 0; slot < 4; ++slot) {
        const WeaponDef* w = def.weapon(slot);
        if (w == nullptr) continue;
        // A weapon that hits ground but is limited to ships is no help against a land attack. With
        // a mixed attack, an answer to either half is enough.
        if (ground && w->hitsGround && !w->shipsOnly) return true;
        if (air && w->hitsHelicopters) return true;
    }
    return false;
}

// Whether a unit of this definition may be sent to scout.
bool mayScout(const UnitDef& def) {
    // Leaves out unarmed units, harvesters, builders, jets and ships, then anything costing more
    // than 1600, so the economy and the dear units stay at home.
    return def.primaryWeapon != nullptr && def.HarvestLoad <= 0 && !def.Builder && !def.Jet && !def.Naval &&
           def.Cost <= kMostScoutCost;
}

float scoutScore(const UnitDef& def) {
    // The floor of 50 keeps a free or nearly free unit from dividing by zero or scoring without
    // bound.
    const float cost = static_cast<float>(std::max(def.Cost, 50));
    // Speed counts in full, cost only by its root. At MaxSpeed 10 and Cost 400 a ground unit
    // scores 10 / 20 = 0.5 and an aircraft 0.75; at Cost 1600 the ground unit drops to 0.25.
    return (def.Air ? kAirScoutBonus : 1.0f) * def.MaxSpeed / std::sqrt(cost);
}

// Only queues the order in the world's pending commands, the same channel the attack-move and
// superweapon orders use; the unit's components are not touched here.
void appendMove(AiContext& context, Entity unit, glm::vec2 point) {
    Command command;
    command.kind  = CommandKind::Move;
    command.seat  = context.seat;
    command.units = {unit};
    command.point = point;
    context.world.pendingCommands.push_back(std::move(command));
}

}  // namespace base_defence

// ---------------------------------------------------------------------------
// [SECTION] Base defence
// ---------------------------------------------------------------------------

void ArmyState::defendBase(AiContext& context, Perception& perception) {
    using namespace base_defence;
    // The timer is set only when a response is sent, at the end, so an attack nobody could answer
    // is looked at again on the next call. The seat check guards the index into the start
    // positions.
    if (armyTimer > 0.0f || !seatInRange(context.seat)) return;
    MatchWorld&     world    = context.world;
    const Registry& registry = world.registry;
    const int32_t   seat     = context.seat;
    const float     radius   = world.rules.ai.DefendRadius;

    // Structures first: the first asset is the home point.
    std::vector<glm::vec2> assets;
    registry.view<Building, Owner, Transform>().each([&](Entity, const Building&, const Owner& owner,
                                                         const Transform& t) {
        if (owner.seat == seat) assets.push_back(positionOf(t));
    });
    // Harvesters and builders are worth defending too, wherever they work. They go in after the
    // structures, so one of them becomes the home point only when the seat has no structure left.
    registry.view<Unit, Owner, Transform>().each([&](Entity, const Unit& unit, const Owner& owner,
                                                     const Transform& t) {
        if (owner.seat != seat || unit.def == nullptr) return;
        if (unit.def->HarvestLoad > 0 || unit.def->Builder) assets.push_back(positionOf(t));
    });
    // Beyond this point assets.front() is read as the home point, which needs at least one entry.
    if (assets.empty()) return;

    std::vector<Intruder> intruders;
    registry.view<Transform, Unit, Owner>().each([&](Entity e, const Transform& t, const Unit& unit,
                                                     const Owner& owner) {
        // Jets are passed over, so an aircraft flying by does not draw the army out; other
        // aircraft do count.
        if (unit.def == nullptr || unit.def->Jet || !world.areEnemies(seat, owner.seat)) return;
        const glm::vec2 at = positionOf(t);
        // Both the ground and the unit itself must be visible to this seat, so no response is
        // triggered by something hidden in the fog.
        if (!world.fog.isVisibleAt(seat, at) || !world.fog.isEntityVisibleTo(registry, seat, e)) return;
        const bool nearAsset =
            std::any_of(assets.begin(), assets.end(), [&](glm::vec2 asset) { return closerThan(at, asset, radius); });
        if (nearAsset) intruders.push_back({at, unit.def->Air});
    });
    if (intruders.empty()) return;

    // The densest knot of intruders is the attack to meet.
    size_t  focus    = 0;
    int32_t mostNear = 0;
    // Each intruder counts its neighbours within 35 m, itself included, and the first with the
    // highest count wins. With three in a line at 0, 30 and 60 m the counts are 2, 3 and 2, so the
    // middle one becomes the focus.
    for (size_t i = 0; i < intruders.size(); ++i) {
        int32_t near = 0;
        for (const Intruder& other : intruders)
            if (within(other.at, intruders[i].at, kClusterRadius)) ++near;
        if (near > mostNear) {
            mostNear = near;
            focus    = i;
        }
    }
    glm::vec2 sum(0.0f);
    int32_t   count      = 0;
    bool      airCame    = false;
    bool      groundCame = false;
    // A second pass over the focus's neighbours finds their average position and whether they came
    // by air, by ground or both, which decides who is fit to respond.
    for (const Intruder& other : intruders) {
        if (!within(other.at, intruders[focus].at, kClusterRadius)) continue;
        sum += other.at;
        ++count;
        airCame    = airCame || other.air;
        groundCame = groundCame || !other.air;
    }
    // The focus lies within its own radius, so count is at least 1 and the division holds.
    const glm::vec2 centroid = sum / static_cast<float>(count);

    // Strength is summed around the centroid, not the focus, because the centroid is the point
    // that gets reported and attacked.
    float threat = 0.0f;
    registry.view<Transform, Unit, Owner>().each([&](Entity, const Transform& t, const Unit& unit,
                                                     const Owner& owner) {
        if (!world.areEnemies(seat, owner.seat) || !within(positionOf(t), centroid, kClusterRadius)) return;
        threat += combatValue(unit.def, 1.0f);
    });
    // Reported before responders are sought, so perception learns of the attack even when no unit
    // is free to meet it.
    perception.noteAttack(world.starts[static_cast<size_t>(seat)], centroid, threat);

    const glm::vec2     home = assets.front();
    std::vector<Entity> responders;
    registry.view<Unit, Owner, Transform>().each([&](Entity e, const Unit& unit, const Owner& owner,
                                                     const Transform& t) {
        if (owner.seat != seat || !isCombatUnitDef(unit.def)) return;
        // Units already attacking, patients, held units and the scout on its errand keep what they
        // are doing.
        if (registry.anyOf<AttackOrder, Patient>(e) || held.count(e) != 0 || e == errandUnit) return;
        if (!armedAgainst(*unit.def, groundCame, airCame)) return;
        const MoveOrder* move = registry.tryGet<MoveOrder>(e);
        // Only an attack-move protects a distant unit from recall; one on a plain move may be
        // taken at any distance. With a DefendRadius of 40 m, attack-moving units more than 100 m
        // from home are left to their attack.
        if (move != nullptr && move->attackMove != 0 && !within(positionOf(t), home, kChaseReach * radius)) return;
        responders.push_back(e);
    });
    if (responders.empty()) return;

    // Has to come before the command is filled, since the list of responders is moved into it
    // below.
    for (const Entity e : responders) releaseUnit(e);
    Command command;
    command.kind  = CommandKind::AttackMove;
    command.seat  = seat;
    command.units = std::move(responders);
    command.point = centroid;
    world.pendingCommands.push_back(std::move(command));
    // Holds off the next response for five seconds, so the same units are not ordered about again
    // on each call.
    armyTimer = kResponseSeconds;
}

// ---------------------------------------------------------------------------
// [SECTION] The scout
// ---------------------------------------------------------------------------

void ArmyState::runScout(AiContext& context, Perception& perception) {
    using namespace base_defence;
    if (!context.difficulty.scout || !seatInRange(context.seat)) return;
    MatchWorld&     world    = context.world;
    const Registry& registry = world.registry;
    const uint64_t  now      = world.tickCount;
    const glm::vec2 ownStart = world.starts[static_cast<size_t>(context.seat)];

    // Two halves share errandUnit, scoutRoute and lastScoutTick: with no scout out, this block may
    // pick and send one; with one out, the rest of the method steers it leg by leg.
    if (errandUnit == kNullEntity) {
        if (now < kFirstScoutTick || !seatInRange(context.enemy)) return;
        // Zero means no scout has left yet; a real departure cannot store zero, as none happens
        // before tick 1200. Later trips need both waits: after leaving at 1200 the next is
        // possible from 5700, if the base has also been unseen for 5400 ticks. The min keeps the
        // unsigned subtraction from wrapping.
        const bool due = lastScoutTick == 0 || (now - std::min(now, lastScoutTick) >= kScoutInterval &&
                                                perception.ticksSinceBaseSeen(world) >= kBaseUnseenTicks);
        if (!due) return;

        Entity scout = kNullEntity;
        float  best  = 0.0f;
        registry.view<Transform, Unit, Owner>().each([&](Entity e, const Transform&, const Unit& unit,
                                                         const Owner& owner) {
            if (owner.seat != context.seat || unit.def == nullptr || !mayScout(*unit.def)) return;
            // Only an idle unit qualifies: no move or attack order, not held and in no group, so
            // scouting does not pull a member out of a planned attack.
            if (registry.anyOf<MoveOrder, AttackOrder>(e) || isHeld(world, e) || groupOf.count(e) != 0) return;
            const float score = scoutScore(*unit.def);
            // The null test lets the first candidate in even when its score is zero. After that a
            // strictly better score is needed, so ties keep the earlier unit.
            if (scout == kNullEntity || score > best) {
                scout = e;
                best  = score;
            }
        });
        // lastScoutTick stays as it was, so the search is repeated on the next call until a unit
        // is free.
        if (scout == kNullEntity) return;

        const glm::vec2 enemyStart = world.starts[static_cast<size_t>(context.enemy)];
        // Unit direction from the enemy start towards our own. The small offset keeps normalize
        // from dividing by zero when both starts coincide.
        const glm::vec2 d          = glm::normalize(ownStart - enemyStart + glm::vec2(0.01f));
        const float     sight      = registry.get<Unit>(scout).def->Sight;
        // The grid keeps a point past the map's edge as it is: the leg ends on the map.
        const auto onGround = [&](glm::vec2 point) {
            return world.navGrid.nearestPassable(world.terrain.clampToMap(point.x, point.y, kEdgeMargin), MoveGround);
        };
        // Passes beside the enemy start, then behind it, then home. With our start at (100, 200),
        // the enemy's at (300, 200) and Sight 40, d is about (-1, 0), giving (300, 290) and then
        // (330, 200) before both are fitted to passable ground.
        scoutRoute = {onGround(enemyStart + kFlankDistance * glm::vec2(d.y, -d.x)),
                      onGround(enemyStart - kBeyondSight * sight * d), ownStart};
        errandUnit    = scout;
        lastScoutTick = now;
        // Only the first leg is ordered; the rest wait in scoutRoute and are issued as each leg
        // ends.
        appendMove(context, scout, scoutRoute.front());
        return;
    }

    // The scout may have died since the last call, so the handle is checked before any component
    // is read. A lost scout ends the errand, and the next one waits for the usual interval.
    const Transform* at = registry.valid(errandUnit) ? registry.tryGet<Transform>(errandUnit) : nullptr;
    if (at == nullptr || !registry.allOf<Unit>(errandUnit)) {
        errandUnit = kNullEntity;
        scoutRoute.clear();
        return;
    }
    if (scoutRoute.empty()) {
        errandUnit = kNullEntity;
        return;
    }

    // Hurt, or the base already in view since it left: the rest of the trip is
    // not worth it. The order home goes at once, or the scout would first
    // finish the leg it is on.
    const Health* health     = registry.tryGet<Health>(errandUnit);
    // Strictly below half health; a scout without a Health component is never taken as hurt.
    const bool    hurt       = health != nullptr && health->hp < 0.5f * health->maxHp;
    // True when the base was seen more recently than the scout left. Having left at tick 1200, at
    // tick 2000 a sighting 300 ticks old is less than the 800 elapsed, so the trip has paid off.
    const bool    seenLately = perception.ticksSinceBaseSeen(world) < now - std::min(now, lastScoutTick);
    // With two or more legs left the route is cut to the way home. A scout already on its last leg
    // fails the size test, so the order home is not repeated on each call.
    if (scoutRoute.size() >= 2 && (hurt || seenLately)) {
        scoutRoute = {ownStart};
        appendMove(context, errandUnit, ownStart);
        return;
    }

    // A leg ends on coming within 8 m, or when the move order is gone, which keeps a scout that
    // stopped short from waiting forever on a point it will not reach.
    if (!closerThan(positionOf(*at), scoutRoute.front(), kWaypointReached) && registry.allOf<MoveOrder>(errandUnit))
        return;
    scoutRoute.erase(scoutRoute.begin());
    // The last leg was the way home, so the unit is free again for defence and other duties.
    if (scoutRoute.empty()) {
        errandUnit = kNullEntity;
        return;
    }
    appendMove(context, errandUnit, scoutRoute.front());
}

// ---------------------------------------------------------------------------
// [SECTION] Superweapons
// ---------------------------------------------------------------------------

bool friendlyNear(const AiContext& context, glm::vec2 point, float radius) {
    using namespace base_defence;
    const MatchWorld& world    = context.world;
    const Registry&   registry = world.registry;
    return registry.view<Transform, Owner>().findIf([&](Entity e, const Transform& t, const Owner& owner) {
        // The seat's own things and its allies' both count, but only structures and units; other
        // owned entities do not hold back a shot.
        if (!world.sameSide(context.seat, owner.seat) || !registry.anyOf<Building, Unit>(e)) return false;
        return closerThan(positionOf(t), point, radius);
    });
}

// Gathers the charged sites and the enemy structures this seat has seen, then picks for each site
// the group worth most within its blast that has nothing friendly close by. A site with no
// acceptable target queues nothing and can be considered again on the next call.
void fireSuperweapons(AiContext& context) {
    using namespace base_defence;
    if (!seatInRange(context.seat)) return;
    MatchWorld&     world    = context.world;
    const Registry& registry = world.registry;
    const int32_t   seat     = context.seat;

    std::vector<Entity> sites;
    registry.view<Building, Owner>().each([&](Entity e, const Building& b, const Owner& owner) {
        if (owner.seat == seat && b.def != nullptr && b.def->Superweapon != nullptr && world.isSuperweaponCharged(e))
            sites.push_back(e);
    });
    if (sites.empty()) return;

    struct Known {
        glm::vec2 at    = glm::vec2(0.0f);
        int64_t   worth = 0;
    };
    std::vector<Known> known;
    registry.view<Building, Owner, Transform>().each([&](Entity, const Building& b, const Owner& owner,
                                                         const Transform& t) {
        // Only structures marked as seen by this seat become targets, so the choice does not draw
        // on hidden ones.
        if (!world.areEnemies(seat, owner.seat) || b.seenBy[static_cast<size_t>(seat)] == 0) return;
        const int32_t cost = b.def != nullptr ? b.def->Cost : 0;
        known.push_back({positionOf(t), std::max(cost, kLeastStructureValue)});
    });

    for (const Entity site : sites) {
        const SuperweaponDef& weapon = *registry.get<Building>(site).def->Superweapon;
        // Half the spread plus the blast radius plus the margin: Spread 40 and Radius 10 give 20 +
        // 10 + 6 = 36 m. It is worked out per site because weapons differ.
        const float           reach  = weapon.Spread * 0.5f + weapon.Radius + kBlastMargin;
        bool                  aimed  = false;
        glm::vec2             target(0.0f);
        // With no structure known, the enemy's start position is the best guess, still subject to
        // the check for friends.
        if (known.empty()) {
            if (!seatInRange(context.enemy)) continue;
            target = world.starts[static_cast<size_t>(context.enemy)];
            aimed  = !friendlyNear(context, target, reach);
        } else {
            int64_t best = 0;
            for (const Known& k : known) {
                // Worth of the whole group in reach, the centre structure included. A structure
                // costing 2000 with one costing 300 beside it comes to 2000 + 500 = 2500, as the
                // cheap one is raised to the floor.
                int64_t value = 0;
                for (const Known& other : known)
                    if (within(other.at, k.at, reach)) value += other.worth;
                // Own or allied things in the blast pass the group over; the next best may still do.
                if (value <= best || friendlyNear(context, k.at, reach)) continue;
                // Raised only after the check for friends has passed, so a rich group that was
                // ruled out does not bar a poorer one later in the list.
                best   = value;
                target = k.at;
                aimed  = true;
            }
        }
        if (!aimed) continue;
        Command command;
        command.kind   = CommandKind::FireSuperweapon;
        command.seat   = seat;
        // The target field names the firing site; the place to hit goes in point.
        command.target = site;
        command.point  = target;
        world.pendingCommands.push_back(std::move(command));
    }
}

}  // namespace bkn
