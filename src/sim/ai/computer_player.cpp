// A computer player's set-up, enemy choice, think order and roles.
//
// Index
//   [SECTION] Set-up
//   [SECTION] Enemy choice
//   [SECTION] Tick
//   [SECTION] Roles

#include "sim/ai/computer_player.h"

#include "data/ai_roles.h"
#include "data/rules.h"
#include "sim/match_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Set-up
// ---------------------------------------------------------------------------

namespace {

// Plays one computer seat from inside the match tick. The first tick runs the set-up, which
// settles the difficulty, persona and enemy and copies their numbers into value records that the
// later stages read through an AiContext. After that, three countdowns drive the work: the think,
// the town stage and the periodic wave check. Within a think, perception is refreshed first
// because the economy, army, air wing and allies stages are all handed its result. The role
// functions at the end sort structure and unit definitions into roles, which the economy planner
// uses to choose and count buildings.
const AIPersonaDef* firstPersonaOfData(const Rules& rules) {
    for (const AIPersonaDef* p : rules.personaOrder)
        if (p != nullptr) return p;
    return nullptr;
}

// The difficulty's personas that exist, in its order; every persona when none does.
std::vector<const AIPersonaDef*> personaCandidates(const Rules& rules, const DifficultyDef* difficulty) {
    std::vector<const AIPersonaDef*> candidates;
    if (difficulty != nullptr)
        for (const std::string& name : difficulty->Personas)
            if (const AIPersonaDef* p = rules.findPersona(name)) candidates.push_back(p);
    if (candidates.empty())
        for (const AIPersonaDef* p : rules.personaOrder)
            if (p != nullptr) candidates.push_back(p);
    return candidates;
}

// A persona id that the rules know wins outright; an unknown id falls through to the seed as if
// none were given. Null comes back only when the rules hold no persona at all, so callers must
// test for it.
const AIPersonaDef* choosePersona(const Rules& rules, const DifficultyDef* difficulty, const std::string& personaId,
                                  uint32_t seed) {
    if (!personaId.empty())
        if (const AIPersonaDef* named = rules.findPersona(personaId)) return named;
    const std::vector<const AIPersonaDef*> candidates = personaCandidates(rules, difficulty);
    if (candidates.empty()) return nullptr;
    // Seed 0 takes the first persona in data order, even when the difficulty lists others.
    if (seed == 0) return firstPersonaOfData(rules);
    // The low three bits are dropped, so seeds 1 to 7 share the first candidate. With three
    // candidates, seed 45 gives 45 >> 3 = 5, and 5 % 3 picks the third.
    return candidates[(seed >> 3) % candidates.size()];
}

// Both starts near water that ships can sail between.
bool startsShareSea(MatchWorld& world, int32_t seat, int32_t enemy) {
    if (!seatInRange(seat) || !seatInRange(enemy)) return false;
    NavGrid&        grid       = world.navGrid;
    const glm::vec2 ownStart   = world.starts[static_cast<size_t>(seat)];
    const glm::vec2 enemyStart = world.starts[static_cast<size_t>(enemy)];
    const glm::vec2 ownWater   = grid.nearestPassable(ownStart, MoveShip);
    const glm::vec2 enemyWater = grid.nearestPassable(enemyStart, MoveShip);
    // The points found are tested again before use, because a start with no water for ships can
    // still yield a point that ships cannot enter.
    if (grid.isBlocked(grid.cellOf(ownWater), MoveShip) || grid.isBlocked(grid.cellOf(enemyWater), MoveShip))
        return false;
    // Written as negated comparisons so that a NaN distance also fails. The seat's own water must
    // be closer than 200, while the enemy's may be up to 250 away.
    if (!(glm::length(ownWater - ownStart) < 200.0f) || !(glm::length(enemyWater - enemyStart) < 250.0f)) return false;
    return grid.canReach(ownWater, enemyWater, 10.0f, MoveShip);
}

void copyDifficulty(const DifficultyDef& d, DifficultyValues& v) {
    v.thinkPeriod  = d.Think;
    v.retreat      = d.Retreat;
    v.focusFire    = d.FocusFire;
    v.standOff     = d.StandOff;
    v.scout        = d.Scout;
    v.counterBuild = d.CounterBuild;
    v.trucks       = d.Trucks;
    v.builders     = d.Builders;
}

void copyPersona(const AIPersonaDef& p, PersonaValues& v) {
    v.attackRatio = p.AttackRatio;
    v.homeGuard   = p.HomeGuard;
    v.raidEvery   = p.RaidEvery;
    v.prongs      = p.Prongs;
    v.towns       = p.Towns;
    v.economy     = p.Economy;
    v.air         = p.Air;
    v.airmobile   = p.Airmobile;
    v.navy        = p.Navy;
    v.defences    = p.Defences;
    v.maxDefences = p.MaxDefences;
    v.powerMargin = p.PowerMargin;
    v.expand      = p.Expand;
    v.raze        = p.Raze;
    // The reader refuses unknown role names; a record made elsewhere may still hold one.
    for (const std::string& word : p.Opening)
        if (const int role = buildingRoleOf(word); role >= 0) v.openingRoles.push_back(role);
    // Roles the persona does not list keep the neutral factor 1. If a role is listed twice, the
    // later factor stands.
    v.mix.assign(static_cast<size_t>(kRoleCount), 1.0f);
    for (const RoleFactor& pair : p.Mix)
        if (const int role = unitRoleOf(pair.role); role >= 0 && role < kRoleCount)
            v.mix[static_cast<size_t>(role)] = pair.factor;
}

// The wave timer in ticks, truncated; held to 0..2^62 so that any timer casts
// soundly and the first-wave tick cannot wrap.
uint64_t waveDelayTicks(float waveTimer) {
    constexpr float kMostTicks = 4611686018427387904.0f;  // 2^62
    float           ticks      = waveTimer * 30.0f;
    // The negated test catches NaN as well as negative values, neither of which may reach the cast
    // to an unsigned type.
    if (!(ticks >= 0.0f)) ticks = 0.0f;
    ticks = std::min(ticks, kMostTicks);
    return static_cast<uint64_t>(ticks);
}

}  // namespace

void ComputerPlayer::setUp(MatchWorld& world) {
    if (!seatInRange(seat)) return;
    const Rules& rules = world.rules;

    // The order matters here: the persona choice reads the difficulty's list, and the water test
    // below needs the enemy that pickNearestEnemy has just set.
    difficulty = difficultyId.empty() ? nullptr : rules.findDifficulty(difficultyId);
    persona    = choosePersona(rules, difficulty, personaId, seed);
    pickNearestEnemy(world);

    // The fallback is taken as it is: its own water need is not checked again.
    if (persona != nullptr && persona->NeedsWater && !startsShareSea(world, seat, enemy)) {
        const AIPersonaDef* fallback = persona->Fallback.empty() ? nullptr : rules.findPersona(persona->Fallback);
        persona = fallback != nullptr ? fallback : firstPersonaOfData(rules);
    }

    // Both records are reset before copying, since copyPersona appends to openingRoles and a
    // second set-up would otherwise double the list. Without a difficulty or persona, the defaults
    // in the header stand.
    difficultyValues = DifficultyValues{};
    personaValues    = PersonaValues{};
    if (difficulty != nullptr) copyDifficulty(*difficulty, difficultyValues);
    if (persona != nullptr) copyPersona(*persona, personaValues);

    const float difficultyWaves = difficulty != nullptr ? difficulty->Waves : 1.0f;
    // The two factors multiply, so a difficulty at 1.2 with a persona at 1.5 gives waves 1.8 times
    // the size. A missing record counts as 1.
    army.waveSizeFactor         = difficultyWaves * (persona != nullptr ? persona->Waves : 1.0f);

    // The added delay comes unchecked from difficulties, set-ups and replays: a NaN adds nothing.
    float delay = persona != nullptr && persona->FirstWave >= 0.0f ? persona->FirstWave : rules.ai.FirstWave;
    delay += std::isnan(aiDelay) ? 0.0f : aiDelay;
    if (std::isnan(delay)) delay = 0.0f;  // inf less inf
    // The first wave check comes no sooner than 30 seconds in, even with a negative added delay.
    waveTimer                 = std::max(delay, 30.0f);
    const uint64_t delayTicks = waveDelayTicks(waveTimer);
    // The mark lies 30 ticks, one second, before the timer runs out: a 30 s timer gives 900 ticks,
    // so the mark is 870 ticks from now. The min keeps the unsigned subtraction from wrapping.
    army.firstWaveTick        = world.tickCount + delayTicks - std::min<uint64_t>(delayTicks, 30);

    setUpDone = true;
}

// ---------------------------------------------------------------------------
// [SECTION] Enemy choice
// ---------------------------------------------------------------------------

void ComputerPlayer::pickNearestEnemy(const MatchWorld& world) {
    // Distance is measured between start positions, not between present bases, so the answer
    // changes only when alliances or defeats do.
    if (!seatInRange(seat)) return;
    const std::array<uint8_t, 8> groups   = world.alliances();
    const uint8_t                ownGroup = groups[static_cast<size_t>(seat)];
    const glm::vec2              ownStart = world.starts[static_cast<size_t>(seat)];

    int32_t nearest = -1, lastHostile = -1;
    float   nearestDistance = 0.0f;
    for (int32_t other = 0; other < world.seatsInPlay(); ++other) {
        if (other == seat || groups[static_cast<size_t>(other)] == ownGroup) continue;
        lastHostile = other;
        if (world.isPlayerDefeated(other)) continue;
        const float distance = glm::length(world.starts[static_cast<size_t>(other)] - ownStart);
        // The strict comparison keeps the lower seat number when two enemies are equally far,
        // which makes the choice repeatable.
        if (nearest < 0 || distance < nearestDistance) {
            nearest         = other;
            nearestDistance = distance;
        }
    }
    // When every hostile seat is defeated, the last one found still serves as the enemy. With no
    // hostile seat at all, the earlier value is left alone.
    if (nearest >= 0)
        enemy = nearest;
    else if (lastHostile >= 0)
        enemy = lastHostile;
}

// ---------------------------------------------------------------------------
// [SECTION] Tick
// ---------------------------------------------------------------------------

void ComputerPlayer::tick(MatchWorld& world, float dt) {
    // A seat past the eight seat records (a replay's, say) has nothing to play.
    if (!seatInRange(seat)) return;
    if (!setUpDone) setUp(world);
    const AISettings& ai = world.rules.ai;
    PhaseProfiler* const profiler = world.profiler;
    auto stageDone = [&](const char* stage) {
        if (profiler) profiler->aiStage(seat, stage);
    };

    // The think timer starts at 0, so the first tick thinks at once. When it runs out it is set to
    // the full period, not topped up, so any overshoot is dropped.
    thinkTimer -= dt;
    army.armyTimer -= dt;
    if (thinkTimer <= 0.0f) {
        thinkTimer = difficultyValues.thinkPeriod;
        pickNearestEnemy(world);
        // The context holds the enemy by value, so it must be built after pickNearestEnemy or the
        // stages would act on the old enemy.
        AiContext context{world, seat, enemy, difficultyValues, personaValues};
        perception.update(world, seat, enemy);
        stageDone("perception");
        const int32_t waveSize = army.waveSize(ai);
        economy.think(context, perception, waveSize);
        stageDone("economy");
        army.defendBase(context, perception);
        stageDone("base defence");
        army.runScout(context, perception);
        stageDone("scout");
        fireSuperweapons(context);
        stageDone("superweapons");
        army.runRepairs(context);
        stageDone("repairs");
        army.upkeepGroups(context, perception);
        stageDone("group upkeep");
        army.manageArmy(context, perception);
        stageDone("army check");
        airWing.think(context, perception, army);
        stageDone("air wing");
        allies.update(context, perception, army);
        stageDone("allies");
        // A counter-attack needs an earlier wave, a positive CounterAttack setting and a clear
        // lead in losses. With the setting at 1000, enemy losses of 1200 pass against own losses
        // of 800 (1.5 * 800 = 1200) but not against 900 (1350).
        if (army.wavesLaunched > 0 && ai.CounterAttack > 0.0f && perception.enemyLosses >= ai.CounterAttack &&
            perception.enemyLosses >= 1.5f * perception.ownLosses) {
            army.considerWave(context, perception, true);
            stageDone("counter-attack");
        }
        stageDone("think");
    }

    // This stage and the wave check run on their own timers and use the perception left by the
    // latest think, which may be from an earlier tick.
    townTimer -= dt;
    if (townTimer <= 0.0f) {
        townTimer = 20.0f;
        AiContext context{world, seat, enemy, difficultyValues, personaValues};
        army.tendTowns(context, perception);
        stageDone("towns");
    }

    waveTimer -= dt;
    if (waveTimer <= 0.0f) {
        waveTimer = ai.WaveInterval;
        AiContext context{world, seat, enemy, difficultyValues, personaValues};
        army.considerWave(context, perception, false);
        stageDone("wave check");
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Roles
// ---------------------------------------------------------------------------

namespace {

// The role of a production structure, from the first unit the data makes there.
BuildingRole productionRole(const UnitDef* firstUnit) {
    if (firstUnit == nullptr) return BuildingRole::VehicleWorks;
    if (firstUnit->Naval) return firstUnit->deepWater ? BuildingRole::Shipyard : BuildingRole::Dockyard;
    // Jet is tested before Air because a jet can carry both flags and would otherwise be taken for
    // a helicopter.
    if (firstUnit->Jet) return BuildingRole::Airfield;
    if (firstUnit->Air) return BuildingRole::Helipad;
    if (firstUnit->Infantry) return BuildingRole::Barracks;
    return BuildingRole::VehicleWorks;
}

}  // namespace

// The first matching test decides, so the order is the rule. A faction's start building is its HQ
// even when it is armed or makes units, and the same definition may have another role for a
// different faction.
BuildingRole buildingRoleFor(const Rules& rules, const BuildingDef& def, const FactionDef* faction) {
    if (rules.startBuildingFor(faction) == &def) return BuildingRole::HQ;
    if (def.Superweapon != nullptr) return BuildingRole::Superweapon;
    if (def.Weapon != nullptr) return BuildingRole::Defence;

    const UnitDef* firstUnit = nullptr;
    for (const UnitDef* u : rules.producibleUnits) {
        if (u != nullptr && u->BuiltAt == &def) {
            firstUnit = u;
            break;
        }
    }
    // A structure that makes units and also takes supplies counts as a depot. One flagged as a
    // producer without any listed unit becomes vehicle works.
    if (firstUnit != nullptr || def.producesUnits)
        return def.SupplyDepot ? BuildingRole::Depot : productionRole(firstUnit);

    if (def.SupplyDepot) return BuildingRole::Depot;
    if (def.Repairs == RepairsInfantry) return BuildingRole::Hospital;
    if (def.Power <= 0) return BuildingRole::Other;
    return BuildingRole::Power;
}

// Unarmed units, harvesters and builders are sorted out first, so every test below may read the
// weapon without a null check.
UnitRole unitRoleFor(const UnitDef& def) {
    const WeaponDef* weapon = def.primaryWeapon;
    if (weapon == nullptr || def.HarvestLoad > 0 || def.Builder)
        return def.Air && def.Capacity > 0 ? UnitRole::Transport : UnitRole::Support;
    if (def.Naval) return def.deepWater ? UnitRole::Ship : UnitRole::Boat;
    if (def.Jet) return weapon->hitsGround ? UnitRole::Striker : UnitRole::Fighter;
    if (def.Air) return UnitRole::Gunship;
    if (def.Infantry) return weapon->hitsGround ? UnitRole::Infantry : UnitRole::InfantryAA;
    if (!weapon->hitsGround) return UnitRole::AA;
    // Reached only by ground vehicles that can hit ground targets. A minimum range or an arcing
    // shot marks artillery, and this outranks carrying passengers or hitting helicopters.
    if (weapon->MinRange > 0.0f || weapon->Arc) return UnitRole::Artillery;
    if (def.Capacity > 0 || weapon->hitsHelicopters) return UnitRole::Fighting;
    return UnitRole::Tank;
}

}  // namespace bkn
