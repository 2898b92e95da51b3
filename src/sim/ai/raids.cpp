// Raids and sweeps: a few fast units sent against the enemy's economy, and,
// once the enemy is beaten, groups spread over what is left of it.
//
// [SECTION] Raids
// [SECTION] Sweeps

#include "sim/ai/computer_player.h"

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {

namespace raid_stage {

// Raiders start from home: farther units are busy elsewhere.
constexpr float    kRaiderHomeRadius       = 200.0f;
constexpr float    kRaiderMinSpeed         = 9.0f;
constexpr size_t   kMaxRaiders             = 5;
// A harvester sighting older than this is too stale to chase (90 s).
constexpr uint64_t kHarvesterSightingTicks = 2700;
constexpr uint64_t kRaidExpiryTicks        = 4500;  // 150 s out, then home
constexpr int32_t  kMaxSweeps              = 4;
// Sweep points closer than this to a taken point would cover the same ground.
constexpr float    kSweepSpacing           = 80.0f;
constexpr float    kSweepRing              = 60.0f;  // the ring round an enemy start

// Age of a sighting; one stamped after now counts as fresh.
uint64_t ageOf(uint64_t now, uint64_t seen) { return seen > now ? 0 : now - seen; }

// Whether the raider's longest-ranged ground weapon harms town buildings: its
// damage type's factor against them is at least 0.5, or they have none for it.
bool canDamageTownBuildings(const UnitDef& def, const CityState* city) {
    // Of equal ranges the lower slot stays, as only a strictly longer range replaces the pick.
    const WeaponDef* best = nullptr;
    for (int32_t slot = 0; slot < 4; ++slot) {
        const WeaponDef* w = def.weapon(slot);
        if (!hitsGroundUnits(w)) continue;
        if (best == nullptr || w->Range > best->Range) best = w;
    }
    if (best == nullptr) return false;
    // From here on missing data counts as able: no city, no armor or a damage type outside the
    // factor table all return true. Only a factor that exists and is under 0.5 rules the raider
    // out.
    if (city == nullptr || city->armor == nullptr) return true;
    const std::vector<float>& factors = city->armor->multipliers;
    if (best->DamageType < 0 || static_cast<size_t>(best->DamageType) >= factors.size()) return true;
    return factors[static_cast<size_t>(best->DamageType)] >= 0.5f;
}

// The best raid target so far; the first of equal scores stays.
struct RaidChoice {
    bool      found      = false;
    glm::vec2 point      = glm::vec2(0.0f);
    float     score      = 0.0f;
    // Index into world.towns; -1 when the target is a harvester or a depot.
    int32_t   townTarget = -1;

    // Scores a candidate as weight over distance from home plus 200, and keeps it if it beats the
    // current one and is weakly enough held. A harvester (1.5) 400 away scores 1.5 / 600 = 0.0025;
    // a depot (1.0) 100 away scores 1 / 300 = 0.0033 and wins. The 200 keeps the divisor above
    // zero for a target right at home.
    void offer(const MatchWorld& world, const Perception& perception, glm::vec2 ownStart, float strength,
               glm::vec2 at, float weight, int32_t town) {
        const float s = weight / (glm::length(at - ownStart) + 200.0f);
        // Written as negated comparisons so that a NaN score is turned away along with zero and
        // negative ones.
        if (!(s > 0.0f) || (found && !(s > score))) return;
        // Tested last, so a candidate that scores better but is too well defended leaves the
        // earlier choice standing. With a strength of 1000, a threat of 800 still passes and
        // anything above it does not.
        if (threatNear(world, perception, at, 90.0f, 120.0f) > 0.8f * strength) return;
        found      = true;
        point      = at;
        score      = s;
        townTarget = town;
    }
};

}  // namespace raid_stage

// ---------------------------------------------------------------------------
// [SECTION] Raids
// ---------------------------------------------------------------------------

void ArmyState::considerRaid(AiContext& context, Perception& perception) {
    MatchWorld& world = context.world;
    if (!seatInRange(context.seat)) return;
    if (enemyAcrossWater(context)) return;
    // One raid at a time: while a raid group exists, no other is considered.
    for (const TaskGroup& group : groups)
        if (group.kind == GroupKind::Raid) return;

    const glm::vec2     ownStart = world.starts[static_cast<size_t>(context.seat)];
    std::vector<Entity> raiders;
    for (const Entity entity : freeArmyUnits(context)) {
        const UnitDef& def = *world.registry.get<Unit>(entity).def;
        if (!(def.MaxSpeed >= raid_stage::kRaiderMinSpeed)) continue;
        const UnitRole role = unitRoleFor(def);
        if (role == UnitRole::InfantryAA || role == UnitRole::Artillery || role == UnitRole::AA) continue;
        if (!(glm::length(positionOf(world, entity) - ownStart) <= raid_stage::kRaiderHomeRadius)) continue;
        raiders.push_back(entity);
    }
    if (raiders.size() < 3) return;
    // Fastest first, so the cut to kMaxRaiders drops the slowest. The stable sort leaves units of
    // equal speed in the order freeArmyUnits gave them.
    std::stable_sort(raiders.begin(), raiders.end(), [&](Entity a, Entity b) {
        return world.registry.get<Unit>(a).def->MaxSpeed > world.registry.get<Unit>(b).def->MaxSpeed;
    });
    if (raiders.size() > raid_stage::kMaxRaiders) raiders.resize(raid_stage::kMaxRaiders);
    // Measured after the cut, because offer() weighs the threat at a target against the units that
    // will really go.
    const float strength = world.groupStrength(raiders);

    const uint64_t         now = world.tickCount;
    raid_stage::RaidChoice choice;
    // Harvesters are offered before depots and towns, so they win ties. Perception::update drops
    // entries of `recent` by the [AI] Memory setting; the age test below adds a fixed limit that
    // holds however long that setting is.
    for (const auto& [entity, sighting] : perception.recent) {
        if (sighting.def == nullptr || sighting.def->HarvestLoad <= 0) continue;
        if (raid_stage::ageOf(now, sighting.tick) >= raid_stage::kHarvesterSightingTicks) continue;
        choice.offer(world, perception, ownStart, strength, {sighting.x, sighting.z}, 1.5f, -1);
    }
    for (const KnownStructure& known : perception.knownStructures) {
        if (known.def == nullptr || !known.def->SupplyDepot) continue;
        // The owner is checked before it indexes the seat table; an owner out of range leaves the
        // faction null.
        const FactionDef* faction = seatInRange(known.owner) ? world.seats[static_cast<size_t>(known.owner)].faction
                                                             : nullptr;
        // Taking out the enemy's start structure is a wave's job, not a raid's.
        if (known.def == world.rules.startBuildingFor(faction)) continue;
        choice.offer(world, perception, ownStart, strength, {known.x, known.z}, 1.0f, -1);
    }
    if (context.persona.raze > 0.0f) {
        const CityState* city = world.registry.ctx().find<CityState>();
        size_t           able = 0;
        for (const Entity raider : raiders)
            if (raid_stage::canDamageTownBuildings(*world.registry.get<Unit>(raider).def, city)) ++able;
        // A strict majority must be able to hurt buildings: 2 of 3, 3 of 4 or 3 of 5. Two of four
        // is not enough, as 4 > 4 fails.
        if (able * 2 > raiders.size()) {
            for (size_t i = 0; i < world.towns.size(); ++i) {
                const Town& town = world.towns[i];
                if (!town.fromDistrict || !world.areEnemies(context.seat, town.owner)) continue;
                if (town.income <= 0 || !(town.remainingWorth > 0.0f)) continue;
                // Weight grows with the town's income: with raze at 1, an income of 200 gives 0.9,
                // a little under a depot, and 400 gives 1.8, above a harvester at the same
                // distance.
                const float weight = context.persona.raze * 0.9f * static_cast<float>(town.income) / 200.0f;
                choice.offer(world, perception, ownStart, strength, town.centre, weight, static_cast<int32_t>(i));
            }
        }
    }
    if (!choice.found) return;

    // Stamped once a target is chosen, before the group is formed, so the tick is recorded even if
    // formGroup returns null.
    lastRaidTick                 = now;
    // The centroid has to be taken here, since the raiders are moved into formGroup below.
    const glm::vec2        from  = centroidOf(world, raiders);
    std::vector<glm::vec2> route = planRoute(*this, context, perception, from, choice.point, 0);
    // An empty route falls back to heading straight for the target, so the target still comes
    // before the way home.
    if (route.empty()) route.push_back(choice.point);
    route.push_back(stagingPoint(context));  // the way home
    TaskGroup* raid = formGroup(context, GroupKind::Raid, std::move(raiders), std::move(route));
    if (raid == nullptr) return;
    raid->expiry     = now + raid_stage::kRaidExpiryTicks;
    raid->townTarget = choice.townTarget;
}

// ---------------------------------------------------------------------------
// [SECTION] Sweeps
// ---------------------------------------------------------------------------

void ArmyState::sweep(AiContext& context, Perception& perception) {
    MatchWorld& world = context.world;
    if (!seatInRange(context.seat)) return;
    if (enemyAcrossWater(context)) return;

    int32_t                sweeps = 0;
    std::vector<glm::vec2> taken;
    for (const TaskGroup& group : groups) {
        if (group.kind == GroupKind::Sweep) ++sweeps;
        // The last waypoint stands for where a group is going. Waves count too, so a sweep is not
        // sent to ground a wave is already heading for.
        if ((group.kind == GroupKind::Wave || group.kind == GroupKind::Sweep) && !group.waypoints.empty())
            taken.push_back(group.waypoints.back());
    }
    std::vector<Entity> free = freeArmyUnits(context);
    if (sweeps >= raid_stage::kMaxSweeps || free.size() < 3) return;

    // Candidates: known structures nearest home first, then the rotating rest.
    const glm::vec2             ownStart = world.starts[static_cast<size_t>(context.seat)];
    // A copy, so sorting by distance leaves the order of perception's own list alone.
    std::vector<KnownStructure> structures = perception.knownStructures;
    std::stable_sort(structures.begin(), structures.end(), [&](const KnownStructure& a, const KnownStructure& b) {
        return glm::length(glm::vec2(a.x, a.z) - ownStart) < glm::length(glm::vec2(b.x, b.z) - ownStart);
    });
    std::vector<glm::vec2> candidates;
    for (const KnownStructure& known : structures) candidates.emplace_back(known.x, known.z);
    // Marks the boundary in `candidates`: entries before it keep their nearest-first order,
    // entries from it on are rotated when picked.
    const size_t structureCount = candidates.size();
    for (const auto& [entity, sighting] : perception.recent)
        if (sighting.def != nullptr && !sighting.def->Air) candidates.emplace_back(sighting.x, sighting.z);
    for (int32_t seat = 0; seat < world.seatsInPlay(); ++seat) {
        if (seat == context.seat || !world.areEnemies(context.seat, seat) || world.isPlayerDefeated(seat)) continue;
        const glm::vec2 start = world.starts[static_cast<size_t>(seat)];
        candidates.push_back(start);
        // 45, 135, 225 and 315 degrees.
        constexpr float kDiagonal = 0.70710677f;
        const glm::vec2 corners[] = {{kDiagonal, kDiagonal}, {-kDiagonal, kDiagonal}, {-kDiagonal, -kDiagonal},
                                     {kDiagonal, -kDiagonal}};
        // Each corner lies about 42 units from the start along both axes and may fall on blocked
        // ground, so it is moved to the nearest passable spot.
        for (const glm::vec2 corner : corners)
            candidates.push_back(world.navGrid.nearestPassable(start + corner * raid_stage::kSweepRing, MoveGround));
    }
    for (const Town& town : world.towns)
        if (world.areEnemies(context.seat, town.owner) && !town.atSea) candidates.push_back(town.centre);
    world.registry.view<SupplyPile, Transform>().each(
        [&](Entity, const SupplyPile&, const Transform& t) { candidates.emplace_back(t.x, t.z); });

    const size_t           wanted = static_cast<size_t>(raid_stage::kMaxSweeps - sweeps);
    const size_t           count  = candidates.size();
    std::vector<glm::vec2> chosen;
    const auto             spaced = [&](glm::vec2 p) {
        for (const glm::vec2 q : taken)
            if (glm::length(p - q) <= raid_stage::kSweepSpacing) return false;
        for (const glm::vec2 q : chosen)
            if (glm::length(p - q) <= raid_stage::kSweepSpacing) return false;
        return true;
    };
    // Structures are tried first on every call; the rest start at an offset that moves on by one
    // each time. With 2 structures, 5 others and targetRotation 3, the indices tried are 0, 1, 5,
    // 6, 2, 3, 4, until enough points are chosen.
    for (size_t j = 0; j < count && chosen.size() < wanted; ++j) {
        size_t index = j;
        if (j >= structureCount) {
            const int64_t rest   = static_cast<int64_t>(count - structureCount);
            int64_t       offset = (static_cast<int64_t>(j - structureCount) + targetRotation) % rest;
            // The remainder of a negative targetRotation can be negative; this brings it back into
            // 0..rest-1. `rest` is at least 1 here, since j lies past the structures and below
            // count.
            if (offset < 0) offset += rest;
            index = structureCount + static_cast<size_t>(offset);
        }
        // Chosen points count in the spacing test as well, so the new sweeps also stay more than
        // kSweepSpacing from each other.
        if (spaced(candidates[index])) chosen.push_back(candidates[index]);
    }
    // Wraps to 0 at the top, as going past INT32_MAX would be signed overflow.
    targetRotation = targetRotation == INT32_MAX ? 0 : targetRotation + 1;

    int32_t lastGroupId = -1;
    for (const glm::vec2 point : chosen) {
        if (free.size() < 3) break;
        // Sorted afresh for each point, so the units taken are the nearest ones and form the front
        // of `free`.
        std::stable_sort(free.begin(), free.end(), byDistanceTo(world, point));
        const float         needed = 1.3f * threatNear(world, perception, point, 70.0f, 120.0f);
        std::vector<Entity> taking;
        float               strength = 0.0f;
        // Takes units until there are at least three and they reach the needed strength. For a
        // threat of 1000 that is 1300: units worth 500 each stop at three, with 1500. A unit
        // without Health counts at full value.
        for (const Entity unit : free) {
            taking.push_back(unit);
            const Health* health = world.registry.tryGet<Health>(unit);
            strength += combatValue(world.registry.get<Unit>(unit).def,
                                    health ? healthFraction(health->hp, health->maxHp) : 1.0f);
            if (taking.size() >= 3 && strength >= needed) break;
        }
        const bool enough = taking.size() >= 3 && strength >= needed;
        // Only the first group may go out too weak, and it then holds every free unit. Later on, a
        // shortfall ends the loop with the units still in `free`, to join the last group below.
        if (!enough && lastGroupId >= 0) break;
        // Must come before the move into formGroup, because it reads the size of `taking`.
        free.erase(free.begin(), free.begin() + static_cast<std::ptrdiff_t>(taking.size()));
        const glm::vec2 goal  = world.navGrid.nearestPassable(point, MoveGround);
        TaskGroup*      group = formGroup(context, GroupKind::Sweep, std::move(taking), {goal});
        if (group != nullptr) lastGroupId = group->id;
    }
    if (lastGroupId < 0 || free.empty()) return;

    // The rest go with the last group formed.
    for (TaskGroup& group : groups) {
        if (group.id != lastGroupId) continue;
        // The leftovers join after the group was formed, so they get an attack-move of their own
        // to its first waypoint.
        Command command;
        command.kind  = CommandKind::AttackMove;
        command.seat  = context.seat;
        command.point = group.waypoints.front();
        command.units = free;
        world.pendingCommands.push_back(std::move(command));
        // The member list and groupOf are updated together so that both name the same group for
        // each unit.
        for (const Entity unit : free) {
            group.members.push_back(unit);
            groupOf[unit] = group.id;
        }
        break;
    }
}

}  // namespace bkn
