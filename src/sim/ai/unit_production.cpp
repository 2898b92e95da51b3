// A computer seat's unit buying: builders and harvesters before the structure
// choice, the army after it. Every purchase is a QueueUnit command whose Cost
// comes off the think's planning budget.
//
// [SECTION] Helpers
// [SECTION] Workers
// [SECTION] Army types
// [SECTION] Composition
// [SECTION] Candidates and queueing
// [SECTION] Wants and counter-building

#include "sim/ai/economy_planner_local.h"

#include "data/rules.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace bkn {

namespace {

// Ticks per second of match time.
constexpr double kProdTicksPerSecond = 30.0;
// A depot counts as supplied with this much in piles within kProdDepotReach of it.
constexpr int64_t kProdSuppliedAmount = 1000;
constexpr float   kProdDepotReach     = 50.0f;
// Transport helicopters are not bought in the first six minutes.
constexpr uint64_t kProdTransportAfterTick = 10800;
// Snap distance of the ground route test between the starts.
constexpr float kProdStartSnap = 30.0f;

// One entry of a think's army composition.
struct ProdEntry {
    const UnitDef* unit  = nullptr;
    float          share = 0.0f;
};

// A unit wanted by this think; lower priority is more wanted.
struct ProdCandidate {
    const UnitDef* unit     = nullptr;
    float          priority = 0.0f;
};

// ---------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------

// Units of the definition the seat has in the field.
int32_t prodOwnedCount(const MatchWorld& world, int32_t seat, const UnitDef& def) {
    int32_t count = 0;
    world.registry.view<Unit, Owner>().each([&](Entity, const Unit& unit, const Owner& owner) {
        if (owner.seat == seat && unit.def == &def) ++count;
    });
    return count;
}

// Units of the seat whose definition passes the test.
template <class Test>
int32_t prodOwnedWhere(const MatchWorld& world, int32_t seat, Test&& test) {
    int32_t count = 0;
    world.registry.view<Unit, Owner>().each([&](Entity, const Unit& unit, const Owner& owner) {
        if (owner.seat == seat && unit.def != nullptr && test(*unit.def)) ++count;
    });
    return count;
}

int64_t prodOwnedOrQueued(const MatchWorld& world, int32_t seat, const UnitDef& def) {
    return static_cast<int64_t>(prodOwnedCount(world, seat, def)) + world.queuedCount(seat, def);
}

// The persona's factor for the role; 1 when it has none for it.
float prodMixFactor(const PersonaValues& persona, UnitRole role) {
    const size_t index = static_cast<size_t>(role);
    return index < persona.mix.size() ? persona.mix[index] : 1.0f;
}

bool prodHitsShips(const UnitDef& def) {
    if (def.primaryWeapon != nullptr && def.primaryWeapon->hitsShips) return true;
    return std::any_of(def.extraWeapons.begin(), def.extraWeapons.end(),
                       [](const WeaponDef* w) { return w != nullptr && w->hitsShips; });
}

bool prodIsArmedDeepShip(const UnitDef& def) {
    return def.Naval && def.deepWater && def.JetSlot.empty() && def.primaryWeapon != nullptr;
}

bool prodIsRadarPlane(const UnitDef& def) {
    return def.Jet && def.primaryWeapon == nullptr && def.RadarSight > 0.0f;
}

// Sonar and a weapon, one of whose weapons hits ships: it hunts submarines.
bool prodHuntsSubmarines(const UnitDef& def) {
    return def.Sonar > 0.0f && def.primaryWeapon != nullptr && prodHitsShips(def);
}

// The seat's complete structures of the definition; a definition of none has none.
int32_t prodCompleteStructures(const MatchWorld& world, int32_t seat, const BuildingDef* def) {
    return def != nullptr ? world.countStructuresOfDef(seat, def, true) : 0;
}

// The damage multiplier of the weapon against the unit's armour: 1 without
// armour or a known damage type, and never below 0 (NaN as 0).
float prodArmorMultiplier(const WeaponDef& weapon, const UnitDef* target) {
    if (target == nullptr || target->Armor == nullptr) return 1.0f;
    const std::vector<float>& multipliers = target->Armor->multipliers;
    if (weapon.DamageType < 0 || static_cast<size_t>(weapon.DamageType) >= multipliers.size()) return 1.0f;
    const float multiplier = multipliers[static_cast<size_t>(weapon.DamageType)];
    return multiplier > 0.0f ? multiplier : 0.0f;
}

// How a sighted unit is aimed at: submarines by ship weapons, aircraft as
// helicopters or jets, everything else as ground.
TargetClass prodTargetClass(const UnitDef* target) {
    if (target == nullptr) return TargetClass::Ground;
    if (target->Submarine) return TargetClass::Ship;
    if (target->Air) return target->Jet ? TargetClass::Jet : TargetClass::Helicopter;
    return TargetClass::Ground;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Workers
// ---------------------------------------------------------------------------

void EconomyPlanner::buyWorkers(AiContext& context, const Perception& perception, int64_t& budget) {
    if (!seatInRange(context.seat)) return;
    MatchWorld&       world = context.world;
    const AISettings& ai    = world.rules.ai;
    const int32_t     seat  = context.seat;

    if (const UnitDef* builder = ai.Builder) {
        const int64_t have     = static_cast<int64_t>(world.queuedCount(seat, *builder)) + world.countBuilders(seat);
        const bool    mayBuild = world.canPlayerBuild(seat, *builder);
        if (have == 0 && mayBuild) {
            // Without a builder nothing else matters: the money is saved for one.
            if (budget < builder->Cost) budget = 0;
            else queueUnit(context, budget, *builder);
        } else {
            const int32_t wanted = context.difficulty.builders >= 1 ? context.difficulty.builders : ai.Builders;
            if (have < wanted && perception.incomeRate >= ai.BuilderIncome && mayBuild &&
                budget >= 3 * static_cast<int64_t>(builder->Cost))
                queueUnit(context, budget, *builder);
        }
    }

    if (const UnitDef* harvester = ai.Harvester) {
        if (prodOwnedOrQueued(world, seat, *harvester) < wantedHarvesters(context) &&
            world.canPlayerBuild(seat, *harvester)) {
            if (budget < harvester->Cost) budget = 0;
            else queueUnit(context, budget, *harvester);
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Army types
// ---------------------------------------------------------------------------

bool EconomyPlanner::armyTypeUnfielded(AiContext& context) {
    if (!seatInRange(context.seat)) return false;
    const MatchWorld& world = context.world;
    const int32_t     seat  = context.seat;
    bool              unfielded = false;
    for (const UnitShare& entry : world.rules.armyUnitsFor(factionOfSeat(context.world, context.seat))) {
        if (entry.unit == nullptr || !(entry.share > 0.0f)) continue;
        if (prodCompleteStructures(world, seat, entry.unit->BuiltAt) == 0) continue;
        const bool known = std::any_of(fieldedArmyTypes.begin(), fieldedArmyTypes.end(), [&](const UnitShare& f) {
            return f.unit == entry.unit && f.share == entry.share;
        });
        if (known) continue;
        if (!(prodMixFactor(context.persona, unitRoleFor(*entry.unit)) > 0.0f)) continue;
        if (prodOwnedOrQueued(world, seat, *entry.unit) == 0) unfielded = true;
        else fieldedArmyTypes.push_back(entry);
    }
    return unfielded;
}

// ---------------------------------------------------------------------------
// [SECTION] Composition
// ---------------------------------------------------------------------------

namespace {

// The naval, coastal and carrier-jet entries a persona with a navy adds.
void prodAddNavalEntries(const EconomyPlanner& planner, AiContext& context, std::vector<ProdEntry>& composition) {
    MatchWorld&       world   = context.world;
    const Rules&      rules   = world.rules;
    const int32_t     seat    = context.seat;
    const FactionDef* faction = factionOfSeat(context.world, context.seat);
    const float       navy    = context.persona.navy;
    const bool        dockyard = planner.dockyardReachesEnemy == 1;

    // Asked at most once a think: the ground route between the starts.
    int32_t groundRoute = -1;
    auto    noGroundRoute = [&]() {
        if (groundRoute < 0) {
            groundRoute = 1;
            if (seatInRange(context.enemy))
                groundRoute = world.navGrid.canReach(world.starts[static_cast<size_t>(seat)],
                                                     world.starts[static_cast<size_t>(context.enemy)],
                                                     kProdStartSnap, MoveGround)
                                  ? 1
                                  : 0;
        }
        return groundRoute == 0;
    };
    int32_t deepShips = -1;
    auto    armedDeepShips = [&]() {
        if (deepShips < 0) deepShips = prodOwnedWhere(world, seat, prodIsArmedDeepShip);
        return deepShips;
    };

    for (const UnitDef& def : rules.units) {
        if (!rules.units.loaded(def) || !availableTo(def, faction)) continue;
        if (world.countFactoriesFor(seat, def) <= 0) continue;
        const bool carrier = !def.JetSlot.empty();
        if (carrier && armedDeepShips() < (navy >= 2.0f ? 1 : 2)) continue;
        const WeaponDef* weapon = def.primaryWeapon;
        if (def.Naval && weapon != nullptr) {
            const float factor = carrier ? 0.5f : (def.deepWater ? 0.8f : 1.5f);
            composition.push_back({&def, navy * factor});
        } else if (isLongRangeLauncher(rules, def) && dockyard) {
            composition.push_back({&def, navy * 0.4f});
        } else if (def.Hover && def.VehicleCapacity > 0 && dockyard && noGroundRoute()) {
            composition.push_back({&def, navy * 0.6f});
        } else if (def.CarrierJet && weapon != nullptr && !def.carriers.empty() &&
                   prodCompleteStructures(world, seat, def.BuiltAt) < world.countFactoriesFor(seat, def)) {
            composition.push_back({&def, navy});
        }
    }
}

// After a hit by a submarine the seat did not see: sonar hunters weigh more,
// and sonar aircraft join the list.
void prodAddSubmarineHunt(AiContext& context, const Perception& perception, std::vector<ProdEntry>& composition) {
    MatchWorld&       world = context.world;
    const Rules&      rules = world.rules;
    const AISettings& ai    = rules.ai;
    if (perception.hiddenHitTick < 0) return;
    const double since = static_cast<double>(perception.thinkTick) - static_cast<double>(perception.hiddenHitTick);
    if (!(since < static_cast<double>(ai.SubHuntMemory) * kProdTicksPerSecond)) return;

    for (ProdEntry& entry : composition)
        if (prodHuntsSubmarines(*entry.unit)) entry.share *= ai.SubHuntBoost;
    const FactionDef* faction = factionOfSeat(context.world, context.seat);
    for (const UnitDef& def : rules.units) {
        if (!rules.units.loaded(def) || !def.Air || !prodHuntsSubmarines(def)) continue;
        if (!availableTo(def, faction) || world.countFactoriesFor(context.seat, def) <= 0) continue;
        composition.push_back({&def, ai.SubHuntBoost});
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Candidates and queueing
// ---------------------------------------------------------------------------

namespace {

// A radar aircraft to watch over a fleet of two or more armed ships.
void prodBuyRadarPlane(AiContext& context, int64_t& budget) {
    MatchWorld&       world   = context.world;
    const Rules&      rules   = world.rules;
    const int32_t     seat    = context.seat;
    const FactionDef* faction = factionOfSeat(context.world, context.seat);
    const UnitDef*    plane   = nullptr;
    for (const UnitDef& def : rules.units) {
        if (!rules.units.loaded(def) || !prodIsRadarPlane(def) || !availableTo(def, faction)) continue;
        if (world.countFactoriesFor(seat, def) <= 0) continue;
        plane = &def;
        break;
    }
    if (plane == nullptr) return;
    if (prodOwnedWhere(world, seat, prodIsRadarPlane) > 0 || world.queuedCount(seat, *plane) > 0) return;
    const int32_t armedShips =
        prodOwnedWhere(world, seat, [](const UnitDef& d) { return d.Naval && d.primaryWeapon != nullptr; });
    if (armedShips >= 2 && budget >= 2 * static_cast<int64_t>(plane->Cost)) queueUnit(context, budget, *plane);
}

// One transport helicopter once the match has run a while and there are towns.
void prodBuyTransport(AiContext& context, int64_t& budget) {
    MatchWorld&       world   = context.world;
    const Rules&      rules   = world.rules;
    const int32_t     seat    = context.seat;
    const FactionDef* faction = factionOfSeat(context.world, context.seat);
    const UnitDef*    transport = nullptr;
    for (const UnitDef& def : rules.units) {
        if (!rules.units.loaded(def) || !def.Air || !availableTo(def, faction)) continue;
        if (unitRoleFor(def) != UnitRole::Transport) continue;
        if (prodCompleteStructures(world, seat, def.BuiltAt) > 0) transport = &def;  // the last one wins
    }
    if (transport == nullptr || prodOwnedOrQueued(world, seat, *transport) > 0) return;
    if (budget >= 2 * static_cast<int64_t>(transport->Cost)) queueUnit(context, budget, *transport);
}

}  // namespace

void EconomyPlanner::buyArmy(AiContext& context, const Perception& perception, int64_t& budget) {
    if (!seatInRange(context.seat)) return;
    MatchWorld&          world   = context.world;
    const Rules&         rules   = world.rules;
    const int32_t        seat    = context.seat;
    const PersonaValues& persona = context.persona;

    std::vector<ProdEntry> composition;
    for (const UnitShare& entry : rules.armyUnitsFor(factionOfSeat(context.world, context.seat)))
        if (entry.unit != nullptr) composition.push_back({entry.unit, entry.share});
    if (persona.navy > 0.0f) prodAddNavalEntries(*this, context, composition);
    prodAddSubmarineHunt(context, perception, composition);

    std::vector<ProdCandidate> candidates;
    for (const ProdEntry& entry : composition) {
        const UnitDef& def = *entry.unit;
        if (!(entry.share > 0.0f) || world.countFactoriesFor(seat, def) <= 0) continue;
        if (def.Limit > 0 && world.countOfDef(seat, def) >= def.Limit) continue;
        const float m = prodMixFactor(persona, unitRoleFor(def));
        if (!(m > 0.0f)) continue;
        const float f     = std::pow(counterBuildFactor(rules, perception, def), context.difficulty.counterBuild);
        const float scale = m * entry.share * f;
        // An infinite or vanishing weight has no meaningful priority: NaN would break the sort.
        if (!(scale > 0.0f) || !std::isfinite(scale)) continue;
        const float have = static_cast<float>(prodOwnedOrQueued(world, seat, def));
        candidates.push_back({&def, have / scale});
    }

    if (persona.navy > 0.0f) prodBuyRadarPlane(context, budget);
    if (persona.airmobile > 0.0f && !world.towns.empty() && world.tickCount > kProdTransportAfterTick)
        prodBuyTransport(context, budget);

    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ProdCandidate& a, const ProdCandidate& b) { return a.priority < b.priority; });

    // One unit per kind of production structure; the most wanted kind first.
    std::vector<const BuildingDef*> dealt;
    for (const ProdCandidate& candidate : candidates) {
        const BuildingDef* builtAt = candidate.unit->BuiltAt;
        if (std::find(dealt.begin(), dealt.end(), builtAt) != dealt.end()) continue;
        int64_t queuedHere = 0;
        for (const ProdEntry& entry : composition)
            if (entry.unit->BuiltAt == builtAt) queuedHere += world.queuedCount(seat, *entry.unit);
        if (queuedHere < world.countFactoriesFor(seat, *candidate.unit)) {
            // Short of the most wanted unit: the money is kept for it, not spent lower down.
            if (budget < candidate.unit->Cost) break;
            queueUnit(context, budget, *candidate.unit);
        }
        dealt.push_back(builtAt);
    }
}

void queueUnit(AiContext& context, int64_t& budget, const UnitDef& def) {
    Command command;
    command.kind = CommandKind::QueueUnit;
    command.seat = context.seat;
    command.unit = &def;
    context.world.pendingCommands.push_back(std::move(command));
    budget -= def.Cost;
}

// ---------------------------------------------------------------------------
// [SECTION] Wants and counter-building
// ---------------------------------------------------------------------------

namespace {

// The seat's depots with at least kProdSuppliedAmount in piles near them.
int32_t prodSuppliedDepots(const AiContext& context) {
    const Registry& registry = context.world.registry;
    int32_t         count    = 0;
    registry.view<Building, Owner, Transform>().each(
        [&](Entity, const Building& building, const Owner& owner, const Transform& at) {
            if (owner.seat != context.seat || building.def == nullptr || !building.def->SupplyDepot) return;
            int64_t amount = 0;
            registry.view<SupplyPile, Transform>().each([&](Entity, const SupplyPile& pile, const Transform& p) {
                const float dx = p.x - at.x, dz = p.z - at.z;
                if (dx * dx + dz * dz <= kProdDepotReach * kProdDepotReach) amount += pile.amount;
            });
            if (amount >= kProdSuppliedAmount) ++count;
        });
    return count;
}

}  // namespace

int32_t wantedHarvesters(const AiContext& context) {
    const AISettings& ai = context.world.rules.ai;
    // 64-bit: a large Trucks value times the depots must not wrap.
    const int64_t perDepot = context.difficulty.trucks > 0 ? context.difficulty.trucks : ai.HarvestersPerDepot;
    const int64_t base     = std::min<int64_t>(2 * perDepot, ai.WantedHarvesters);
    const int64_t wanted   = std::max<int64_t>(perDepot * prodSuppliedDepots(context), base);
    return static_cast<int32_t>(std::min<int64_t>(ai.MaxHarvesters, wanted));
}

float counterBuildFactor(const Rules& rules, const Perception& perception, const UnitDef& def) {
    const std::map<Entity, Sighting>& sightings = perception.recent;
    if (sightings.size() < static_cast<size_t>(std::max(rules.ai.MinSightings, 0))) return 1.0f;
    double  sum     = 0.0;
    int64_t entries = 0;
    auto    add     = [&](const std::vector<UnitShare>& list) {
        for (const UnitShare& entry : list) {
            if (entry.unit != nullptr) sum += weaponEffectiveness(sightings, *entry.unit);
            ++entries;
        }
    };
    add(rules.ai.ArmyUnit);
    for (const FactionDef* faction : rules.factionOrder)
        if (faction != nullptr) add(faction->ArmyUnit);
    // No army lists at all, or a mean that is not a number: nothing to compare against.
    if (entries == 0) return 1.0f;
    const double mean = sum / static_cast<double>(entries);
    if (!(mean > 0.0) || !std::isfinite(mean)) return 1.0f;
    const double factor = static_cast<double>(weaponEffectiveness(sightings, def)) / mean;
    if (std::isnan(factor)) return 1.0f;
    return static_cast<float>(std::clamp(factor, 0.3, 3.0));
}

float weaponEffectiveness(const std::map<Entity, Sighting>& sightings, const UnitDef& def) {
    if (def.primaryWeapon == nullptr || sightings.empty()) return 0.0f;
    double sum = 0.0;
    for (const auto& [entity, sighting] : sightings) {
        const TargetClass target = prodTargetClass(sighting.def);
        float             e      = 0.0f;
        if (def.primaryWeapon->canHit(target)) e = prodArmorMultiplier(*def.primaryWeapon, sighting.def);
        for (const WeaponDef* weapon : def.extraWeapons)
            if (weapon != nullptr && weapon->canHit(target)) e = std::max(e, prodArmorMultiplier(*weapon, sighting.def));
        sum += e;
    }
    return static_cast<float>(sum / static_cast<double>(sightings.size()));
}

}  // namespace bkn
