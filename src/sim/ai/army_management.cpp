// The army check: every 5 s it places the scouts and the coastal launchers,
// then tries each army stage in turn (sea landing, submarine hunt, attack
// wave, sweep, raid, reinforcement, fleet) when its conditions hold.
//
// [SECTION] The army check
// [SECTION] Scouts
// [SECTION] Coastal launchers
// [SECTION] Reinforcement

#include "sim/ai/computer_player.h"

#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {

namespace army_management {

constexpr uint64_t kCheckPeriod    = 150;    // ticks between army checks: 5 s
constexpr uint64_t kEarliestRaid   = 10800;  // no raid in the first 6 minutes
constexpr float    kReinforceReach = 80.0f;  // metres round the staging point
constexpr int32_t  kStayHome       = 2;      // units a reinforcement leaves at the staging point

// Seconds of data as ticks, truncated; a negative or NaN time is none, a huge one is held.
uint64_t ticksOf(float seconds) {
    const double ticks = static_cast<double>(seconds) * 30.0;
    if (!(ticks > 0.0)) return 0;
    if (ticks >= 1.0e18) return static_cast<uint64_t>(1.0e18);
    return static_cast<uint64_t>(ticks);
}

glm::vec2 startOf(const MatchWorld& world, int32_t seat) {
    return seatInRange(seat) ? world.starts[static_cast<size_t>(seat)] : glm::vec2(0.0f);
}

// The unit vector from a to b, each difference nudged so that equal points still give a direction.
glm::vec2 directionFrom(glm::vec2 a, glm::vec2 b, float nudge) {
    const glm::vec2 d      = b - a + glm::vec2(nudge);
    const float     length = glm::length(d);
    return length > 0.0f && std::isfinite(length) ? d / length : glm::vec2(1.0f, 0.0f);
}

// Known armed structures that fire on ground units, each with its health.
float groundDefenceValue(const Perception& perception) {
    float sum = 0.0f;
    for (const KnownStructure& known : perception.knownStructures) {
        const WeaponDef* weapon = known.def != nullptr ? known.def->Weapon : nullptr;
        if (!hitsGroundUnits(weapon)) continue;
        sum += structureThreatValue(known.def, known.health);
    }
    return sum;
}

Command moveCommand(const AiContext& context, CommandKind kind, std::vector<Entity> units, glm::vec2 point) {
    Command command;
    command.kind  = kind;
    command.seat  = context.seat;
    command.units = std::move(units);
    command.point = point;
    return command;
}

// Whether the point lies on the map; the navigation grid reads a point beyond
// its edge as the edge cell, but outside the map counts as blocked.
bool onMap(const NavGrid& grid, glm::vec2 point) {
    const float width = static_cast<float>(grid.width) * grid.cellSize;
    const float depth = static_cast<float>(grid.depth) * grid.cellSize;
    return point.x >= 0.0f && point.y >= 0.0f && point.x < width && point.y < depth;
}

}  // namespace army_management

// ---------------------------------------------------------------------------
// [SECTION] The army check
// ---------------------------------------------------------------------------

void ArmyState::manageArmy(AiContext& context, Perception& perception) {
    MatchWorld&       world = context.world;
    const AISettings& ai    = world.rules.ai;
    const uint64_t    now   = world.tickCount;
    if (now < nextArmyCheckTick) return;
    nextArmyCheckTick = now + army_management::kCheckPeriod;

    placeScouts(context, perception);
    placeCoastalBatteries(context);
    runSeaLanding(context, perception);

    if (perception.hiddenHitTick >= 0) {
        const uint64_t hit = static_cast<uint64_t>(perception.hiddenHitTick);
        const uint64_t age = perception.thinkTick > hit ? perception.thinkTick - hit : 0;
        if (age < army_management::ticksOf(ai.SubHuntMemory)) huntSubmarine(context, perception);
    }

    if (now < firstWaveTick) return;

    const float  own       = perception.ownStrength;
    const float  enemy     = perception.enemyStrength;
    const float  waveNeeds = std::max(1000.0f, enemy) * context.persona.attackRatio;
    const double waveUnits = std::floor(3.0 * static_cast<double>(ai.WaveBase) / 2.0);
    if (own >= waveNeeds && static_cast<double>(freeArmyUnits(context).size()) >= waveUnits)
        considerWave(context, perception, false);

    if (wavesLaunched > 0 && own > 3000.0f && enemy < 0.25f * own &&
        army_management::groundDefenceValue(perception) < 0.3f * own && perception.ticksSinceBaseSeen(world) < 2700)
        sweep(context, perception);

    if (context.persona.raidEvery > 0.0f && now >= army_management::kEarliestRaid &&
        now - std::min(now, lastRaidTick) >= army_management::ticksOf(context.persona.raidEvery))
        considerRaid(context, perception);

    reinforceWave(context);

    if (context.persona.navy > 0.0f) runFleet(context, perception);
}

// ---------------------------------------------------------------------------
// [SECTION] Scouts
// ---------------------------------------------------------------------------

void ArmyState::placeScouts(AiContext& context, Perception& perception) {
    MatchWorld&     world    = context.world;
    const Registry& registry = world.registry;
    const glm::vec2 ownStart = army_management::startOf(world, context.seat);
    const glm::vec2 enemyStart = army_management::startOf(world, context.enemy);

    // Each advancing wave or sweep is watched from its centroid toward its target, nearest first.
    std::vector<std::pair<glm::vec2, glm::vec2>> pairs;
    for (const TaskGroup& group : groups) {
        if (group.kind != GroupKind::Wave && group.kind != GroupKind::Sweep) continue;
        if (group.state != 0 || group.members.empty() || group.waypoints.empty()) continue;
        pairs.emplace_back(centroidOf(world, group.members), group.waypoints.back());
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return glm::length(a.second - a.first) < glm::length(b.second - b.first);
    });
    if (pairs.empty()) pairs.emplace_back(ownStart + 0.35f * (enemyStart - ownStart), enemyStart);

    size_t found = 0;
    registry.view<Unit, Owner>().each([&](Entity entity, const Unit& unit, const Owner& owner) {
        if (owner.seat != context.seat || unit.def == nullptr || !unit.def->Scout) return;
        if (groupOf.count(entity) != 0 || (entity != kNullEntity && entity == errandUnit) || isHeld(world, entity))
            return;
        const auto& [base, target] = pairs[std::min(found, pairs.size() - 1)];
        ++found;

        const glm::vec2 u     = army_management::directionFrom(base, target, 0.001f);
        const float     sight = unit.def->Sight;
        glm::vec2       goal  = glm::length(target - base) < 0.75f * sight ? target - u * (0.4f * sight)
                                                                            : base + u * (0.75f * sight);
        if (perception.threatAt(world, goal, 50.0f, ThreatHelicopter) > 0.6f * combatValue(unit.def, 1.0f))
            goal = base - u * 20.0f;
        if (glm::length(positionOf(registry, entity) - goal) >= 12.0f)
            world.pendingCommands.push_back(army_management::moveCommand(context, CommandKind::Move, {entity}, goal));
    });
}

// ---------------------------------------------------------------------------
// [SECTION] Coastal launchers
// ---------------------------------------------------------------------------

void ArmyState::placeCoastalBatteries(AiContext& context) {
    MatchWorld&     world    = context.world;
    const Registry& registry = world.registry;
    NavGrid&        grid     = world.navGrid;

    std::vector<Entity> launchers;
    registry.view<Unit, Owner>().each([&](Entity entity, const Unit& unit, const Owner& owner) {
        if (owner.seat == context.seat && unit.def != nullptr && isLongRangeLauncher(world.rules, *unit.def))
            launchers.push_back(entity);
    });
    if (launchers.empty()) return;

    const glm::vec2 ownStart   = army_management::startOf(world, context.seat);
    const glm::vec2 enemyStart = army_management::startOf(world, context.enemy);
    const glm::vec2 ahead      = army_management::directionFrom(ownStart, enemyStart, 0.001f);
    const glm::vec2 side       = glm::vec2(ahead.y, -ahead.x);

    if (batteryPark.x < 0.0f) {
        const float reach = 0.6f * glm::length(enemyStart - ownStart);
        bool        found = false;
        // Rings every 8 m from 30 m toward the enemy, each tried straight ahead, then 40 and 80 m to either side.
        for (float ring = 30.0f; !found && reach > 30.0f && std::isfinite(reach) && ring < reach; ring += 8.0f) {
            for (const float offset : {0.0f, -40.0f, 40.0f, -80.0f, 80.0f}) {
                const glm::vec2 spot = ownStart + ahead * ring + side * offset;
                if (!army_management::onMap(grid, spot) || grid.isBlocked(grid.cellOf(spot), MoveGround)) continue;
                if (!world.hasShipWaterNear(spot, 20.0f)) continue;
                if (!grid.canReach(ownStart, spot, 10.0f, MoveGround)) continue;
                batteryPark = spot;
                found       = true;
                break;
            }
        }
        if (!found) batteryPark = ownStart;
    }

    // Slots in rows of three across the way to the enemy, each row 8 m further back.
    int32_t slot = 0;
    for (const Entity launcher : launchers) {
        if (groupOf.count(launcher) != 0 || launcher == errandUnit || isHeld(world, launcher)) continue;
        const int32_t column  = slot % 3;
        const float   lateral = column == 1 ? 10.0f : (column == 2 ? -10.0f : 0.0f);
        const float   row     = static_cast<float>(slot / 3);
        ++slot;
        const glm::vec2 place = grid.nearestPassable(batteryPark + side * lateral - ahead * (8.0f * row), MoveGround);
        if (glm::length(positionOf(registry, launcher) - place) <= 8.0f) continue;
        if (registry.allOf<MoveOrder>(launcher) || registry.allOf<AttackOrder>(launcher)) continue;
        world.pendingCommands.push_back(army_management::moveCommand(context, CommandKind::Move, {launcher}, place));
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Reinforcement
// ---------------------------------------------------------------------------

void ArmyState::reinforceWave(AiContext& context) {
    MatchWorld&     world    = context.world;
    const Registry& registry = world.registry;
    const glm::vec2 staging  = stagingPoint(context);
    const glm::vec2 ownStart = army_management::startOf(world, context.seat);

    std::vector<Entity> waiting;
    for (const Entity entity : freeArmyUnits(context)) {
        if (registry.allOf<MoveOrder>(entity)) continue;
        if (glm::length(positionOf(registry, entity) - staging) <= army_management::kReinforceReach)
            waiting.push_back(entity);
    }
    if (waiting.size() < 5) return;

    for (TaskGroup& group : groups) {
        // A group without members has no centroid to measure: the upkeep drops it.
        if (group.kind != GroupKind::Wave || group.state != 0 || group.members.empty() || group.waypoints.empty())
            continue;
        if (glm::length(centroidOf(world, group.members) - ownStart) < 200.0f) continue;
        waiting.resize(waiting.size() - army_management::kStayHome);
        for (const Entity unit : waiting) {
            group.members.push_back(unit);
            groupOf[unit] = group.id;
        }
        const glm::vec2 goal = group.waypoints.front();
        world.pendingCommands.push_back(
            army_management::moveCommand(context, CommandKind::AttackMove, std::move(waiting), goal));
        return;
    }
}

}  // namespace bkn
