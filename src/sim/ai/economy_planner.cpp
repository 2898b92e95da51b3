// A computer seat's base building: what to build next and where.
//
// [SECTION] Definitions and counts
// [SECTION] Blocked definitions
// [SECTION] Urgent, defence and expansion choices
// [SECTION] Structure choice
// [SECTION] Placement
// [SECTION] The stage

#include "sim/ai/economy_planner_local.h"

#include "data/rules.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bkn {

namespace {

// Decides what a computer seat builds next, where it goes and how much money is left for units. A
// think takes one working budget from the seat's money and passes it through workers, then one
// structure, then the army, so whatever an earlier step spends or holds back is gone for the later
// ones. The structure step weighs urgent needs, the persona's or faction's plan and expansion in
// that order, and may put a power plant in front of the result. A definition that finds no site
// goes on a cooldown kept in the planner, and every later choice respects it.
constexpr int32_t  kAntiAirRole        = 100;
constexpr uint64_t kPlacementCooldown  = 1800;  // one minute before a failed definition may be chosen again

// The rules' buildings in data order: records the latest load named.
template <class F>
void eachBuilding(const Rules& rules, F&& f) {
    for (const BuildingDef& def : rules.buildings)
        if (rules.buildings.loaded(def)) f(def);
}

bool hitsHelicopters(const BuildingDef& def) {
    return def.Weapon != nullptr && def.Weapon->canHit(TargetClass::Helicopter);
}

bool isAntiAirStructure(const BuildingDef& def) { return hitsHelicopters(def) && def.Superweapon == nullptr; }

// The first available definition in data order that passes the test.
template <class F>
const BuildingDef* firstAvailable(const Rules& rules, const FactionDef* faction, F&& test) {
    const BuildingDef* found = nullptr;
    // The walk cannot stop early, so the null test is what keeps the first match from being
    // replaced by later ones.
    eachBuilding(rules, [&](const BuildingDef& def) {
        if (found == nullptr && availableTo(def, faction) && test(def)) found = &def;
    });
    return found;
}

// A double held to the int32 range before the cast; NaN counts as 0.
int32_t heldInt(double value) {
    // The negated test lets NaN in along with values that are too low, and the self-comparison
    // then tells them apart. In range, the cast cuts toward zero: 3.9 gives 3, while 1e12 is held
    // to INT32_MAX.
    if (!(value > -2147483648.0)) return value != value ? 0 : INT32_MIN;
    if (value > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// This count stands for the size of the army when the planner compares it with the wave size.
int32_t ownUnitsWithTurret(const MatchWorld& world, int32_t seat) {
    int32_t count = 0;
    world.registry.view<Unit, Turret, Owner>().each([&](Entity, const Unit&, const Turret&, const Owner& owner) {
        if (owner.seat == seat) ++count;
    });
    return count;
}

float largerSide(const BuildingDef& def) { return std::max(def.Size.x, def.Size.y); }

float areaOf(const BuildingDef& def) { return def.Size.x * def.Size.y; }

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Definitions and counts
// ---------------------------------------------------------------------------

float distanceBetween(glm::vec2 a, glm::vec2 b) {
    // Positions here are ground points, so the second component of the vector is the world's z.
    const float dx = a.x - b.x, dz = a.y - b.y;
    return std::sqrt(dx * dx + dz * dz);
}

const FactionDef* factionOfSeat(const MatchWorld& world, int32_t seat) {
    return seatInRange(seat) ? world.seats[static_cast<size_t>(seat)].faction : nullptr;
}

int32_t powerMarginFor(const AiContext& context) {
    // A negative persona margin means the persona sets none; 0 is a real value and is used as it
    // is.
    return context.persona.powerMargin < 0 ? context.world.rules.ai.PowerMargin : context.persona.powerMargin;
}

// On equal cost the earlier definition in data order stays. The role is worked out for the given
// faction, because which building is the HQ depends on it. Null means the faction can build
// nothing of that role.
const BuildingDef* cheapestBuildingOfRole(const Rules& rules, const FactionDef* faction, int32_t role) {
    const BuildingDef* best = nullptr;
    eachBuilding(rules, [&](const BuildingDef& def) {
        if (!availableTo(def, faction) || static_cast<int32_t>(buildingRoleFor(rules, def, faction)) != role) return;
        if (best == nullptr || def.Cost < best->Cost) best = &def;
    });
    return best;
}

// Structures still under construction carry the same Building component, so they are counted too.
// Without this, a site in progress would be ordered again on the next think.
int32_t countStructuresOfRole(const MatchWorld& world, int32_t seat, int32_t role) {
    const FactionDef* faction = factionOfSeat(world, seat);
    int32_t           count   = 0;
    world.registry.view<Building, Owner>().each([&](Entity, const Building& building, const Owner& owner) {
        if (owner.seat != seat || building.def == nullptr) return;
        if (static_cast<int32_t>(buildingRoleFor(world.rules, *building.def, faction)) == role) ++count;
    });
    return count;
}

int32_t countOwnStructuresOfRole(const EconomyPlanner&, const AiContext& context, int32_t role) {
    // Anti-air needs its own count because buildingRoleFor gives such structures the Defence role,
    // or another one, and does not return 100. One structure can therefore count both as a defence
    // and as anti-air.
    if (role != kAntiAirRole) return countStructuresOfRole(context.world, context.seat, role);
    int32_t count = 0;
    context.world.registry.view<Building, Owner>().each([&](Entity, const Building& building, const Owner& owner) {
        if (owner.seat == context.seat && building.def != nullptr && isAntiAirStructure(*building.def)) ++count;
    });
    return count;
}

const std::vector<BuildingDef*>& buildPlanFor(const Rules& rules, const FactionDef* faction) {
    if (faction != nullptr && !faction->BuildPlan.empty()) return faction->BuildPlan;
    return rules.ai.BuildPlan;
}

// The power to expect once every open site is finished: made less used, plus the full Power of
// each site, which is negative for consumers. With 100 made, 70 used, a plant of 50 and a works of
// -30 under way, the balance is 50.
int32_t powerBalance(const AiContext& context) {
    if (!seatInRange(context.seat)) return 0;
    const SeatState& seat    = context.world.seats[static_cast<size_t>(context.seat)];
    int64_t          balance = static_cast<int64_t>(seat.powerMade) - seat.powerUsed;
    context.world.registry.view<Building, Construction, Owner>().each(
        [&](Entity, const Building& building, const Construction&, const Owner& owner) {
            if (owner.seat == context.seat && building.def != nullptr) balance += building.def->Power;
        });
    // The sum runs in 64 bits so that many large values cannot overflow before the clamp.
    return static_cast<int32_t>(std::clamp<int64_t>(balance, INT32_MIN, INT32_MAX));
}

std::optional<glm::vec2> basePointOf(const AiContext& context) {
    const Registry& registry = context.world.registry;
    Entity          lowest   = kNullEntity;
    glm::vec2       point(0.0f);
    registry.view<Transform, Building, Owner>().each(
        [&](Entity e, const Transform& t, const Building&, const Owner& owner) {
            if (owner.seat != context.seat) return;
            // Taking the lowest entity bits makes the base point independent of the order in which
            // the view walks its entities. The point moves only when that structure is lost or one
            // with lower bits appears.
            if (lowest == kNullEntity || entityBits(e) < entityBits(lowest)) {
                lowest = e;
                point  = {t.x, t.z};
            }
        });
    if (lowest != kNullEntity) return point;
    // With no structure standing, a builder's position serves as the base, so a seat that has lost
    // everything else can still start again. With neither, there is no base and the caller does
    // nothing.
    const Entity builder = context.world.nearestBuilder(context.seat, glm::vec2(0.0f), false);
    if (const Transform* t = registry.tryGet<Transform>(builder)) return glm::vec2(t->x, t->z);
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// [SECTION] Blocked definitions
// ---------------------------------------------------------------------------

bool EconomyPlanner::isBlocked(const AiContext& context, const BuildingDef& def) const {
    const MatchWorld& world = context.world;
    // mayBuildStructure lets a seat without a faction past any faction list; the list is asked here.
    if (!availableTo(def, factionOfSeat(world, context.seat))) return true;
    if (!world.mayBuildStructure(context.seat, def)) return true;
    const auto cooldown = placementCooldowns.find(&def);
    // The definition is free again on the very tick stored. A failure at tick 1000 stores 2800, so
    // it is blocked through tick 2799.
    return cooldown != placementCooldowns.end() && cooldown->second > world.tickCount;
}

// ---------------------------------------------------------------------------
// [SECTION] Urgent, defence and expansion choices
// ---------------------------------------------------------------------------

const BuildingDef* urgentChoice(const AiContext& context, const Perception& perception) {
    // Answers only what is needed, without asking whether it may be built now; chooseStructure
    // runs isBlocked on the result.
    const MatchWorld& world   = context.world;
    const Rules&      rules   = world.rules;
    const FactionDef* faction = factionOfSeat(world, context.seat);
    const auto        owned   = [&](const BuildingDef* def) {
        return world.countStructuresOfDef(context.seat, def, false) > 0;
    };

    int32_t aircraft = 0;
    for (const auto& [entity, sighting] : perception.recent)
        if (sighting.def != nullptr && sighting.def->Air) ++aircraft;
    // One aircraft sighting is not enough to react. Anti-air comes before radar, so radar is
    // returned only once the anti-air structure is owned or none is available.
    if (aircraft >= 2) {
        const BuildingDef* antiAir = firstAvailable(rules, faction, hitsHelicopters);
        if (antiAir != nullptr && !owned(antiAir)) return antiAir;
        const BuildingDef* radar = firstAvailable(rules, faction, [](const BuildingDef& d) { return d.Radar > 0.0f; });
        if (radar != nullptr && !owned(radar)) return radar;
    }

    const AISettings& ai = rules.ai;
    // A HospitalWounded of 0 or less turns this check off and saves the walk over all units.
    if (ai.HospitalWounded > 0) {
        int32_t wounded = 0;
        world.registry.view<Unit, Health, Owner>().each(
            [&](Entity, const Unit& unit, const Health& health, const Owner& owner) {
                if (owner.seat != context.seat || unit.def == nullptr || !unit.def->Infantry) return;
                // With RepairBelow at 0.5 and 100 full health, a soldier at 49 counts as wounded
                // and one at 50 does not.
                if (health.hp < health.maxHp * ai.RepairBelow) ++wounded;
            });
        if (wounded >= ai.HospitalWounded) {
            const BuildingDef* hospital =
                firstAvailable(rules, faction, [](const BuildingDef& d) { return d.Repairs == RepairsInfantry; });
            if (hospital != nullptr && !owned(hospital)) return hospital;
        }
    }
    return nullptr;
}

const BuildingDef* bestDefence(const AiContext& context, const Perception& perception) {
    const Rules&       rules   = context.world.rules;
    const FactionDef*  faction = factionOfSeat(context.world, context.seat);
    const BuildingDef* best    = nullptr;
    float              bestScore = 0.0f;
    eachBuilding(rules, [&](const BuildingDef& def) {
        // Free structures are left out because the score divides by cost.
        if (def.Cost <= 0 || def.Weapon == nullptr || !availableTo(def, faction)) return;
        if (buildingRoleFor(rules, def, faction) != BuildingRole::Defence) return;
        const WeaponDef& weapon = *def.Weapon;
        // With nothing sighted, all weapons get the same effectiveness, and only damage, reload,
        // range and cost decide.
        float            e      = 1.0f;
        if (!perception.recent.empty()) {
            float sum = 0.0f;
            for (const auto& [entity, sighting] : perception.recent) {
                const UnitDef* unit   = sighting.def;
                TargetClass    target = TargetClass::Ground;
                // Submarines are judged as ships. A sighting without a definition stays a ground
                // target with no armour, so it counts 1 for a weapon that can hit the ground.
                if (unit != nullptr && unit->Submarine) target = TargetClass::Ship;
                else if (unit != nullptr && unit->Air) target = unit->Jet ? TargetClass::Jet : TargetClass::Helicopter;
                // A target the weapon cannot hit adds nothing, yet it still counts in the average
                // below, which marks down specialised weapons against a mixed enemy.
                if (!weapon.canHit(target)) continue;
                const ArmorDef* armor = unit != nullptr ? unit->Armor : nullptr;
                // The damage type indexes the armour's table; an index outside the table falls
                // back to a multiplier of 1.
                const int32_t   index = weapon.DamageType;
                sum += armor != nullptr && index >= 0 && static_cast<size_t>(index) < armor->multipliers.size()
                           ? armor->multipliers[static_cast<size_t>(index)]
                           : 1.0f;
            }
            // With four sightings, two of them out of the weapon's reach and the others at 1.5 and
            // 0.5, the average is 2 / 4 = 0.5.
            e = sum / static_cast<float>(perception.recent.size());
        }
        // Effectiveness times damage per second times range, per unit of cost. At effectiveness 1,
        // damage 40, reload 2, range 150 and cost 600, this is 20 * 150 / 600 = 5. The floor of
        // 0.1 on reload prevents division by zero.
        const float score = e * weapon.Damage / std::max(weapon.Reload, 0.1f) * weapon.Range / static_cast<float>(def.Cost);
        // NaN never wins: every comparison with it is false.
        if (score > 0.0f && (best == nullptr || score > bestScore)) {
            best      = &def;
            bestScore = score;
        }
    });
    return best;
}

// Tries vehicle works, then defences, then the two harbours, and returns the first that is short.
// The result may still be blocked, which the caller checks.
const BuildingDef* expansionChoice(const EconomyPlanner& planner, const AiContext& context,
                                   const Perception& perception) {
    const MatchWorld&    world   = context.world;
    const AISettings&    ai      = world.rules.ai;
    const FactionDef*    faction = factionOfSeat(world, context.seat);
    const PersonaValues& persona = context.persona;
    const double         income  = perception.incomeRate;
    // Match time in seconds, at 30 ticks a second.
    const double         t       = static_cast<double>(world.tickCount) / 30.0;
    const auto           count   = [&](BuildingRole role) {
        return countStructuresOfRole(world, context.seat, static_cast<int32_t>(role));
    };
    const auto cheapest = [&](BuildingRole role) {
        return cheapestBuildingOfRole(world.rules, faction, static_cast<int32_t>(role));
    };

    const double spare     = income - 1000.0 > 0.0 ? income - 1000.0 : 0.0;  // NaN income counts as none
    const double perWorks  = ai.FactoryIncome > 0.0f ? ai.FactoryIncome : 1.0;
    // The first 1000 of income supports one works, and each further FactoryIncome supports
    // another. An income of 2500 with FactoryIncome 600 gives 1 + floor(1500 / 600) = 3, capped by
    // MaxVehicleWorks.
    const int32_t works    = std::min(ai.MaxVehicleWorks, heldInt(1.0 + std::floor(spare / perWorks)));
    if (count(BuildingRole::VehicleWorks) < works)
        if (const BuildingDef* def = cheapest(BuildingRole::VehicleWorks)) return def;

    if (persona.defences > 0.0f) {
        const int32_t most   = persona.maxDefences < 0 ? ai.MaxDefences : persona.maxDefences;
        const double  every  = ai.DefenceEvery > 0.0f ? ai.DefenceEvery : 1.0;
        // The wanted number grows with match time. Defences at 1.5, 600 seconds and one every 120
        // seconds give 7.5, cut to 7 and then capped.
        const int32_t wanted = std::min(most, heldInt(static_cast<double>(persona.defences) * t / every));
        // This returns even when no defence can be found, so the navy is not considered while
        // defences are short.
        if (count(BuildingRole::Defence) < wanted) return bestDefence(context, perception);
    }

    // The navy weight divides the time and income thresholds, so a keener persona starts earlier.
    // At weight 2, a dockyard is due from 150 seconds and 600 income, a shipyard from 360 seconds
    // and 1250.
    const double navy = persona.navy;
    if (navy > 0.0) {
        const BuildingDef* dockyard = cheapest(BuildingRole::Dockyard);
        if (dockyard != nullptr && planner.dockyardReachesEnemy == 1 && t >= 300.0 / navy &&
            income >= 1200.0 / navy && count(BuildingRole::Dockyard) == 0)
            return dockyard;
        const BuildingDef* shipyard = cheapest(BuildingRole::Shipyard);
        if (shipyard != nullptr && planner.shipyardReachesEnemy == 1 && t >= 720.0 / navy &&
            income >= 2500.0 / navy && count(BuildingRole::Shipyard) == 0)
            return shipyard;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// [SECTION] Structure choice
// ---------------------------------------------------------------------------

namespace {

struct StructureChoice {
    const BuildingDef*              choice = nullptr;
    std::vector<const BuildingDef*> considered;  // the plan's definitions, for the reservation
    bool                            done   = false;  // the depot expansion took this think
};

// The plan choice from the persona's opening roles, or from the build plan.
const BuildingDef* planChoice(const EconomyPlanner& planner, const AiContext& context, const Perception& perception,
                              std::vector<const BuildingDef*>& considered) {
    const MatchWorld& world   = context.world;
    const Rules&      rules   = world.rules;
    const FactionDef* faction = factionOfSeat(world, context.seat);
    const BuildingDef* chosen = nullptr;
    // Opening roles replace the build plan altogether: once they are all met, the answer is null
    // and the build plan is not consulted.
    if (!context.persona.openingRoles.empty()) {
        std::map<int32_t, int32_t> seen;
        for (const int32_t role : context.persona.openingRoles) {
            const int32_t      k         = seen[role]++;
            const BuildingDef* candidate = nullptr;
            if (role == kAntiAirRole) {
                candidate = firstAvailable(rules, faction, isAntiAirStructure);
            } else if (role == static_cast<int32_t>(BuildingRole::Defence)) {
                candidate = bestDefence(context, perception);
            } else if (role == static_cast<int32_t>(BuildingRole::Dockyard)) {
                // Without a route to the enemy there is no candidate, so the entry is passed over
                // and does not hold up the rest of the opening.
                if (planner.dockyardReachesEnemy == 1) candidate = cheapestBuildingOfRole(rules, faction, role);
            } else if (role == static_cast<int32_t>(BuildingRole::Shipyard)) {
                if (planner.shipyardReachesEnemy == 1) candidate = cheapestBuildingOfRole(rules, faction, role);
            } else {
                candidate = cheapestBuildingOfRole(rules, faction, role);
            }
            if (candidate == nullptr) continue;
            // Candidates are gathered even after one is chosen or when blocked, because
            // placeChoice looks through the list for a large structure to keep room for.
            considered.push_back(candidate);
            if (chosen == nullptr && !planner.isBlocked(context, *candidate) &&
                countOwnStructuresOfRole(planner, context, role) <= k)
                chosen = candidate;
        }
        return chosen;
    }
    std::map<const BuildingDef*, int32_t> seen;  // looked up only, never walked
    for (const BuildingDef* def : buildPlanFor(rules, faction)) {
        if (def == nullptr) continue;
        considered.push_back(def);
        const int32_t k = seen[def]++;
        // A blocked entry is skipped, not waited for, so a later one can go ahead. Its occurrence
        // has already been counted above, which keeps the numbers of later repeats right.
        if (chosen != nullptr || planner.isBlocked(context, *def)) continue;
        if (world.countStructuresOfDef(context.seat, def, false) <= k) chosen = def;
    }
    return chosen;
}

// Returns the structure to build, or done when the depot expansion has used this think. A null
// choice means there is nothing to build. The budget is only handed on to expandToSupplies here;
// the choice's own cost is dealt with by the caller.
StructureChoice chooseStructure(EconomyPlanner& planner, AiContext& context, const Perception& perception,
                                int32_t waveSize, int64_t& budget, const BuildingDef* power) {
    MatchWorld&        world   = context.world;
    const Rules&       rules   = world.rules;
    const FactionDef*  faction = factionOfSeat(world, context.seat);
    const BuildingDef* hq      = rules.startBuildingFor(faction);
    StructureChoice    result;

    const BuildingDef* urgent = nullptr;
    // A lost HQ comes before everything else, as long as it has a cost and is not blocked.
    // Otherwise the ordinary urgent needs are looked at.
    if (hq != nullptr && hq->Cost > 0 && world.countStructuresOfDef(context.seat, hq, false) == 0 &&
        !planner.isBlocked(context, *hq))
        urgent = hq;
    else
        urgent = urgentChoice(context, perception);
    if (urgent != nullptr && planner.isBlocked(context, *urgent)) urgent = nullptr;

    const BuildingDef* plan = planChoice(planner, context, perception, result.considered);
    // Either measure will do: as many turreted units as a wave needs, or strength at least equal
    // to the enemy's.
    const bool enoughArmy   = ownUnitsWithTurret(world, context.seat) >= waveSize ||
                              perception.ownStrength >= perception.enemyStrength;
    const BuildingDef* expansion = nullptr;
    // Expansion waits until nothing urgent or planned can be chosen, so a plan with an open entry
    // holds it back.
    if (urgent == nullptr && plan == nullptr && enoughArmy) {
        expansion = expansionChoice(planner, context, perception);
        if (expansion != nullptr && planner.isBlocked(context, *expansion)) expansion = nullptr;
    }
    const BuildingDef* q = urgent != nullptr ? urgent : (plan != nullptr ? plan : expansion);

    const int32_t margin  = powerMarginFor(context);
    const int32_t balance = powerBalance(context);
    // Supplies are considered only with no urgent need, enough power and an HQ in place.
    if (urgent == nullptr && balance >= margin && hq != nullptr && world.countStructuresOfDef(context.seat, hq, true) > 0) {
        // False only when the pending choice is a factory of a kind the seat does not own yet,
        // which tells the depot step that a first factory is waiting.
        const bool factoryOwned = q == nullptr || !q->producesUnits || world.countStructuresOfDef(context.seat, q, false) > 0;
        const BuildingDef* works = cheapestBuildingOfRole(rules, faction, static_cast<int32_t>(BuildingRole::VehicleWorks));
        const bool mayExpand = enoughArmy && works != nullptr && works != hq &&
                               world.countStructuresOfDef(context.seat, works, false) > 0;
        if (expandToSupplies(planner, context, budget, factoryOwned, mayExpand)) {
            result.done = true;
            return result;
        }
    }
    const bool qIsHq = q != nullptr && q == hq;
    // A power plant steps in when the choice would push the balance below the margin. With balance
    // 20, margin 10 and a choice drawing 30, 20 - 30 = -10 is too low, so power goes first. The HQ
    // is not displaced, nor is a choice that makes power itself.
    if (power != nullptr && !planner.isBlocked(context, *power) && !qIsHq) {
        const int64_t drawn = q != nullptr && q->Power < 0 ? q->Power : 0;
        if (drawn + balance < margin && !(q != nullptr && q->Power >= 1)) q = power;
    }
    result.choice = q;
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Placement
// ---------------------------------------------------------------------------

namespace {

void placeChoice(EconomyPlanner& planner, AiContext& context, const Perception& perception, glm::vec2 base,
                 const StructureChoice& chosen, int64_t& budget) {
    MatchWorld&        world  = context.world;
    const BuildingDef& choice = *chosen.choice;
    const std::optional<glm::vec2> threat = perception.threatDirection();
    const glm::vec2    d            = threat.value_or(glm::vec2(0.0f));
    const glm::vec2    enemyStart   = seatInRange(context.enemy) ? world.starts[static_cast<size_t>(context.enemy)] : base;
    // Unarmed structures lean to the side of the base away from the threat. With the base at (500,
    // 500) and the threat along (1, 0), the preferred point is (485, 500).
    const std::optional<glm::vec2> otherPreferred =
        threat ? std::optional<glm::vec2>(base - 15.0f * d) : std::nullopt;

    glm::vec2                centre    = base;
    std::optional<glm::vec2> preferred = otherPreferred;
    bool                     atDepot   = false;
    if (choice.Weapon != nullptr) {
        const int32_t defences = countStructuresOfRole(world, context.seat, static_cast<int32_t>(BuildingRole::Defence));
        // Defences alternate by the number already there: even counts face the known threat, odd
        // ones the enemy start. With no known threat, all of them face the enemy start.
        preferred = threat && defences % 2 == 0 ? base + 200.0f * d : enemyStart;
        // At counts 2, 5, 8 and so on, the defence goes to the farthest depot instead, provided it
        // lies more than 80 from the base; a nearer one is left to the base defences.
        if (defences % 3 == 2) {
            float     farthest = -1.0f;
            glm::vec2 depot(0.0f);
            world.registry.view<Transform, Building, Owner>().each(
                [&](Entity, const Transform& t, const Building& building, const Owner& owner) {
                    if (owner.seat != context.seat || building.def == nullptr || !building.def->SupplyDepot) return;
                    const float far = distanceBetween({t.x, t.z}, base);
                    if (far > farthest) {
                        farthest = far;
                        depot    = {t.x, t.z};
                    }
                });
            if (farthest > 80.0f) {
                centre  = depot;
                atDepot = true;
            }
        }
    }

    // Keep room for the largest structure still to come when it dwarfs this one.
    std::optional<SiteRect> reserved;
    const BuildingDef*      largest = nullptr;
    for (const BuildingDef* def : chosen.considered) {
        // Shore structures need no room kept inland, and blocked or already owned ones are not
        // about to be built.
        if (def == &choice || def->Shore || planner.isBlocked(context, *def)) continue;
        if (world.countStructuresOfDef(context.seat, def, false) > 0) continue;
        if (largest == nullptr || areaOf(*def) > areaOf(*largest)) largest = def;
    }
    // Room is kept only for something at least twice the area. A 40 by 40 plan entry (1600) counts
    // against a 20 by 30 choice (600), but not against a 30 by 30 one (900).
    if (largest != nullptr && areaOf(*largest) >= 2.0f * areaOf(choice)) {
        const std::optional<glm::vec2> site =
            findBuildSite(context, *largest, base, 22.0f, largerSide(*largest) + 52.0f,
                          otherPreferred, std::nullopt, std::nullopt);
        // The rectangle is held as centre and half size, widened by the building gap on every
        // side.
        if (site) reserved = SiteRect{*site, largest->Size * 0.5f + glm::vec2(world.rules.game.BuildingGap)};
    }

    bool placed = false;
    if (choice.Weapon != nullptr)
        placed = placeBuilding(context, choice, centre, atDepot ? 8.0f : 16.0f, atDepot ? 30.0f : 46.0f, preferred,
                               std::nullopt, reserved);
    else
        placed = placeBuilding(context, choice, centre, 22.0f, largerSide(choice) + 52.0f,
                               preferred, std::nullopt, reserved);
    // Without the cooldown, the same definition would be chosen and fail again on every think,
    // keeping later plan entries from their turn.
    if (!placed) planner.placementCooldowns[&choice] = world.tickCount + kPlacementCooldown;
    // buildStructure has already checked that the budget covers the cost, so this cannot go below
    // zero.
    budget -= choice.Cost;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The stage
// ---------------------------------------------------------------------------

void buildStructure(EconomyPlanner& planner, AiContext& context, const Perception& perception, int32_t waveSize,
                    int64_t& budget, bool unfielded) {
    MatchWorld& world = context.world;
    int32_t     sites = 0;
    world.registry.view<Building, Construction, Owner>().each(
        [&](Entity, const Building&, const Construction&, const Owner& owner) {
            if (owner.seat == context.seat) ++sites;
        });
    const int32_t builders = world.countBuilders(context.seat);
    // At most one open site per builder, so a seat with two builders can have two structures going
    // up and starts no third.
    if (builders < 1 || sites >= builders) return;

    const std::optional<glm::vec2> base = basePointOf(context);
    if (!base) return;
    const FactionDef*  faction = factionOfSeat(world, context.seat);
    const BuildingDef* power   = cheapestBuildingOfRole(world.rules, faction, static_cast<int32_t>(BuildingRole::Power));
    const StructureChoice chosen = chooseStructure(planner, context, perception, waveSize, budget, power);
    if (chosen.done || chosen.choice == nullptr) return;

    const BuildingDef& choice = *chosen.choice;
    const BuildingDef* hq     = world.rules.startBuildingFor(faction);
    // The choice waits when it costs too much, or when it is armed and the army still lacks a unit
    // type it should have. The HQ is exempt from the second rule.
    if (budget < choice.Cost || (unfielded && choice.Weapon != nullptr && &choice != hq)) {
        const int32_t turrets    = ownUnitsWithTurret(world, context.seat);
        // A first factory of its kind is worth saving for once half a base wave stands: with
        // WaveBase 8, from 4 turreted units on.
        const bool    newFactory = choice.producesUnits && world.countStructuresOfDef(context.seat, &choice, false) == 0 &&
                                turrets >= world.rules.ai.WaveBase / 2;
        // Save the money for it: a power shortage, or an army big enough to wait.
        if (&choice == power || (!unfielded && (turrets >= waveSize || newFactory))) budget = 0;
        // If the budget was not set to 0 above, buyArmy may spend it, and the structure is chosen
        // afresh on the next think.
        return;
    }
    placeChoice(planner, context, perception, *base, chosen, budget);
}

// The order of steps sets the priorities: workers are paid first, then a structure, and the army
// gets what is left. Moving buyArmy up would let units use the money saved for buildings.
void EconomyPlanner::think(AiContext& context, Perception& perception, int32_t waveSize) {
    MatchWorld& world = context.world;
    if (!seatInRange(context.seat)) return;
    const std::optional<glm::vec2> base = basePointOf(context);
    if (!base) return;

    setRallyPoints(context, *base);
    // Harbours are looked at before any structure is chosen. A persona with navy 0, or a faction
    // with an empty plan, skips the work.
    if (context.persona.navy > 0.0f && !buildPlanFor(world.rules, factionOfSeat(world, context.seat)).empty())
        checkHarbours(context);

    // A working copy: the steps below lower it, or set it to 0 to save, without touching the
    // seat's money through it.
    int64_t budget = world.seats[static_cast<size_t>(context.seat)].money;
    buyWorkers(context, perception, budget);
    const bool unfielded = armyTypeUnfielded(context);
    buildStructure(*this, context, perception, waveSize, budget, unfielded);
    buyArmy(context, perception, budget);
}

}  // namespace bkn
