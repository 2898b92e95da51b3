// The town pass: defending the side's towns that enemies threaten, and sending
// one capturing group to the best town the side does not hold.
//
// [SECTION] Free units and sightings near towns
// [SECTION] Town groups
// [SECTION] The town pass

#include "sim/ai/computer_player.h"

#include "base/numbers.h"
#include "data/unit_def.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace bkn {

namespace army_towns {

// A town group gives up after 90 s, and no new capture group goes to the same town before then.
constexpr uint64_t kTownGroupTicks = 2700;

// One unit free for town duty and where it stands.
struct FreeUnit {
    Entity    entity = kNullEntity;
    glm::vec2 at     = glm::vec2(0.0f);
};

// Ticks since the sighting; one stamped after the think counts as fresh.
uint64_t sightingAge(const Sighting& sighting, uint64_t now) {
    return sighting.tick > now ? 0 : now - sighting.tick;
}

// A recent sighting of an armed ground or sea unit, younger than maxAge, within reach of the point.
bool armedSightingNear(const Sighting& sighting, uint64_t now, uint64_t maxAge, glm::vec2 point, float reach) {
    if (sighting.def == nullptr || sighting.def->Air || sighting.def->primaryWeapon == nullptr) return false;
    if (sightingAge(sighting, now) >= maxAge) return false;
    return glm::length(glm::vec2(sighting.x, sighting.z) - point) <= reach;
}

// Nearest to the point first; ties keep the unit view's order.
void sortByDistance(std::vector<FreeUnit>& units, glm::vec2 point) {
    std::stable_sort(units.begin(), units.end(), [point](const FreeUnit& a, const FreeUnit& b) {
        return glm::length(a.at - point) < glm::length(b.at - point);
    });
}

bool hasTownGroup(const std::vector<TaskGroup>& groups, int32_t town) {
    return std::any_of(groups.begin(), groups.end(), [town](const TaskGroup& g) {
        return g.kind == GroupKind::Town && g.townIndex == town;
    });
}

// The units a capture needs: Towns x 3 (4 for a rich town), halves away from
// zero, at least 2. A missing or huge weight is held so the count stays sound.
int32_t captureSize(float townsWeight, int32_t income) {
    float weight = townsWeight >= 0.5f ? townsWeight : 0.5f;  // NaN too
    weight       = std::min(weight, 1.0e6f);
    return std::max(2, roundToInt(weight * (income >= 200 ? 4.0f : 3.0f)));
}

}  // namespace army_towns

// ---------------------------------------------------------------------------
// [SECTION] Free units and sightings near towns
// ---------------------------------------------------------------------------

namespace army_towns {

std::vector<FreeUnit> freeTownUnits(const AiContext& context, const ArmyState& army) {
    const MatchWorld&     world    = context.world;
    const Registry&       registry = world.registry;
    std::vector<FreeUnit> units;
    registry.view<Transform, Owner, Turret, Unit>().each(
        [&](Entity e, const Transform& t, const Owner& owner, const Turret&, const Unit& unit) {
            if (owner.seat != context.seat || unit.def == nullptr) return;
            const UnitDef& def = *unit.def;
            if (def.primaryWeapon == nullptr || def.HarvestLoad > 0 || def.Builder || def.Air || def.Naval) return;
            if (army.isHeld(world, e) || army.isUnitAssigned(e)) return;
            if (registry.allOf<AttackOrder>(e)) return;
            const MoveOrder* move = registry.tryGet<MoveOrder>(e);
            if (move != nullptr && move->attackMove != 0) return;
            units.push_back({e, glm::vec2(t.x, t.z)});
        });
    return units;
}

}  // namespace army_towns

// ---------------------------------------------------------------------------
// [SECTION] Town groups
// ---------------------------------------------------------------------------

TaskGroup* ArmyState::formTownGroup(AiContext& context, std::vector<Entity> members, int32_t town) {
    MatchWorld& world = context.world;
    if (town < 0 || static_cast<size_t>(town) >= world.towns.size()) return nullptr;
    const glm::vec2 goal  = world.navGrid.nearestPassable(world.towns[static_cast<size_t>(town)].centre, MoveGround);
    TaskGroup*      group = formGroup(context, GroupKind::Town, std::move(members), {goal});
    if (group == nullptr) return nullptr;
    group->townIndex = town;
    group->defend    = false;
    group->expiry    = world.tickCount + army_towns::kTownGroupTicks;
    return group;
}

// ---------------------------------------------------------------------------
// [SECTION] The town pass
// ---------------------------------------------------------------------------

void ArmyState::tendTowns(AiContext& context, Perception& perception) {
    using army_towns::FreeUnit;
    if (!seatInRange(context.seat)) return;
    MatchWorld&           world = context.world;
    const uint64_t        now   = world.tickCount;
    std::vector<FreeUnit> free  = army_towns::freeTownUnits(context, *this);

    // Defence of the side's own towns. Owners come from maps, missions and
    // replays and may be any number: only sameSide asks about them.
    if (context.persona.towns > 0.0f) {
        for (size_t i = 0; i < world.towns.size(); ++i) {
            const Town& town = world.towns[i];
            if (!world.sameSide(context.seat, town.owner) || town.income < 1 || town.atSea) continue;
            float threat = 0.0f;
            for (const auto& [entity, sighting] : perception.recent)
                if (army_towns::armedSightingNear(sighting, now, 900, town.centre, town.radius + 40.0f))
                    threat += combatValue(sighting.def, sighting.health);
            if (!(threat > 0.0f) || army_towns::hasTownGroup(groups, static_cast<int32_t>(i)) || free.size() < 4)
                continue;

            army_towns::sortByDistance(free, town.centre);
            // One free unit is always left behind.
            size_t taken = 0;
            float  total = 0.0f;
            while (taken + 1 < free.size()) {
                const Unit* unit = world.registry.tryGet<Unit>(free[taken].entity);
                total += combatValue(unit ? unit->def : nullptr, 1.0f);
                ++taken;
                if (taken >= 3 && total >= 1.2f * threat) break;
            }
            if (total < threat) continue;

            std::vector<Entity> members;
            for (size_t k = 0; k < taken; ++k) members.push_back(free[k].entity);
            free.erase(free.begin(), free.begin() + static_cast<std::ptrdiff_t>(taken));
            const glm::vec2 goal  = world.navGrid.nearestPassable(town.centre, MoveGround);
            TaskGroup*      group = formGroup(context, GroupKind::Town, std::move(members), {goal});
            if (group == nullptr) continue;
            group->townIndex = static_cast<int32_t>(i);
            group->defend    = true;
            group->expiry    = now + army_towns::kTownGroupTicks;
        }
    }

    // Capture, whatever the weight of towns.
    const glm::vec2 ownStart  = world.starts[static_cast<size_t>(context.seat)];
    int32_t         best      = -1;
    float           bestScore = 0.0f;
    for (size_t i = 0; i < world.towns.size(); ++i) {
        const Town& town = world.towns[i];
        if (world.sameSide(context.seat, town.owner) || world.sameSide(context.seat, town.capturer)) continue;
        if (town.income < 1 || town.atSea) continue;
        const auto cooldown = townCooldowns.find(static_cast<int32_t>(i));
        if (cooldown != townCooldowns.end() && now < cooldown->second) continue;
        int32_t guards = 0;
        for (const auto& [entity, sighting] : perception.recent)
            if (army_towns::armedSightingNear(sighting, now, 1800, town.centre, town.radius + 40.0f)) ++guards;
        if (guards >= 2) continue;
        const float score = static_cast<float>(town.income) / (300.0f + glm::length(town.centre - ownStart));
        if (score > bestScore) {
            best      = static_cast<int32_t>(i);
            bestScore = score;
        }
    }
    if (best < 0) return;

    const Town&   town = world.towns[static_cast<size_t>(best)];
    const int32_t n    = army_towns::captureSize(context.persona.towns, town.income);
    if (free.size() < static_cast<size_t>(n) + 1) return;
    army_towns::sortByDistance(free, town.centre);
    std::vector<Entity> members;
    for (int32_t k = 0; k < n; ++k) members.push_back(free[static_cast<size_t>(k)].entity);
    if (formTownGroup(context, std::move(members), best) == nullptr) return;
    townCooldowns[best] = now + army_towns::kTownGroupTicks;
}

}  // namespace bkn
