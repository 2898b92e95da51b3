// What a computer seat sees of the match: sightings through its own fog, the
// enemy structures it knows of, losses, strengths, income and attack pressure.
//
// [SECTION] Update
// [SECTION] Attacks and threats

#include "sim/ai/perception.h"

#include "base/numbers.h"
#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/army_state.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <map>

namespace bkn {

// Unity builds share a batch's file-local names: these keep to a namespace of their own.
namespace perception_local {

constexpr int64_t kMemoryTicks     = 9000;  // five minutes
constexpr int64_t kRecentLossTicks = 300;   // a unit that dies within 10 s of a sighting was seen to die

// Ticks from `from` to `to`; negative when `from` lies ahead.
int64_t ticksBetween(uint64_t from, uint64_t to) { return static_cast<int64_t>(to - from); }

// The sector's centre angle, radians.
double sectorAngle(size_t index) { return (static_cast<double>(index) * 45.0 - 180.0) * (kPiDouble / 180.0); }

bool unitHitsClass(const UnitDef& def, int32_t targetClass) {
    if (targetClass < ThreatGround || targetClass > ThreatSubmarine) return false;
    // The threat classes line up with the weapons' target classes; submarines are hit as ships.
    const TargetClass target = static_cast<TargetClass>(targetClass);
    if (def.primaryWeapon && def.primaryWeapon->canHit(target)) return true;
    for (const WeaponDef* w : def.extraWeapons)
        if (w && w->canHit(target)) return true;
    return false;
}

}  // namespace perception_local

// ---------------------------------------------------------------------------
// [SECTION] Update
// ---------------------------------------------------------------------------

void Perception::update(MatchWorld& world, int32_t seat, int32_t enemy) {
    const Registry&   registry = world.registry;
    const AISettings& ai       = world.rules.ai;
    const uint64_t    now      = world.tickCount;
    const bool        seated   = seatInRange(seat);  // a seat past the last indexes no seat table
    thinkTick                  = now;

    // Enemy units only as the seat's own fog shows them.
    registry.view<Transform, Health, Owner, Unit>().each(
        [&](Entity e, const Transform& t, const Health& h, const Owner& o, const Unit& u) {
            if (!world.areEnemies(seat, o.seat)) return;
            if (!entitySeenByPlayer(world.fog, registry, seat, e, {t.x, t.z})) return;
            const Sighting s{u.def, t.x, t.z, now, healthFraction(h.hp, h.maxHp)};
            recent[e] = s;
            memory[e] = s;
        });

    // A hit from a submarine the seat could not see marks where it lurks.
    registry.view<Transform, Owner, SubmarineHit>().each(
        [&](Entity e, const Transform& t, const Owner& o, const SubmarineHit& hit) {
            if (o.seat != seat) return;
            const bool seen = registry.valid(hit.attacker) && !registry.allOf<Submerged>(hit.attacker) &&
                              world.fog.isEntityVisibleTo(registry, seat, hit.attacker);
            const auto    stored = hitCounts.find(e);
            const int32_t before = stored == hitCounts.end() ? 0 : stored->second;
            if (before < hit.hits && !seen) {
                hiddenHitTick = static_cast<int64_t>(now);
                hiddenHitPos  = glm::vec2(t.x, t.z);
            }
            hitCounts[e] = hit.hits;
        });
    for (auto it = hitCounts.begin(); it != hitCounts.end();)
        it = registry.valid(it->first) ? std::next(it) : hitCounts.erase(it);

    const double memoryTicks = static_cast<double>(ai.Memory) * 30.0;
    for (auto it = recent.begin(); it != recent.end();) {
        const bool    exists = registry.valid(it->first);
        const int64_t age    = perception_local::ticksBetween(it->second.tick, now);
        if (!exists && isCombatUnitDef(it->second.def) && age < perception_local::kRecentLossTicks)
            enemyLosses += static_cast<float>(it->second.def->Cost);
        const bool stale = static_cast<double>(age) > memoryTicks;
        it               = stale || !exists ? recent.erase(it) : std::next(it);
    }
    for (auto it = memory.begin(); it != memory.end();) {
        const int64_t age = perception_local::ticksBetween(it->second.tick, now);
        const bool    keep = registry.valid(it->first) && age <= perception_local::kMemoryTicks;
        it                 = keep ? std::next(it) : memory.erase(it);
    }

    enemyLosses *= 0.98f;
    ownLosses *= 0.98f;

    std::map<Entity, float> army;
    ownStrength = 0.0f;
    registry.view<Unit, Owner, Health>().each([&](Entity e, const Unit& u, const Owner& o, const Health& h) {
        if (o.seat != seat || !isCombatUnitDef(u.def)) return;
        army[e] = static_cast<float>(u.def->Cost);
        ownStrength += combatValue(u.def, healthFraction(h.hp, h.maxHp));
    });
    for (const auto& [e, cost] : ownCombatUnits)
        if (army.count(e) == 0) ownLosses += cost;
    ownCombatUnits = std::move(army);

    // Structures of other groups whose known flag is set for this seat.
    knownStructures.clear();
    if (seated) {
        const Alliances alliances = alliancesOf(registry);
        registry.view<Transform, Building, Owner, Health>().each(
            [&](Entity e, const Transform& t, const Building& b, const Owner& o, const Health& h) {
                if (!seatInRange(o.seat) || o.seat == seat || !alliances.hostile(o.seat, seat)) return;
                if (!b.seenBy[static_cast<size_t>(seat)]) return;
                knownStructures.push_back({e, b.def, t.x, t.z, o.seat, healthFraction(h.hp, h.maxHp)});
            });
    }

    if (seated) {
        const int64_t earned = world.seats[static_cast<size_t>(seat)].earned;
        if (lastEarned >= 0)
            incomeRate += (static_cast<float>(earned - lastEarned) * 60.0f - incomeRate) / 45.0f;
        lastEarned = earned;
    }

    bool inView     = seatInRange(enemy) && world.fog.isVisibleAt(seat, world.starts[static_cast<size_t>(enemy)]);
    bool depotKnown = false;
    for (const KnownStructure& k : knownStructures) {
        inView     = inView || world.fog.isVisibleAt(seat, {k.x, k.z});
        depotKnown = depotKnown || (k.def && k.def->SupplyDepot);
    }
    if (inView) baseSeenTick = static_cast<int64_t>(now);

    // What was seen, plus an allowance for what the enemy may have bought unseen.
    float remembered = 0.0f;
    for (const auto& [e, s] : memory) remembered += combatValue(s.def, s.health);
    const float q         = depotKnown || baseSeenTick == -1 ? 1.0f : 0.3f;
    const float unseen    = static_cast<float>(ticksSinceBaseSeen(world));
    const float allowance = unseen / 1800.0f * incomeRate * 0.5f * q;
    enemyStrength         = (allowance < ownStrength ? allowance : ownStrength) + remembered;

    for (float& p : pressure) p *= 0.995f;
}

uint64_t Perception::ticksSinceBaseSeen(const MatchWorld& world) const {
    if (baseSeenTick < 0) return world.tickCount;
    const uint64_t seen = static_cast<uint64_t>(baseSeenTick);
    return world.tickCount > seen ? world.tickCount - seen : 0;
}

// ---------------------------------------------------------------------------
// [SECTION] Attacks and threats
// ---------------------------------------------------------------------------

void Perception::noteAttack(glm::vec2 from, glm::vec2 at, float value) {
    const double dx = static_cast<double>(at.x) - static_cast<double>(from.x);
    const double dz = static_cast<double>(at.y) - static_cast<double>(from.y);
    // Too close to tell a direction; a NaN point tells none either.
    if (!(std::sqrt(dx * dx + dz * dz) >= 1.0)) return;
    const double turn   = (std::atan2(dz, dx) + kPiDouble) / (2.0 * kPiDouble) * 8.0;
    const size_t sector = static_cast<size_t>(std::floor(turn + 0.5)) % pressure.size();
    pressure[sector] += value / 1000.0f;
    lastAttackTick  = static_cast<int64_t>(thinkTick);
    lastAttackValue = value;
    lastAttackPos   = at;
}

std::optional<glm::vec2> Perception::threatDirection() const {
    // A NaN sector never wins: it compares false with everything.
    float  best  = -std::numeric_limits<float>::infinity();
    size_t index = 0;
    for (size_t i = 0; i < pressure.size(); ++i) {
        if (pressure[i] > best) {
            best  = pressure[i];
            index = i;
        }
    }
    if (!(best >= 0.5f)) return std::nullopt;
    const double t = perception_local::sectorAngle(index);
    return glm::vec2(static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t)));
}

float Perception::threatAt(const MatchWorld& world, glm::vec2 point, float radius, int32_t targetClass) const {
    const float reach = radius * world.rules.game.RangeScale;
    float       total = 0.0f;
    for (const auto& [e, s] : memory) {
        if (!s.def || !perception_local::unitHitsClass(*s.def, targetClass)) continue;
        const float dx = s.x - point.x, dz = s.z - point.y;
        if (!(std::sqrt(dx * dx + dz * dz) <= reach)) continue;
        total += combatValue(s.def, s.health);
    }
    for (const KnownStructure& k : knownStructures) {
        const WeaponDef* w = k.def ? k.def->Weapon : nullptr;
        if (!w || !w->hitsHelicopters) continue;
        const float dx = k.x - point.x, dz = k.z - point.y;
        if (!(std::sqrt(dx * dx + dz * dz) <= reach + w->Range)) continue;
        total += static_cast<float>(k.def->Cost) * 1.5f * k.health;
    }
    return total;
}

}  // namespace bkn
