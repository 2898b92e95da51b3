// The air and transport wing: fighters intercept and cover, strikers hit the
// most valuable target in reach or patrol the enemy's supplies, radar planes
// fly ahead of the fleet, and a transport helicopter carries infantry to a town.
//
// [SECTION] Ready jets and values
// [SECTION] Orders and the stage
// [SECTION] Fighters
// [SECTION] Strikers
// [SECTION] Radar planes
// [SECTION] Air assault

#include "sim/ai/computer_player.h"

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/components.h"
#include "sim/jets.h"
#include "sim/match_world.h"
#include "sim/movement.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Ready jets and values
// ---------------------------------------------------------------------------

namespace air_wing {

// Runs the computer player's aircraft and turns its decisions into entries in the world's
// pendingCommands. AirWing::think looks at the jets once per kJetPeriod and steps the air assault
// on every call. For the jets, collectArmedJets sorts the ready ones, runJets sends fighters to
// intercept or cover, and strike chooses a target or patrol for the strikers; unarmed radar jets
// are handled apart. The assault is a state machine held in AirWing, going from idle (0) through
// boarding (1) and flying (2) to landing (3), with one deadline field reused by each phase and
// endAirAssault as the usual way out.
constexpr uint64_t kJetPeriod        = 90;    // ticks between looks at the jets
constexpr uint64_t kCoverPeriod      = 1800;  // fighters sent to cover at most this often
constexpr uint64_t kPatrolPeriod     = 2700;  // strikers sent on patrol at most this often
// Shared by several tests: how near an intruder must be to an own building, how far out a group
// must be to earn cover, how near the enemy start a supply pile must lie, and how near home a
// transport must be. A change moves them all.
constexpr float    kBaseReach        = 250.0f;
constexpr float    kArmyReach        = 150.0f;
constexpr float    kStrikeReach      = 3000.0f;
// Compared with the value after the armour factor. A lone harvester of cost 300 is worth 600: it
// passes at factor 1, but at factor 0.5 it is worth 300 and is left alone.
constexpr float    kLeastStrikeValue = 400.0f;
// The wait after an idle look for an assault, whether or not that look started one.
constexpr uint64_t kAssaultRetry     = 600;
constexpr uint64_t kBoardingTicks    = 1350;
constexpr uint64_t kFlightTicks      = 2700;
constexpr uint64_t kLandingTicks     = 900;
constexpr uint64_t kTownRest         = 4500;  // a town is not chosen again for this long
constexpr uint64_t kAfterSuccess     = 1800;
constexpr uint64_t kAfterThreat      = 3600;
constexpr int32_t  kMostPassengers   = 6;

// A seat out of range gets the map origin instead of an index past the array.
glm::vec2 startOf(const MatchWorld& world, int32_t seat) {
    return seatInRange(seat) ? world.starts[static_cast<size_t>(seat)] : glm::vec2(0.0f);
}

// Parked, full stores and rounds, no orders and at least 0.6 of its hit points.
// The stores count against what the jet's base lets it hold: a ski-jump
// carrier's jets are full below their Ammo.
bool isReadyJet(const Registry& registry, Entity entity, const UnitDef& def) {
    const Jet* jet = registry.tryGet<Jet>(entity);
    if (jet == nullptr || jet->mode != JetParked) return false;
    if (jetNeedsRearming(registry, *jet, def)) return false;
    if (hasMoveOrAttackOrder(registry, entity)) return false;
    const Health* health = registry.tryGet<Health>(entity);
    // An entity without Health counts as sound.
    return health == nullptr || healthFraction(health->hp, health->maxHp) >= 0.6f;
}

// The weapon's damage factor against the armour; 1 without either or past its types.
float damageMultiplier(const WeaponDef* weapon, const ArmorDef* armor) {
    if (weapon == nullptr || armor == nullptr || weapon->DamageType < 0 ||
        static_cast<size_t>(weapon->DamageType) >= armor->multipliers.size())
        return 1.0f;
    return armor->multipliers[static_cast<size_t>(weapon->DamageType)];
}

// What an enemy ground unit adds to a strike's value, before the armour.
float strikeWorth(const UnitDef& def) {
    const float cost = static_cast<float>(def.Cost);
    // A harvester counts for twice its cost; another unit counts for half its cost or its combat
    // value, whichever is larger. At cost 800 that is 1600 for a harvester and at least 400 for
    // the rest.
    if (def.HarvestLoad >= 1) return cost * 2.0f;
    return std::max(cost * 0.5f, combatValue(&def, 1.0f));
}

// Takes the list by value so that callers can hand over a braced single entity or a copy of a list
// they still need. An empty list queues nothing.
void appendOrder(AiContext& context, CommandKind kind, std::vector<Entity> units, glm::vec2 point) {
    if (units.empty()) return;
    Command command;
    command.kind  = kind;
    command.seat  = context.seat;
    command.units = std::move(units);
    command.point = point;
    context.world.pendingCommands.push_back(std::move(command));
}

// The armed jets found ready in one pass of collectArmedJets; every armed jet whose role is not
// Fighter lands among the strikers.
struct ReadyJets {
    std::vector<Entity> fighters;
    std::vector<Entity> strikers;
    glm::vec2           strikeOrigin = glm::vec2(0.0f);
};

// The strikers attack the best target in reach, or patrol over the enemy's supplies.
void strike(AirWing& wing, AiContext& context, const Perception& perception, const std::vector<Entity>& strikers,
            glm::vec2 origin);

}  // namespace air_wing

// ---------------------------------------------------------------------------
// [SECTION] Orders and the stage
// ---------------------------------------------------------------------------

void orderAttackOn(AiContext& context, const std::vector<Entity>& units, Entity target) {
    // The units are copied into the command, not moved, because the caller keeps its list. An
    // empty list queues nothing.
    if (units.empty()) return;
    Command command;
    command.kind   = CommandKind::Attack;
    command.seat   = context.seat;
    command.units  = units;
    command.target = target;
    context.world.pendingCommands.push_back(std::move(command));
}

// The assault is stepped outside the jet timer, so a passed deadline, a threat on the way or a
// lost helicopter is noticed at the next call and not up to 90 ticks later.
void AirWing::think(AiContext& context, Perception& perception, ArmyState& army) {
    const uint64_t now = context.world.tickCount;
    if (now >= nextJetThink) {
        nextJetThink = now + air_wing::kJetPeriod;
        runJets(context, perception, army);
        runRadarPlanes(context);
    }
    runAirAssault(context, perception, army);
}

// ---------------------------------------------------------------------------
// [SECTION] Fighters
// ---------------------------------------------------------------------------

namespace air_wing {

ReadyJets collectArmedJets(const AiContext& context) {
    const Registry& registry = context.world.registry;
    ReadyJets       ready;
    registry.view<Unit, Owner, Jet>().each([&](Entity entity, const Unit& unit, const Owner& owner, const Jet&) {
        // Jets without a weapon are left to runRadarPlanes. This test is also what lets
        // strikeFigures dereference the definition and the primary weapon unchecked.
        if (owner.seat != context.seat || unit.def == nullptr || unit.def->primaryWeapon == nullptr) return;
        if (!isReadyJet(registry, entity, *unit.def)) return;
        if (unitRoleFor(*unit.def) == UnitRole::Fighter)
            ready.fighters.push_back(entity);
        else
            ready.strikers.push_back(entity);
        ready.strikeOrigin = positionOf(registry, entity);
    });
    return ready;
}

// The visible enemy aircraft over the base or near a group, nearest the own start.
Entity intruderToIntercept(const AiContext& context, const ArmyState& army) {
    const MatchWorld& world    = context.world;
    const Registry&   registry = world.registry;
    const glm::vec2   ownStart = startOf(world, context.seat);

    std::vector<glm::vec2> bases;  // gathered on the first intruder only
    bool                   basesGathered = false;
    Entity                 best          = kNullEntity;
    float                  bestDistance  = 0.0f;
    registry.view<Unit, Owner, Transform>().each([&](Entity entity, const Unit& unit, const Owner& owner,
                                                     const Transform& t) {
        if (unit.def == nullptr || !unit.def->Air || !world.areEnemies(context.seat, owner.seat)) return;
        const glm::vec2 at(t.x, t.z);
        // The computer player is bound by its own fog here: an aircraft at a point its seat cannot
        // see is not intercepted.
        if (!world.fog.isVisibleAt(context.seat, at)) return;
        const float distance = glm::length(at - ownStart);
        // The cheap distance test comes before the search for own buildings and groups. The result
        // is the same, since best is set only by an aircraft that also passed the nearness test.
        if (best != kNullEntity && !(distance < bestDistance)) return;
        if (!basesGathered) {
            basesGathered = true;
            registry.view<Building, Owner, Transform>().each(
                [&](Entity, const Building&, const Owner& o, const Transform& b) {
                    if (o.seat == context.seat) bases.emplace_back(b.x, b.z);
                });
        }
        bool near = std::any_of(bases.begin(), bases.end(),
                                [&](glm::vec2 b) { return glm::length(at - b) <= kBaseReach; });
        // The break below leaves only the loop over members, so the !near condition is what ends
        // the loop over groups. With an own building already in reach no group is looked at.
        for (size_t g = 0; !near && g < army.groups.size(); ++g)
            for (const Entity member : army.groups[g].members)
                if (registry.allOf<Transform>(member) && glm::length(at - positionOf(registry, member)) <= kArmyReach) {
                    near = true;
                    break;
                }
        if (!near) return;
        best         = entity;
        bestDistance = distance;
    });
    return best;
}

// The first member of the Wave or Sweep group farthest out, beyond the base's reach.
std::optional<glm::vec2> leadingGroupPoint(const AiContext& context, const ArmyState& army) {
    const Registry&          registry = context.world.registry;
    const glm::vec2          ownStart = startOf(context.world, context.seat);
    std::optional<glm::vec2> best;
    // Starting at the base's reach rules out groups still at home. With groups 200, 400 and 700
    // from the start, the first is skipped and the one at 700 wins.
    float                    bestDistance = kBaseReach;
    for (const TaskGroup& group : army.groups) {
        if (group.kind != GroupKind::Wave && group.kind != GroupKind::Sweep) continue;
        // The first member stands for the whole group; if it has no Transform the group is passed
        // over, even when others in it still do.
        if (group.members.empty() || !registry.allOf<Transform>(group.members.front())) continue;
        const glm::vec2 at       = positionOf(registry, group.members.front());
        const float     distance = glm::length(at - ownStart);
        if (!(distance > bestDistance)) continue;
        best         = at;
        bestDistance = distance;
    }
    return best;
}

}  // namespace air_wing

// Interception comes before cover and ignores both the cover timer and the first wave's tick, so
// the base is defended from the start. All ready fighters are sent at the one intruder.
void AirWing::runJets(AiContext& context, Perception& perception, ArmyState& army) {
    MatchWorld&               world = context.world;
    const uint64_t            now   = world.tickCount;
    const air_wing::ReadyJets ready = air_wing::collectArmedJets(context);

    if (!ready.fighters.empty()) {
        const Entity intruder = air_wing::intruderToIntercept(context, army);
        if (intruder != kNullEntity) {
            orderAttackOn(context, ready.fighters, intruder);
        } else if (now >= nextCover && now >= army.firstWaveTick) {
            if (const std::optional<glm::vec2> lead = air_wing::leadingGroupPoint(context, army)) {
                air_wing::appendOrder(context, CommandKind::Move, ready.fighters, *lead);
                // The timer moves only when a cover order was given. Without a group far enough
                // out, the next look at the jets tries again.
                nextCover = now + air_wing::kCoverPeriod;
            }
        }
    }

    // Strikers stay home until the first wave is due, and for good with a persona whose air value
    // is zero or less. The negated comparison also stops a NaN.
    if (ready.strikers.empty() || now < army.firstWaveTick || !(context.persona.air > 0.0f)) return;
    air_wing::strike(*this, context, perception, ready.strikers, ready.strikeOrigin);
}

// ---------------------------------------------------------------------------
// [SECTION] Strikers
// ---------------------------------------------------------------------------

namespace air_wing {

struct StrikeFigures {
    float            power     = 0.0f;  // the threat the strikers may fly into
    float            salvo     = 0.0f;  // damage of one pass of them all
    // The first striker's weapon stands for the whole flight when the armour factor is looked up,
    // even if the others carry different ones.
    const WeaponDef* reference = nullptr;
    glm::vec2        origin    = glm::vec2(0.0f);
};

// A snapshot of one enemy ground unit, so that the pairwise worth sum need not go through the
// registry again. In the list that strike builds def is never null, because units without one are
// skipped.
struct EnemyGround {
    Entity         entity = kNullEntity;
    glm::vec2      at     = glm::vec2(0.0f);
    const UnitDef* def    = nullptr;
    bool           seen   = false;
};

StrikeFigures strikeFigures(const AiContext& context, const std::vector<Entity>& strikers, glm::vec2 origin) {
    const Registry& registry = context.world.registry;
    StrikeFigures   figures;
    figures.origin = origin;
    for (const Entity striker : strikers) {
        const UnitDef& def = *registry.get<Unit>(striker).def;
        if (figures.reference == nullptr) figures.reference = def.primaryWeapon;
        // The accepted threat grows with the cost of the flight and the persona's boldness in the
        // air. Two jets of cost 1000 with an air value of 0.5 accept 2 x 1000 x 0.6 x 0.5 = 600.
        figures.power += static_cast<float>(def.Cost) * 0.6f * context.persona.air;
        // A jet with Ammo below 1 counts as one shot. With Ammo 4 and Damage 50 a jet adds 200 to
        // the salvo.
        figures.salvo += static_cast<float>(std::max(def.Ammo, 1)) * def.primaryWeapon->Damage;
    }
    return figures;
}

bool inStrikeReach(const AiContext& context, const Perception& perception, const StrikeFigures& figures,
                   glm::vec2 at, float threatRadius) {
    // Written as a negated comparison so that a NaN distance counts as out of reach. A target
    // exactly at kStrikeReach is still in.
    if (!(glm::length(at - figures.origin) <= kStrikeReach)) return false;
    return perception.threatAt(context.world, at, threatRadius, ThreatJet) <= figures.power;
}

// Looks at seen units first, then known structures, against one running best value, so a structure
// must beat the best unit to be chosen. Only when nothing reaches kLeastStrikeValue does it turn
// to a patrol.
void strike(AirWing& wing, AiContext& context, const Perception& perception, const std::vector<Entity>& strikers,
            glm::vec2 origin) {
    MatchWorld&         world    = context.world;
    const Registry&     registry = world.registry;
    const uint64_t      now      = world.tickCount;
    const StrikeFigures figures  = strikeFigures(context, strikers, origin);

    // Every enemy ground unit adds to the value of the targets near it; only seen ones are targets.
    std::vector<EnemyGround> enemies;
    registry.view<Unit, Owner, Transform>().each([&](Entity entity, const Unit& unit, const Owner& owner,
                                                     const Transform& t) {
        if (unit.def == nullptr || unit.def->Air || !world.areEnemies(context.seat, owner.seat)) return;
        const glm::vec2 at(t.x, t.z);
        // Both tests must pass: the point has to be in sight and the entity itself visible to the
        // seat.
        const bool      seen = world.fog.isVisibleAt(context.seat, at) &&
                               world.fog.isEntityVisibleTo(registry, context.seat, entity);
        enemies.push_back({entity, at, unit.def, seen});
    });

    // A NaN value never wins, not even as the first.
    Entity best      = kNullEntity;
    float  bestValue = -std::numeric_limits<float>::infinity();
    for (const EnemyGround& candidate : enemies) {
        if (!candidate.seen || !inStrikeReach(context, perception, figures, candidate.at, 30.0f)) continue;
        float worth = 0.0f;
        // The candidate is in this list too, at distance 0, so its own worth is included. A
        // harvester worth 1600 and a tank worth 400 standing within 25 of each other both get
        // 2000, and the armour factor then decides between them.
        for (const EnemyGround& other : enemies)
            if (glm::length(other.at - candidate.at) <= 25.0f) worth += strikeWorth(*other.def);
        const float value = worth * damageMultiplier(figures.reference, candidate.def->Armor);
        // On equal values the earlier candidate stays.
        if (!(value > bestValue)) continue;
        best      = candidate.entity;
        bestValue = value;
    }

    for (const KnownStructure& known : perception.knownStructures) {
        if (known.def == nullptr) continue;
        const glm::vec2 at(known.x, known.z);
        if (!inStrikeReach(context, perception, figures, at, 30.0f)) continue;
        const float m = damageMultiplier(figures.reference, known.def->Armor);
        float       weight;
        if (known.def->Superweapon != nullptr) {
            // A superweapon has the highest weight and skips the salvo test below, so it stays a
            // target even when one pass cannot bring it down by half.
            weight = 4.0f;
        } else {
            // Too strong for one salvo to take half of it: not worth the flight.
            if (known.def->MaxHealth * 0.5f * known.health > m * figures.salvo) continue;
            // Supply depots weigh 2, structures with a Power of 1 or more weigh 1.5, and the rest
            // weigh 1.
            weight = known.def->SupplyDepot ? 2.0f : (known.def->Power < 1 ? 1.0f : 1.5f);
        }
        // A supply depot of cost 2000 at armour factor 1 gives 2000 x 2 x 1 x 0.5 = 2000, on the
        // same scale as the summed worth of units above.
        const float value = static_cast<float>(known.def->Cost) * weight * m * 0.5f;
        if (!(value > bestValue)) continue;
        best      = known.entity;
        bestValue = value;
    }

    if (best != kNullEntity && bestValue >= kLeastStrikeValue) {
        orderAttackOn(context, strikers, best);
        return;
    }
    // The timer holds back patrols only; the attack above has already returned and leaves it
    // alone.
    if (now < wing.nextStrikePatrol) return;

    std::optional<glm::vec2> patrol;
    float                    nearest = 0.0f;
    // Keeps the nearest point that passes the reach and threat test. The threat is measured over
    // 60 here instead of 30, as the jets are sent to an area and not at one target.
    const auto consider = [&](glm::vec2 at) {
        if (!inStrikeReach(context, perception, figures, at, 60.0f)) return;
        const float distance = glm::length(at - figures.origin);
        if (patrol && !(distance < nearest)) return;
        patrol  = at;
        nearest = distance;
    };
    for (const KnownStructure& known : perception.knownStructures)
        if (known.def != nullptr && known.def->SupplyDepot) consider(glm::vec2(known.x, known.z));
    // Supply piles near the enemy's start are the fallback when no known depot was acceptable. The
    // seat check guards the index into starts.
    if (!patrol && seatInRange(context.enemy)) {
        const glm::vec2 enemyStart = world.starts[static_cast<size_t>(context.enemy)];
        registry.view<SupplyPile, Transform>().each([&](Entity, const SupplyPile& pile, const Transform& t) {
            const glm::vec2 at(t.x, t.z);
            if (pile.amount > 0 && glm::length(at - enemyStart) <= kBaseReach) consider(at);
        });
    }
    if (!patrol) return;
    appendOrder(context, CommandKind::AttackMove, strikers, *patrol);
    // Set only after a patrol was ordered, so a look that found no acceptable point does not use
    // up the period.
    wing.nextStrikePatrol = now + kPatrolPeriod;
}

}  // namespace air_wing

// ---------------------------------------------------------------------------
// [SECTION] Radar planes
// ---------------------------------------------------------------------------

void AirWing::runRadarPlanes(AiContext& context) {
    MatchWorld&     world    = context.world;
    const Registry& registry = world.registry;
    const glm::vec2 ownStart   = air_wing::startOf(world, context.seat);
    // Without a valid enemy seat both starts are the same point, which the direction below has to
    // cope with.
    const glm::vec2 enemyStart = seatInRange(context.enemy) ? world.starts[static_cast<size_t>(context.enemy)]
                                                            : ownStart;

    std::vector<Entity> radars;
    glm::vec2           fleetSum(0.0f);
    int32_t             ships = 0;
    registry.view<Unit, Owner, Transform>().each([&](Entity entity, const Unit& unit, const Owner& owner,
                                                     const Transform& t) {
        if (owner.seat != context.seat || unit.def == nullptr) return;
        const UnitDef& def = *unit.def;
        // Only armed ships count towards the fleet's middle, so unarmed vessels do not pull the
        // radar planes off it.
        if (def.Naval && def.primaryWeapon != nullptr) {
            fleetSum += glm::vec2(t.x, t.z);
            ++ships;
        }
        if (def.Jet && def.primaryWeapon == nullptr && def.RadarSight > 0.0f &&
            air_wing::isReadyJet(registry, entity, def))
            radars.push_back(entity);
    });
    if (radars.empty()) return;

    // The small offset keeps the length from being zero when both starts coincide; dividing by
    // zero would send the planes to a NaN point.
    const glm::vec2 toward    = enemyStart - ownStart + glm::vec2(0.001f);
    const glm::vec2 direction = toward / glm::length(toward);
    for (const Entity radar : radars) {
        const UnitDef&  def   = *registry.get<Unit>(radar).def;
        // With ships, the point lies half the plane's radar sight ahead of the fleet's mean
        // position: a mean of (100, 0), direction (1, 0) and RadarSight 400 give (300, 0). Without
        // ships it is 35 percent of the way to the enemy's start, so 350 out of 1000.
        const glm::vec2 point = ships > 0 ? fleetSum / static_cast<float>(ships) + direction * def.RadarSight * 0.5f
                                          : ownStart + 0.35f * (enemyStart - ownStart);
        air_wing::appendOrder(context, CommandKind::AttackMove, {radar}, point);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Air assault
// ---------------------------------------------------------------------------

namespace air_wing {

// The last idle, sound, empty transport helicopter of the seat near its start.
Entity pickAssaultHelicopter(const AiContext& context) {
    const MatchWorld& world    = context.world;
    const Registry&   registry = world.registry;
    const glm::vec2   ownStart = startOf(world, context.seat);
    Entity            found    = kNullEntity;
    registry.view<Unit, Owner, Transform, Cargo>().each([&](Entity entity, const Unit& unit, const Owner& owner,
                                                            const Transform& t, const Cargo& cargo) {
        if (owner.seat != context.seat || unit.def == nullptr || !unit.def->Air) return;
        // The hold must be empty, because the riders are counted later by what is in Cargo and
        // earlier passengers would be taken for them.
        if (unitRoleFor(*unit.def) != UnitRole::Transport || !cargo.items.empty()) return;
        if (hasMoveOrAttackOrder(registry, entity)) return;
        const Health* health = registry.tryGet<Health>(entity);
        // A missing Health counts as sound. Exactly 0.6 is refused here, while isReadyJet accepts
        // it for jets.
        if (health != nullptr && !(healthFraction(health->hp, health->maxHp) > 0.6f)) return;
        if (!(glm::length(glm::vec2(t.x, t.z) - ownStart) <= kBaseReach)) return;
        found = entity;
    });
    return found;
}

// A given-up assault flies its riders home still aboard, and a helicopter with
// riders is never chosen again: an idle one back by the start lets them out.
void unloadStrandedRiders(AiContext& context) {
    const Registry&     registry = context.world.registry;
    const glm::vec2     ownStart = startOf(context.world, context.seat);
    std::vector<Entity> stranded;
    registry.view<Unit, Owner, Transform, Cargo>().each([&](Entity entity, const Unit& unit, const Owner& owner,
                                                            const Transform& t, const Cargo& cargo) {
        if (owner.seat != context.seat || unit.def == nullptr || !unit.def->Air) return;
        // A transport already set to unload is passed over, so it is not given the same order
        // again.
        if (unitRoleFor(*unit.def) != UnitRole::Transport || cargo.items.empty() || cargo.unload) return;
        if (hasMoveOrAttackOrder(registry, entity)) return;
        if (!(glm::length(glm::vec2(t.x, t.z) - ownStart) <= kBaseReach)) return;
        stranded.push_back(entity);
    });
    for (const Entity helicopter : stranded) appendOrder(context, CommandKind::Unload, {helicopter}, glm::vec2(0.0f));
}

// The best town for the helicopter to take; -1 for none.
int32_t pickAssaultTown(const AiContext& context, const Perception& perception, const ArmyState& army,
                        float helicopterCost) {
    const MatchWorld& world     = context.world;
    const uint64_t    now       = world.tickCount;
    const glm::vec2   ownStart  = startOf(world, context.seat);
    int32_t           best      = -1;
    float             bestScore = 0.0f;
    for (size_t i = 0; i < world.towns.size(); ++i) {
        const Town&   town  = world.towns[i];
        const int32_t index = static_cast<int32_t>(i);
        if (town.income < 1 || town.atSea) continue;
        // Towns held by the own side are skipped, and so are those it is already capturing.
        if (world.sameSide(context.seat, town.owner) || world.sameSide(context.seat, town.capturer)) continue;
        const float distance = glm::length(town.centre - ownStart);
        if (!(distance >= 150.0f)) continue;
        // The cooldown is written by startAssault when boarding begins. A town without an entry,
        // or whose tick has come, may be chosen.
        if (const auto rest = army.townCooldowns.find(index); rest != army.townCooldowns.end() && rest->second > now)
            continue;
        // No threat at all is accepted around the town itself, where the infantry must stand.
        if (threatNear(world, perception, town.centre, town.radius + 40.0f, 90.0f) > 0.0f) continue;
        // The helicopter accepts a threat of up to half its cost; flyAssault applies the same
        // share on the way.
        if (perception.threatAt(world, town.centre, 60.0f, ThreatHelicopter) > helicopterCost * 0.5f) continue;
        // Income weighed against distance, with 300 added so that nearness does not swamp income.
        // An income of 100 at distance 200 scores 0.2 and beats 150 at distance 700, which scores
        // 0.15.
        const float score = static_cast<float>(town.income) / (distance + 300.0f);
        if (best >= 0 && !(score > bestScore)) continue;
        best      = index;
        bestScore = score;
    }
    return best;
}

// The assault's fields back at their start values; the wing's other fields kept.
void resetAssault(AirWing& wing) {
    // The values come from a default-built AirWing, so the defaults of these fields stay in one
    // place. nextAssault is not among them: whoever resets the assault sets it.
    const AirWing fresh;
    wing.assaultState      = fresh.assaultState;
    wing.assaultHelicopter = fresh.assaultHelicopter;
    wing.assaultTown       = fresh.assaultTown;
    wing.assaultPoint      = fresh.assaultPoint;
    wing.assaultDeadline   = fresh.assaultDeadline;
}

// Idle: a helicopter, a town and at least three riders start boarding.
void startAssault(AirWing& wing, AiContext& context, const Perception& perception, ArmyState& army) {
    MatchWorld&     world    = context.world;
    const Registry& registry = world.registry;
    const uint64_t  now      = world.tickCount;
    if (now < wing.nextAssault) return;
    // Set before the search, so a look that finds no helicopter, town or riders also waits the
    // full kAssaultRetry.
    wing.nextAssault = now + kAssaultRetry;
    unloadStrandedRiders(context);

    const Entity helicopter = pickAssaultHelicopter(context);
    if (helicopter == kNullEntity) return;
    const UnitDef& carrier = *registry.get<Unit>(helicopter).def;
    const int32_t  town    = pickAssaultTown(context, perception, army, static_cast<float>(carrier.Cost));
    if (town < 0) return;

    const glm::vec2     from  = positionOf(registry, helicopter);
    // The clamp keeps a negative Capacity from turning into a huge size_t. A Capacity of 10 gives
    // 6 seats, and 4 gives 4.
    const size_t        seats = static_cast<size_t>(std::clamp(carrier.Capacity, 0, kMostPassengers));
    std::vector<Entity> riders;
    for (const Entity unit : army.freeArmyUnits(context)) {
        // Riders are taken in the order the army lists them, not by distance, until the seats are
        // filled.
        if (riders.size() >= seats) break;
        const UnitDef& def = *registry.get<Unit>(unit).def;
        if (!def.Infantry || unitRoleFor(def) != UnitRole::Infantry) continue;
        if (!(glm::length(positionOf(registry, unit) - from) <= 150.0f)) continue;
        riders.push_back(unit);
    }
    if (riders.size() < 3) return;

    Command board;
    board.kind   = CommandKind::Board;
    board.seat   = context.seat;
    board.units  = std::move(riders);
    board.target = helicopter;
    world.pendingCommands.push_back(std::move(board));
    wing.assaultState        = 1;
    wing.assaultHelicopter   = helicopter;
    wing.assaultTown         = town;
    // Only a first guess: boardAssault moves the point to passable ground before the flight.
    wing.assaultPoint        = world.towns[static_cast<size_t>(town)].centre;
    wing.assaultDeadline     = now + kBoardingTicks;
    // The town rests from the moment boarding begins, so an assault that fails on the way does not
    // pick it again straight away.
    army.townCooldowns[town] = now + kTownRest;
}

// Boarding: with four or more aboard and none still on the way (or the time up), it flies.
void boardAssault(AirWing& wing, AiContext& context) {
    MatchWorld&     world    = context.world;
    const Registry& registry = world.registry;
    const uint64_t  now      = world.tickCount;
    const bool      late     = now > wing.assaultDeadline;
    // Relies on runAirAssault having checked on the same call that the helicopter is valid and has
    // a Cargo.
    const size_t    aboard   = registry.get<Cargo>(wing.assaultHelicopter).items.size();
    if (aboard < 4) {
        if (late) wing.endAirAssault(context, kAfterSuccess);
        return;
    }
    // Before the deadline the helicopter waits while any own unit still has a BoardOrder for it.
    // After the deadline this search is skipped and stragglers are left behind.
    if (!late) {
        const Entity helicopter = wing.assaultHelicopter;
        const bool   boarding   = registry.view<BoardOrder, Owner>().findIf(
            [&](Entity, const BoardOrder& order, const Owner& owner) {
                return owner.seat == context.seat && order.transport == helicopter;
            });
        if (boarding) return;
    }
    // The town's centre may be blocked for ground units. The moved point is stored because
    // flyAssault measures arrival against it and landAssault looks for the infantry around it.
    wing.assaultPoint = world.navGrid.nearestPassable(wing.assaultPoint, MoveGround);
    appendOrder(context, CommandKind::Move, {wing.assaultHelicopter}, wing.assaultPoint);
    wing.assaultState    = 2;
    // The same field now times the flight, so the boarding deadline is gone from here on.
    wing.assaultDeadline = now + kFlightTicks;
}

// Flying: turns back from anti-air or when late; unloads at the point.
void flyAssault(AirWing& wing, AiContext& context, const Perception& perception) {
    MatchWorld&     world      = context.world;
    const Registry& registry   = world.registry;
    const uint64_t  now        = world.tickCount;
    const Entity    helicopter = wing.assaultHelicopter;
    const glm::vec2 at         = positionOf(registry, helicopter);
    const Unit*     unit       = registry.tryGet<Unit>(helicopter);
    const float     cost = unit != nullptr && unit->def != nullptr ? static_cast<float>(unit->def->Cost) : 0.0f;
    // Checked before the deadline, so a flight both threatened and late gets the longer
    // kAfterThreat pause. A helicopter without a definition has cost 0, and any threat above zero
    // turns it back.
    if (perception.threatAt(world, at, 70.0f, ThreatHelicopter) > cost * 0.5f) {
        wing.endAirAssault(context, kAfterThreat);
        return;
    }
    if (now > wing.assaultDeadline) {
        wing.endAirAssault(context, kAfterSuccess);
        return;
    }
    // Keeps flying only while it is both more than 25 away and still under a MoveOrder. If the
    // order has ended short of the point, the riders are let out where the helicopter is.
    if (glm::length(at - wing.assaultPoint) > 25.0f && registry.allOf<MoveOrder>(helicopter)) return;
    appendOrder(context, CommandKind::Unload, {helicopter}, glm::vec2(0.0f));
    wing.assaultState    = 3;
    wing.assaultDeadline = now + kLandingTicks;
}

// Landed: the idle infantry at the point take the town. With none there (lost,
// or led off) no group is formed and the assault ends all the same.
void landAssault(AirWing& wing, AiContext& context, ArmyState& army) {
    const MatchWorld& world    = context.world;
    const Registry&   registry = world.registry;
    // Waits for an empty hold, but no longer than the landing deadline; after that it goes on with
    // whoever is on the ground.
    if (!registry.get<Cargo>(wing.assaultHelicopter).items.empty() && world.tickCount <= wing.assaultDeadline) return;

    std::vector<Entity> landed;
    registry.view<Unit, Owner, Transform>().each([&](Entity entity, const Unit& unit, const Owner& owner,
                                                     const Transform& t) {
        // The riders were not recorded, so any own idle infantry within 40 of the point is taken,
        // including some that never flew.
        if (owner.seat != context.seat || unit.def == nullptr || !unit.def->Infantry) return;
        if (!(glm::length(glm::vec2(t.x, t.z) - wing.assaultPoint) <= 40.0f)) return;
        if (hasMoveOrAttackOrder(registry, entity)) return;
        landed.push_back(entity);
    });
    if (!landed.empty()) army.formTownGroup(context, std::move(landed), wing.assaultTown);
    // Sends the helicopter home and frees the wing for the next assault, which may start
    // kAfterSuccess ticks from now.
    wing.endAirAssault(context, kAfterSuccess);
}

}  // namespace air_wing

void AirWing::runAirAssault(AiContext& context, Perception& perception, ArmyState& army) {
    // A persona without airmobile skips the whole state machine, the check for a lost helicopter
    // included.
    if (!(context.persona.airmobile > 0.0f)) return;
    MatchWorld&     world    = context.world;
    const Registry& registry = world.registry;
    const uint64_t  now      = world.tickCount;

    // A lost helicopter, or one that cannot carry, drops the assault.
    if (assaultState != 0 && (!registry.valid(assaultHelicopter) || !registry.allOf<Cargo>(assaultHelicopter))) {
        // Resets directly instead of through endAirAssault, so no move home is queued.
        air_wing::resetAssault(*this);
        nextAssault = now + air_wing::kAfterThreat;
        return;
    }

    // One phase is handled per call, and a phase that changes assaultState takes effect at the
    // next one. A new phase needs its own case here, or the default ends the assault.
    switch (assaultState) {
    case 0: air_wing::startAssault(*this, context, perception, army); break;
    case 1: air_wing::boardAssault(*this, context); break;
    case 2: air_wing::flyAssault(*this, context, perception); break;
    case 3: air_wing::landAssault(*this, context, army); break;
    default:  // a state no phase knows (a save's word) starts over
        endAirAssault(context, air_wing::kAfterSuccess);
        break;
    }
}

// The order home must be queued before the reset, which clears the helicopter's handle. The handle
// is tested first because the default case of runAirAssault may arrive here with any state. The
// delay counts from the current tick and replaces whatever nextAssault held.
void AirWing::endAirAssault(AiContext& context, uint64_t delay) {
    if (context.world.registry.valid(assaultHelicopter))
        air_wing::appendOrder(context, CommandKind::Move, {assaultHelicopter}, stagingPoint(context));
    air_wing::resetAssault(*this);
    nextAssault = context.world.tickCount + delay;
}

}  // namespace bkn
