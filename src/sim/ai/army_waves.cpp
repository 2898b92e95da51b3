// The attack-wave check: whether a wave goes now, who goes and who stays home,
// its target, its route and the risk on the way, and its split into two prongs.
//
// [SECTION] Candidates
// [SECTION] Targets
// [SECTION] The check

#include "sim/ai/computer_player.h"

#include "base/numbers.h"
#include "data/ai_settings.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/army_routes_local.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {

namespace army_waves {

constexpr uint64_t kHomeGuardMemory = 5400;  // ticks an attack on the seat keeps a home guard: 3 minutes
constexpr int32_t  kHomeGuardFrom   = 6;     // candidates a wave needs before any stay home
constexpr int32_t  kRiskyChecks     = 4;     // risky checks held back before the wave may go anyway
constexpr int32_t  kProngsFrom      = 10;    // candidates a wave needs to split

// ---------------------------------------------------------------------------
// [SECTION] Candidates
// ---------------------------------------------------------------------------

glm::vec2 startOf(const MatchWorld& world, int32_t seat) {
    return seatInRange(seat) ? world.starts[static_cast<size_t>(seat)] : glm::vec2(0.0f);
}

// No visible enemy on the ground stands within reach of the own start.
bool baseIsClear(const AiContext& context, glm::vec2 ownStart, float reach) {
    const MatchWorld& world    = context.world;
    const Registry&   registry = world.registry;
    bool              clear    = true;
    registry.view<Transform, Unit, Owner>().each(
        [&](Entity entity, const Transform& t, const Unit& unit, const Owner& owner) {
            if (!clear || !world.areEnemies(context.seat, owner.seat)) return;
            if (unit.def != nullptr && unit.def->Jet) return;
            const glm::vec2 at(t.x, t.z);
            if (glm::length(at - ownStart) > reach) return;
            if (!world.fog.isVisibleAt(context.seat, at)) return;
            if (!world.fog.isEntityVisibleTo(registry, context.seat, entity)) return;
            clear = false;
        });
    return clear;
}

// The seat's units free for a wave; with `homeDefenders`, also those attack-moving
// to within `reach` of the own start.
std::vector<Entity> waveCandidates(const ArmyState& army, const AiContext& context, bool homeDefenders,
                                   glm::vec2 ownStart, float reach) {
    const MatchWorld&   world    = context.world;
    const Registry&     registry = world.registry;
    std::vector<Entity> candidates;
    registry.view<Transform, Owner, Turret, Unit>().each(
        [&](Entity entity, const Transform&, const Owner& owner, const Turret&, const Unit& unit) {
            if (owner.seat != context.seat || unit.def == nullptr || !isFreeArmyDef(world.rules, *unit.def)) return;
            if (army.isHeld(world, entity) || army.isUnitAssigned(entity)) return;
            if (registry.allOf<AttackOrder>(entity)) return;
            const MoveOrder* move = registry.tryGet<MoveOrder>(entity);
            if (move != nullptr && move->attackMove != 0 &&
                !(homeDefenders && glm::length(move->goal - ownStart) <= reach))
                return;
            candidates.push_back(entity);
        });
    return candidates;
}

// ---------------------------------------------------------------------------
// [SECTION] Targets
// ---------------------------------------------------------------------------

// Once a wave has gone, the fallbacks take turns: the enemy start, four points
// round it, then every supply pile.
glm::vec2 fallbackTarget(ArmyState& army, const AiContext& context) {
    const MatchWorld&      world      = context.world;
    const glm::vec2        enemyStart = startOf(world, context.enemy);
    std::vector<glm::vec2> targets    = {enemyStart};
    constexpr float        kQuarter   = 0.78539819f;  // 45 degrees
    for (const float turns : {1.0f, 3.0f, 5.0f, 7.0f}) {
        const float angle = kQuarter * turns;
        const glm::vec2 around = enemyStart + 45.0f * glm::vec2(std::cos(angle), std::sin(angle));
        targets.push_back(world.navGrid.nearestPassable(around, MoveGround));
    }
    world.registry.view<SupplyPile, Transform>().each(
        [&](Entity, const SupplyPile&, const Transform& t) { targets.emplace_back(t.x, t.z); });
    const uint32_t turn = static_cast<uint32_t>(army.targetRotation);
    army.targetRotation = static_cast<int32_t>(turn + 1u);
    return targets[turn % targets.size()];
}

glm::vec2 waveTarget(ArmyState& army, AiContext& context, const Perception& perception, glm::vec2 from,
                     float strength) {
    if (const std::optional<glm::vec2> structure = pickStructureTarget(army, context, perception, from, strength))
        return *structure;
    // The unit seen last; on equal ticks the later one in entity order.
    const Sighting* latest = nullptr;
    for (const auto& [entity, sighting] : perception.recent)
        if (latest == nullptr || sighting.tick >= latest->tick) latest = &sighting;
    if (latest != nullptr) return {latest->x, latest->z};
    if (army.wavesLaunched > 0) return fallbackTarget(army, context);
    return startOf(context.world, context.enemy);
}

// The most enemy strength near any sample of the route.
float routeRisk(const MatchWorld& world, const Perception& perception, glm::vec2 from,
                const std::vector<glm::vec2>& route) {
    float risk = 0.0f;
    army_routes_local::forEachRouteSample(from, route, [&](glm::vec2 sample) {
        risk = std::max(risk, threatNear(world, perception, sample, 80.0f, 120.0f));
    });
    return risk;
}

}  // namespace army_waves

// ---------------------------------------------------------------------------
// [SECTION] The check
// ---------------------------------------------------------------------------

TaskGroup* ArmyState::considerWave(AiContext& context, Perception& perception, bool counterAttack) {
    MatchWorld&       world = context.world;
    const AISettings& ai    = world.rules.ai;
    if (!counterAttack && world.tickCount < firstWaveTick) return nullptr;
    // Waves go over ground only; water is crossed by sea landings.
    if (enemyAcrossWater(context)) return nullptr;

    // A counter-attack with a clear base also takes the units already hurrying home.
    const glm::vec2     ownStart   = army_waves::startOf(world, context.seat);
    const float         homeReach  = 2.5f * ai.DefendRadius;
    const bool          defenders  = counterAttack && army_waves::baseIsClear(context, ownStart, homeReach);
    std::vector<Entity> candidates = army_waves::waveCandidates(*this, context, defenders, ownStart, homeReach);
    const int64_t       n          = static_cast<int64_t>(candidates.size());
    if (!counterAttack) ++waveChecksWaiting;

    // Half a wave, at least one unit.
    const int64_t half         = std::max<int64_t>(1, ai.WaveBase / 2);
    const float   waveNeeds    = std::max(1000.0f, perception.enemyStrength) * context.persona.attackRatio;
    const bool    strong       = perception.ownStrength >= waveNeeds;
    const bool    nothingKnown = perception.recent.empty() && perception.knownStructures.empty() && wavesLaunched > 0;
    const bool    goes = (counterAttack && n >= half) || n >= waveSize(ai) || nothingKnown ||
                         (strong && n >= ai.WaveBase) || (!strong && n >= ai.WaveBase && waveChecksWaiting >= 6) ||
                         (n >= half && waveChecksWaiting >= 10);
    if (n == 0 || !goes) return nullptr;

    waveChecksWaiting = 0;
    if (counterAttack) perception.enemyLosses = 0.0f;

    // After a recent attack on the seat the units nearest home stay; the data
    // can make half a wave exceed the candidates, so no fewer than none stay.
    bool attackedLately = false;
    if (perception.lastAttackTick >= 0) {
        const uint64_t attackTick = static_cast<uint64_t>(perception.lastAttackTick);
        attackedLately = perception.thinkTick <= attackTick ||
                         perception.thinkTick - attackTick < army_waves::kHomeGuardMemory;
    }
    if (!counterAttack && context.persona.homeGuard > 0.0f && attackedLately && n >= army_waves::kHomeGuardFrom) {
        std::stable_sort(candidates.begin(), candidates.end(), byDistanceTo(world, ownStart));
        const int64_t share = roundToInt(static_cast<float>(n) * context.persona.homeGuard);
        const int64_t stay  = std::clamp<int64_t>(std::min(n - half, share), 0, n);
        candidates.erase(candidates.begin(), candidates.begin() + stay);
    }

    const glm::vec2 centroid = centroidOf(world, candidates);
    const float     strength = world.groupStrength(candidates);
    const glm::vec2 target   = army_waves::waveTarget(*this, context, perception, centroid, strength);
    const std::vector<glm::vec2> route =
        counterAttack ? std::vector<glm::vec2>{target} : planRoute(*this, context, perception, centroid, target, 0);

    if (army_waves::routeRisk(world, perception, centroid, route) > strength * ai.AttackOdds) {
        if (counterAttack) return nullptr;
        ++riskyHolds;
        if (riskyHolds < army_waves::kRiskyChecks || perception.enemyStrength * 1.5f > perception.ownStrength)
            return nullptr;
    }
    riskyHolds = 0;

    ++wavesLaunched;
    lastWaveTarget = target;

    const int64_t going = static_cast<int64_t>(candidates.size());
    if (counterAttack || context.persona.prongs < 2 || going < army_waves::kProngsFrom)
        return formGroup(context, GroupKind::Wave, std::move(candidates), route);

    // Two prongs, split across the way to the target, each detouring on its own side.
    const glm::vec2 d      = target - centroid;
    const float     length = glm::length(d);
    const glm::vec2 across = length > 1.0f ? glm::vec2(-d.y, d.x) / length : glm::vec2(1.0f, 0.0f);
    std::stable_sort(candidates.begin(), candidates.end(), byProjection(world, centroid, across));
    std::vector<Entity>    left(candidates.begin(), candidates.begin() + going / 2);
    std::vector<Entity>    right(candidates.begin() + going / 2, candidates.end());
    std::vector<glm::vec2> leftRoute  = planRoute(*this, context, perception, centroid, target, -1);
    std::vector<glm::vec2> rightRoute = planRoute(*this, context, perception, centroid, target, 1);
    const TaskGroup*       first      = formGroup(context, GroupKind::Wave, std::move(left), std::move(leftRoute));
    const int32_t          firstId    = first != nullptr ? first->id : -1;
    formGroup(context, GroupKind::Wave, std::move(right), std::move(rightRoute));
    // The second group may have moved the first: find it again by its id.
    for (TaskGroup& group : groups)
        if (group.id == firstId) return &group;
    return nullptr;
}

}  // namespace bkn
