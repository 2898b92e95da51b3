// The seat's ships and sonar aircraft: hunting a submarine that hit unseen,
// carriers forward to their station, and a strike fleet against what it can
// reach and shoot at from the water.
//
// [SECTION] Submarine hunt
// [SECTION] Carriers and the strike fleet

#include "sim/ai/computer_player.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {

namespace fleet_stage {

// A hunt already heading this close to the hit place covers it.
constexpr float kHuntSpacing     = 80.0f;
// Carriers stand this share of the way from the own start to the enemy's.
constexpr float kStationShare    = 0.3f;
constexpr float kStationReached  = 60.0f;
// A target farther inland than this share of the fleet's longest reach is out of range.
constexpr float kInlandReach     = 0.9f;
// Without a target the fleet sails for the enemy start when water lies this near it.
constexpr float kEnemyStartWater = 250.0f;

bool anyWeapon(const UnitDef& def, bool (*test)(const WeaponDef&)) {
    for (int32_t slot = 0; slot < 4; ++slot)
        if (const WeaponDef* w = def.weapon(slot); w != nullptr && test(*w)) return true;
    return false;
}

float longestRange(const UnitDef& def) {
    float range = 0.0f;
    for (int32_t slot = 0; slot < 4; ++slot)
        if (const WeaponDef* w = def.weapon(slot); w != nullptr) range = std::max(range, w->Range);
    return range;
}

// The deep-water class once one ship needs it, else the ship class.
MoveClass naviesClass(const MatchWorld& world, const std::vector<Entity>& ships) {
    for (const Entity ship : ships)
        if (world.registry.get<Unit>(ship).def->deepWater) return MoveDeepShip;
    return MoveShip;
}

}  // namespace fleet_stage

// ---------------------------------------------------------------------------
// [SECTION] Submarine hunt
// ---------------------------------------------------------------------------

void ArmyState::huntSubmarine(AiContext& context, Perception& perception) {
    MatchWorld& world = context.world;
    // Without an unseen hit there is no place to hunt.
    if (perception.hiddenHitTick < 0) return;
    const glm::vec2 place = perception.hiddenHitPos;
    for (const TaskGroup& group : groups) {
        if (group.kind != GroupKind::Hunt || group.state != 0 || group.waypoints.empty()) continue;
        if (glm::length(group.waypoints.back() - place) <= fleet_stage::kHuntSpacing) return;
    }

    std::vector<Entity> air;
    std::vector<Entity> sea;
    const Registry&     registry = world.registry;
    registry.view<Unit, Owner>().each([&](Entity entity, const Unit& unit, const Owner& owner) {
        if (owner.seat != context.seat || unit.def == nullptr) return;
        const UnitDef& def = *unit.def;
        if (!(def.Sonar > 0.0f) || def.primaryWeapon == nullptr) return;
        if (!fleet_stage::anyWeapon(def, [](const WeaponDef& w) { return w.hitsShips; })) return;
        if (isUnitAssigned(entity) || isHeld(world, entity) || registry.allOf<AttackOrder>(entity)) return;
        if (def.Air)
            air.push_back(entity);
        else if (def.Naval)
            sea.push_back(entity);
    });

    if (!air.empty()) formGroup(context, GroupKind::Hunt, std::move(air), {place});
    if (sea.empty()) return;
    const glm::vec2 from  = centroidOf(world, sea);
    const MoveClass klass = fleet_stage::naviesClass(world, sea);
    const glm::vec2 water = world.navGrid.nearestPassable(place, klass);
    if (!world.navGrid.canReach(from, water, 10.0f, klass)) return;
    TaskGroup* hunt = formGroup(context, GroupKind::Hunt, std::move(sea), {water});
    if (hunt == nullptr) return;
    hunt->naval     = true;
    hunt->homePoint = from;
}

// ---------------------------------------------------------------------------
// [SECTION] Carriers and the strike fleet
// ---------------------------------------------------------------------------

void ArmyState::runFleet(AiContext& context, Perception& perception) {
    MatchWorld&     world    = context.world;
    const Registry& registry = world.registry;
    if (!seatInRange(context.seat)) return;
    const glm::vec2 ownStart   = world.starts[static_cast<size_t>(context.seat)];
    const bool      haveEnemy  = seatInRange(context.enemy);
    const glm::vec2 enemyStart = haveEnemy ? world.starts[static_cast<size_t>(context.enemy)] : ownStart;

    const auto idle = [&](Entity entity) {
        return !isUnitAssigned(entity) && !isHeld(world, entity) && !registry.anyOf<MoveOrder, AttackOrder>(entity);
    };

    // Carriers forward, each on its own order, until they stand at the station.
    if (haveEnemy) {
        const glm::vec2 station = world.navGrid.nearestPassable(
            ownStart + (enemyStart - ownStart) * fleet_stage::kStationShare, MoveDeepShip);
        const bool open = !world.navGrid.isBlocked(world.navGrid.cellOf(station), MoveDeepShip);
        std::vector<Entity> carriers;
        registry.view<Unit, Owner>().each([&](Entity entity, const Unit& unit, const Owner& owner) {
            if (owner.seat != context.seat || unit.def == nullptr || unit.def->JetSlot.empty()) return;
            if (!idle(entity)) return;
            if (glm::length(positionOf(world, entity) - station) < fleet_stage::kStationReached) return;
            carriers.push_back(entity);
        });
        for (const Entity carrier : carriers) {
            if (!open || !world.navGrid.canReach(positionOf(world, carrier), station, 10.0f, MoveDeepShip))
                continue;
            Command command;
            command.kind  = CommandKind::Move;
            command.seat  = context.seat;
            command.units = {carrier};
            command.point = station;
            world.pendingCommands.push_back(std::move(command));
        }
    }

    std::vector<Entity> strike;
    registry.view<Unit, Owner>().each([&](Entity entity, const Unit& unit, const Owner& owner) {
        if (owner.seat != context.seat || unit.def == nullptr) return;
        const UnitDef& def = *unit.def;
        if (!def.Naval || def.primaryWeapon == nullptr || !def.JetSlot.empty()) return;
        if (idle(entity)) strike.push_back(entity);
    });
    const MoveClass klass = fleet_stage::naviesClass(world, strike);
    if (strike.size() < (klass == MoveDeepShip ? 2u : 3u)) return;
    const glm::vec2 from  = centroidOf(world, strike);
    float           reach = 0.0f;
    for (const Entity ship : strike) reach = std::max(reach, fleet_stage::longestRange(*registry.get<Unit>(ship).def));

    // The best target the ships can sail within range of; the first of equal scores stays.
    bool      found = false;
    float     best  = 0.0f;
    glm::vec2 goal(0.0f);
    const auto offer = [&](glm::vec2 target, float value) {
        if (!(value > 0.0f)) return;
        // The water lies at most 0.9 x R from the target: a candidate that could not
        // beat the best even from there is passed over before the water is looked for.
        // The metre of slack covers rounding.
        const float nearest = std::max(0.0f, glm::length(target - from) - fleet_stage::kInlandReach * reach - 1.0f);
        if (found && !(value / (nearest + 250.0f) > best)) return;
        const glm::vec2 water = world.navGrid.nearestPassable(target, klass);
        const float     score = value / (glm::length(water - from) + 250.0f);
        if (!(score > 0.0f) || (found && !(score > best))) return;
        if (!(glm::length(target - water) <= fleet_stage::kInlandReach * reach)) return;
        if (!world.navGrid.canReach(from, water, 10.0f, klass)) return;
        found = true;
        best  = score;
        goal  = water;
    };
    for (const KnownStructure& known : perception.knownStructures) {
        if (known.def == nullptr) continue;
        const FactionDef* faction = seatInRange(known.owner) ? world.seats[static_cast<size_t>(known.owner)].faction
                                                             : nullptr;
        offer({known.x, known.z}, structureTargetWeight(world.rules, *known.def, faction, context.persona));
    }
    for (const auto& [entity, sighting] : perception.recent) {
        if (sighting.def == nullptr || sighting.def->Air) continue;
        offer({sighting.x, sighting.z}, sighting.def->Naval ? 1.5f : 0.8f);
    }
    for (const Town& town : world.towns) {
        if (!town.atSea || town.income <= 0 || world.sameSide(context.seat, town.owner)) continue;
        offer(town.centre, static_cast<float>(town.income) / 200.0f + 1.0f);
    }
    if (!found) {
        if (!haveEnemy) return;
        const glm::vec2 water = world.navGrid.nearestPassable(enemyStart, klass);
        if (!(glm::length(water - enemyStart) <= fleet_stage::kEnemyStartWater)) return;
        if (!world.navGrid.canReach(from, water, 10.0f, klass)) return;
        goal = water;
    }

    TaskGroup* group = formGroup(context, GroupKind::Fleet, std::move(strike), {goal});
    if (group == nullptr) return;
    group->naval     = true;
    group->homePoint = from;
}

}  // namespace bkn
