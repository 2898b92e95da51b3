// Routines the army stages share: groups, orders, wave size, combat value.
//
// [SECTION] Unit values
// [SECTION] Waves and groups

#include "sim/ai/computer_player.h"

#include "base/numbers.h"
#include "data/ai_settings.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Unit values
// ---------------------------------------------------------------------------

float healthFraction(float hp, float maxHp) {
    // A NaN maximum counts as none, so no NaN reaches the strength sums.
    if (!(maxHp > 0.0f)) return 1.0f;
    return hp / maxHp;
}

bool isCombatUnitDef(const UnitDef* def) {
    return def && def->primaryWeapon && def->HarvestLoad <= 0 && !def->Builder;
}

float combatValue(const UnitDef* def, float factor) {
    return isCombatUnitDef(def) ? static_cast<float>(def->Cost) * factor : 0.0f;
}

bool isLongRangeLauncher(const Rules& rules, const UnitDef& def) {
    const WeaponDef* w = def.primaryWeapon;
    return !def.Naval && !def.Air && w && w->Interceptable && w->Range >= 100.0f * rules.game.RangeScale;
}

// ---------------------------------------------------------------------------
// [SECTION] Waves and groups
// ---------------------------------------------------------------------------

int32_t ArmyState::waveSize(const AISettings& ai) const {
    // 64-bit, so that a long match's growth cannot wrap below the cap.
    const int64_t grown = static_cast<int64_t>(ai.WaveBase) + static_cast<int64_t>(ai.WaveGrowth) * wavesLaunched;
    const int64_t n     = std::min<int64_t>(ai.WaveMax, grown);
    return std::max(2, roundToInt(static_cast<float>(n) * waveSizeFactor));
}

TaskGroup* ArmyState::formGroup(AiContext& context, GroupKind kind, std::vector<Entity> units,
                                std::vector<glm::vec2> waypoints) {
    // The centroid divides by the members and the order needs a goal: without either, no group.
    if (units.empty() || waypoints.empty()) return nullptr;
    for (const Entity unit : units) releaseUnit(unit);

    const Registry& registry = context.world.registry;
    TaskGroup       group;
    group.id        = nextGroupId++;
    group.kind      = kind;
    group.members   = std::move(units);
    group.waypoints = std::move(waypoints);

    glm::vec2 sum(0.0f);
    int32_t   placed = 0;
    for (const Entity member : group.members) {
        groupOf[member] = group.id;
        const Unit*   unit   = registry.tryGet<Unit>(member);
        const Health* health = registry.tryGet<Health>(member);
        const float   factor = health ? healthFraction(health->hp, health->maxHp) : 1.0f;
        if (unit) group.strengthAtStart += combatValue(unit->def, factor);
        if (const Transform* t = registry.tryGet<Transform>(member)) {
            sum += glm::vec2(t->x, t->z);
            ++placed;
        }
    }
    const glm::vec2 goal     = group.waypoints.front();
    const glm::vec2 centroid = placed > 0 ? sum / static_cast<float>(placed) : goal;
    const double    dx       = static_cast<double>(goal.x) - static_cast<double>(centroid.x);
    const double    dz       = static_cast<double>(goal.y) - static_cast<double>(centroid.y);
    const double    distance = std::sqrt(dx * dx + dz * dz);
    // A far or not finite goal is held to a day of ticks rather than wrapping the tick.
    double allowance = (distance * 0.25 + 20.0) * 30.0;
    if (!(allowance >= 0.0)) allowance = 20.0 * 30.0;
    allowance = std::min(allowance, 30.0 * 86400.0);
    group.arrivalDeadline = context.world.tickCount + static_cast<uint64_t>(allowance);

    orderGroup(context, group, goal, true);

    // Jets took the order but fly on their own, outside the group.
    std::vector<Entity> kept;
    kept.reserve(group.members.size());
    for (const Entity member : group.members) {
        const Unit* unit = registry.tryGet<Unit>(member);
        if (unit && unit->def && unit->def->Jet) {
            groupOf.erase(member);
            continue;
        }
        kept.push_back(member);
    }
    group.members = std::move(kept);

    groups.push_back(std::move(group));
    return &groups.back();
}

void ArmyState::orderGroup(AiContext& context, const TaskGroup& group, glm::vec2 point, bool attack) const {
    const Registry& registry = context.world.registry;
    Command         command;
    command.kind  = attack ? CommandKind::AttackMove : CommandKind::Move;
    command.seat  = context.seat;
    command.point = point;
    for (const Entity member : group.members) {
        if (attack && registry.allOf<AttackOrder>(member)) continue;
        command.units.push_back(member);
    }
    if (command.units.empty()) return;
    context.world.pendingCommands.push_back(std::move(command));
}

void ArmyState::releaseUnit(Entity unit) {
    const auto found = groupOf.find(unit);
    if (found == groupOf.end()) return;
    for (TaskGroup& group : groups) {
        if (group.id != found->second) continue;
        group.members.erase(std::remove(group.members.begin(), group.members.end(), unit), group.members.end());
    }
    groupOf.erase(found);
}

bool ArmyState::isHeld(const MatchWorld& world, Entity unit) const {
    return world.registry.allOf<Patient>(unit) || held.count(unit) != 0;
}

bool ArmyState::isUnitAssigned(Entity unit) const {
    return groupOf.count(unit) != 0 || (unit != kNullEntity && unit == errandUnit);
}

}  // namespace bkn
