// Two seats on Proving, 300 m apart and sent at each other by AttackMove, fight
// it out (twelve tanks and twelve rifle squads a side; then tanks, howitzers
// and cruise launchers): shots, impacts and deaths happen, every event at
// finite places; nothing but a projectile ends a tick dead; every unit's loss
// of health in a tick is exactly what the hostile impacts around it did (so no
// shot of its own side hurt it); no projectile flies on past its planned
// flight; and a second run of the same fight is the same tick by tick.

#include "sim/match_world.h"
#include "world/world_build.h"

#include "base/det_math.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/match_record.h"
#include "sim/match_event.h"
#include "sim/targets.h"
#include "world_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bkn {
namespace {

constexpr uint64_t kFightTickLimit = 5400;  // three minutes of play
// A projectile may outlive its planned flight by less than this (seconds).
constexpr float kFightFlightSlack = 0.2f;
// Open ground on the way from the river to Aldbury, 300 m apart.
const glm::vec2 kFightStarts[2] = {{670.0f, 360.0f}, {490.0f, 600.0f}};

// ---------------------------------------------------------------------------
// The tick-by-tick hash of units, turrets and projectiles
// ---------------------------------------------------------------------------

void fightHashTurret(test::ByteHash& h, const Turret& t) {
    h.value(t.yaw);
    h.value(t.prevYaw);
    h.value(t.reload);
    h.value(t.recoil);
    h.value(t.target);
    h.value(t.engaged);
    h.value(t.retargetTicks);
    h.value(t.shotCount);
    h.value(t.salvoCount);
    h.value(t.magazine);
    for (const TurretExtra& x : t.extra) {
        h.value(x.reload);
        h.value(x.salvoCount);
        h.value(x.target);
        h.value(x.engaged);
    }
    for (const TurretLine& l : t.lines) {
        h.value(l.yaw);
        h.value(l.reload);
        h.value(l.recoil);
        h.value(l.salvoCount);
        h.value(l.readyTime);
    }
    h.value(t.launcherNext);
}

void fightHashProjectile(test::ByteHash& h, const Projectile& p) {
    h.value(p.pos);
    h.value(p.prevPos);
    h.value(p.origin);
    h.value(p.aim);
    h.value(p.flightTime);
    h.value(p.elapsed);
    h.value(p.arcHeight);
    h.value(p.weapon);
    h.value(p.owner);
    h.value(p.shooter);
    h.value(p.homing);
    h.value(p.target);
    h.value(p.shotTarget);
    h.value(p.decoyChecked);
}

// Positions, headings, health, orders, turrets and projectiles in view order,
// then the tick's events.
uint32_t fightHash(Registry& registry, const std::vector<MatchEvent>& events) {
    test::ByteHash h;
    registry.view<Transform>().each([&](Entity e, Transform& t) {
        h.value(e);
        h.value(t.x);
        h.value(t.y);
        h.value(t.z);
        h.value(t.yaw);
        if (const Unit* u = registry.tryGet<Unit>(e)) h.value(u->speed);
        if (const Health* health = registry.tryGet<Health>(e)) h.value(health->hp);
        if (const MoveOrder* m = registry.tryGet<MoveOrder>(e)) {
            h.value(m->goal);
            h.value(m->attackMove);
            h.value(m->stuckTicks);
        } else {
            h.value(uint8_t{0xAA});
        }
        if (const AttackOrder* a = registry.tryGet<AttackOrder>(e)) h.value(a->target);
        if (const Turret* turret = registry.tryGet<Turret>(e)) fightHashTurret(h, *turret);
    });
    registry.view<Projectile>().each([&](Entity e, Projectile& p) {
        h.value(e);
        fightHashProjectile(h, p);
    });
    for (const MatchEvent& ev : events) {
        h.value(ev.kind);
        h.value(ev.position);
        h.value(ev.direction);
        h.value(ev.owner);
        h.value(ev.subject);
    }
    return h.h;
}

// ---------------------------------------------------------------------------
// Health accounting: each unit's loss against the impacts around it
// ---------------------------------------------------------------------------

struct FightHealth {
    Entity  entity = kNullEntity;
    int32_t seat   = -1;
    float   hp     = 0.0f;
};

// The least and the most an ordinary impact can take from a unit: the two differ
// only when the unit lies within a hair of the full-damage or the blast edge.
struct FightLoss {
    float least = 0.0f;
    float most  = 0.0f;
    bool  near  = false;  // within the blast radius
};

FightLoss ordinaryImpactLoss(const Registry& registry, const Rules& rules, const MatchEvent& impact, Entity unit) {
    constexpr float kFullReach = 0.3f;   // a direct hit: full damage
    constexpr float kHair      = 1e-4f;  // float noise at either edge
    const WeaponDef& weapon    = *impact.weapon;
    const float      radius    = registry.get<Body>(unit).radius;
    const float      blast     = weapon.Splash + kFullReach;
    const float      e         = std::max(0.0f, glm::length(impact.position - aimPoint(registry, unit)) - radius);
    const float      full      = weapon.Damage * armourFactor(registry, rules, weapon, unit);
    FightLoss        loss;
    if (e > blast + kHair) return loss;
    loss.near  = true;
    loss.most  = e <= kFullReach + kHair ? full : 0.5f * full;
    loss.least = e > blast - kHair ? 0.0f : (e <= kFullReach - kHair ? full : 0.5f * full);
    return loss;
}

// ---------------------------------------------------------------------------
// One fight
// ---------------------------------------------------------------------------

struct FightRun {
    bool                    startsOpen = false;  // both starts open to tanks and infantry, one reaching the other
    uint64_t                ticks      = 0;
    std::array<int64_t, 3>  eventKinds = {};     // shots, impacts, deaths
    std::array<int32_t, 2>  survivors  = {};
    int64_t                 hostileNear  = 0;    // impacts within blast reach of a hostile unit
    int64_t                 friendlyNear = 0;    // of a unit of the shooter's own or an allied seat
    int64_t                 projectiles  = 0;    // seen in flight
    std::vector<uint32_t>   hashes;              // one per tick
    std::string             firstLivingDead;     // the first entity found ending a tick at or below 0 hp
    std::string             firstWrongLoss;      // the first unit whose loss the hostile impacts do not explain
    std::string             firstOverdue;        // the first projectile past its planned flight
    std::string             firstNotFinite;      // the first event with a position or direction not finite
};

struct FightFlight {
    uint64_t firstTick  = 0;
    float    flightTime = 0.0f;  // as planned when first seen
};

// Takes the health of every unit before the projectiles phase and checks it
// after, while the dead are still there; watches every projectile's age.
class FightWatch final : public PhaseProfiler {
public:
    FightWatch(MatchWorld& world, FightRun& run) : world_(world), run_(run) {}

    void phase(const char* name) override {
        if (std::strcmp(name, "turrets") == 0) takeHealth();
        if (std::strcmp(name, "projectiles") == 0) {
            checkLosses();
            checkFlights();
        }
    }

private:
    MatchWorld&                      world_;
    FightRun&                        run_;
    std::vector<FightHealth>         before_;
    std::map<uint32_t, FightFlight>  flights_;  // by entity bits: a reused index has a new version

    void takeHealth() {
        before_.clear();
        world_.registry.view<Unit, Health, Owner, Body, Transform>().each(
            [&](Entity e, Unit&, Health& h, Owner& o, Body&, Transform&) { before_.push_back({e, o.seat, h.hp}); });
    }

    void checkLosses() {
        const Registry&  registry  = world_.registry;
        const Alliances  alliances = alliancesOf(registry);
        for (const FightHealth& unit : before_) {
            if (!registry.valid(unit.entity)) continue;
            float least = 0.0f, most = 0.0f;
            for (const MatchEvent& ev : world_.events) {
                if (ev.kind != EventImpact || ev.airborne || !ev.weapon || ev.superweapon) continue;
                const FightLoss loss = ordinaryImpactLoss(registry, world_.rules, ev, unit.entity);
                if (!loss.near) continue;
                if (ev.owner == unit.seat || alliances.allied(ev.owner, unit.seat)) {
                    ++run_.friendlyNear;
                    continue;
                }
                ++run_.hostileNear;
                least += loss.least;
                most += loss.most;
            }
            const float lost  = unit.hp - registry.get<Health>(unit.entity).hp;
            const float slack = 1e-3f * std::max(1.0f, unit.hp);
            if ((lost < least - slack || lost > most + slack) && run_.firstWrongLoss.empty()) {
                std::ostringstream what;
                what << "unit " << entityBits(unit.entity) << " of seat " << unit.seat << " lost " << lost
                     << " on tick " << world_.tickCount << "; the hostile impacts around it make " << least << " to "
                     << most;
                run_.firstWrongLoss = what.str();
            }
        }
    }

    void checkFlights() {
        Registry& registry = world_.registry;
        registry.view<Projectile>().each([&](Entity e, Projectile& p) {
            const auto [at, added] = flights_.try_emplace(entityBits(e), FightFlight{world_.tickCount, p.flightTime});
            if (added) ++run_.projectiles;
            const float age = static_cast<float>(world_.tickCount - at->second.firstTick + 1) * kTickSeconds;
            const bool  overdue = age > at->second.flightTime + kFightFlightSlack ||
                                 p.elapsed > p.flightTime + kFightFlightSlack || !std::isfinite(p.pos.x) ||
                                 !std::isfinite(p.pos.y) || !std::isfinite(p.pos.z);
            if (!overdue || !run_.firstOverdue.empty()) return;
            std::ostringstream what;
            what << "projectile " << entityBits(e) << " on tick " << world_.tickCount << ": " << age
                 << " s old, elapsed " << p.elapsed << " of a flight of " << p.flightTime << " s (planned "
                 << at->second.flightTime << " s) at " << p.pos.x << " " << p.pos.y << " " << p.pos.z;
            run_.firstOverdue = what.str();
        });
        std::erase_if(flights_, [&](const auto& f) { return !registry.valid(Entity{f.first}); });
    }
};

// Each seat's kinds, front rank first, each sent by its own AttackMove.
struct FightCase {
    const char*                             name;
    std::array<std::vector<const char*>, 2> kinds;
    int32_t                                 perKind;
    bool ownImpactsNearOwnUnits;  // the fight drops shells beside the shooters' own units
};

const FightCase kFightCases[] = {
    {"twelve tanks and twelve rifle squads a side", {{{"T72B", "RifleInfantry"}, {"M1A2", "RifleInfantry"}}}, 12,
     false},
    // Wide blasts and homing missiles: own units stand in reach of their side's impacts.
    {"tanks, howitzers and cruise launchers",
     {{{"T72B", "SelfPropelledGun", "CruiseLauncher"}, {"T72B", "SelfPropelledGun", "CruiseLauncher"}}}, 4, true},
};

class FightOnProving {
public:
    explicit FightOnProving(const FightCase& fight)
        : fight_(fight), world_(std::make_unique<MatchWorld>(test::shippedRules())) {
        const Rules&  rules = test::shippedRules();
        const MapDef* map   = rules.findMap("Proving");
        EXPECT_NE(map, nullptr);
        for (size_t seat = 0; seat < 2; ++seat)
            for (const char* id : fight.kinds[seat]) {
                kinds_[seat].push_back(rules.units.find(id));
                EXPECT_NE(kinds_[seat].back(), nullptr) << id;
            }
        if (!map) return;
        world_->playerCount = 2;
        buildMatchWorld(*world_, map->seed, false, map->widthCells, map);
    }

    bool ready() const {
        for (const std::vector<const UnitDef*>& side : kinds_)
            if (std::find(side.begin(), side.end(), nullptr) != side.end()) return false;
        return !world_->terrain.heights.empty();
    }

    void run(FightRun& run) {
        NavGrid& grid  = world_->navGrid;
        run.startsOpen = grid.canReach(kFightStarts[0], kFightStarts[1], 3.0f, MoveGround);
        for (size_t seat = 0; seat < 2; ++seat)
            for (const UnitDef* def : kinds_[seat])
                run.startsOpen = run.startsOpen && !grid.blockedAt(kFightStarts[seat], def->moveClass());
        for (int32_t seat = 0; seat < 2; ++seat) raise(seat);

        FightWatch watch(*world_, run);
        world_->profiler = &watch;
        for (uint64_t t = 0; t < kFightTickLimit && sideStanding(0) && sideStanding(1); ++t) step(run);
        world_->profiler = nullptr;
        for (int32_t seat = 0; seat < 2; ++seat) run.survivors[static_cast<size_t>(seat)] = unitsOf(seat);
        run.ticks = world_->tickCount;
    }

private:
    const FightCase&                           fight_;
    std::unique_ptr<MatchWorld>                world_;
    std::array<std::vector<const UnitDef*>, 2> kinds_;
    std::array<std::vector<Entity>, 2>         fighters_;  // the units raised here

    // Each kind in rows of four facing the enemy (infantry 5 m apart, vehicles
    // 12 m), each block behind the one before.
    void raise(int32_t seat) {
        const glm::vec2 at    = kFightStarts[seat];
        const glm::vec2 to    = kFightStarts[1 - seat];
        const glm::vec2 d     = glm::normalize(to - at);
        const glm::vec2 side  = glm::vec2(d.y, -d.x);
        const float     yaw   = detAtan2(d.x, d.y);
        float           depth = 0.0f;
        for (const UnitDef* def : kinds_[static_cast<size_t>(seat)]) {
            const float         spacing = def->Infantry ? 5.0f : 12.0f;
            std::vector<Entity> units;
            for (int32_t i = 0; i < fight_.perKind; ++i) {
                const float     across = static_cast<float>(i % 4) - 1.5f;
                const float     back   = depth + spacing * static_cast<float>(i / 4);
                const glm::vec2 spot   = at + side * (spacing * across) - d * back;
                units.push_back(
                    world_->createUnit(*def, seat, world_->navGrid.nearestPassable(spot, def->moveClass()), yaw));
            }
            depth += spacing * static_cast<float>((fight_.perKind + 3) / 4) + 16.0f;
            std::vector<Entity>& fighters = fighters_[static_cast<size_t>(seat)];
            fighters.insert(fighters.end(), units.begin(), units.end());
            Command c;
            c.kind  = CommandKind::AttackMove;
            c.seat  = seat;
            c.units = units;
            c.point = to;
            world_->pendingCommands.push_back(c);
        }
    }

    // Of the seat's fighters (the map has units of its own on the seats).
    int32_t unitsOf(int32_t seat) const {
        const std::vector<Entity>& side = fighters_[static_cast<size_t>(seat)];
        return static_cast<int32_t>(
            std::count_if(side.begin(), side.end(), [&](Entity e) { return world_->registry.valid(e); }));
    }
    bool sideStanding(int32_t seat) const { return unitsOf(seat) > 0; }

    void step(FightRun& run) {
        world_->tick(kTickSeconds);
        Registry& registry = world_->registry;
        for (const MatchEvent& ev : world_->events) {
            if (ev.kind >= EventShot && ev.kind <= EventDeath) ++run.eventKinds[static_cast<size_t>(ev.kind)];
            const bool finite = std::isfinite(ev.position.x) && std::isfinite(ev.position.y) &&
                                std::isfinite(ev.position.z) && std::isfinite(ev.direction.x) &&
                                std::isfinite(ev.direction.y) && std::isfinite(ev.direction.z);
            if (finite || !run.firstNotFinite.empty()) continue;
            std::ostringstream what;
            what << "an event of kind " << ev.kind << " on tick " << world_->tickCount;
            run.firstNotFinite = what.str();
        }
        run.hashes.push_back(fightHash(registry, world_->events));
        world_->events.clear();
        if (!run.firstLivingDead.empty()) return;
        registry.view<Health, Transform>().each([&](Entity e, Health& h, Transform&) {
            if (h.hp > 0.0f || registry.allOf<Projectile>(e) || !run.firstLivingDead.empty()) return;
            std::ostringstream what;
            what << "entity " << entityBits(e) << " with " << h.hp << " hp after tick " << world_->tickCount;
            run.firstLivingDead = what.str();
        });
    }
};

FightRun fightOnce(const FightCase& fight) {
    FightRun       run;
    FightOnProving proving(fight);
    if (proving.ready()) proving.run(run);
    return run;
}

// Each fight runs twice (it takes a second or so): the rules are checked on the
// first run, and the second must match it tick by tick.
TEST(ProvingFight, TwoSeatsFightByTheRulesAndTheSameEveryRun) {
    for (const FightCase& fight : kFightCases) {
        SCOPED_TRACE(fight.name);
        const FightRun run = fightOnce(fight);
        ASSERT_TRUE(run.startsOpen);
        ASSERT_FALSE(run.hashes.empty());
        EXPECT_GT(run.eventKinds[EventShot], 0);
        EXPECT_GT(run.eventKinds[EventImpact], 0);
        EXPECT_GT(run.eventKinds[EventDeath], 0);
        EXPECT_TRUE(run.ticks == kFightTickLimit || run.survivors[0] == 0 || run.survivors[1] == 0)
            << run.ticks << " ticks, " << run.survivors[0] << " and " << run.survivors[1] << " units left";
        EXPECT_EQ(run.firstLivingDead, "");
        EXPECT_EQ(run.firstNotFinite, "");

        EXPECT_GT(run.hostileNear, 0);
        if (fight.ownImpactsNearOwnUnits) {
            EXPECT_GT(run.friendlyNear, 0);
        }
        EXPECT_EQ(run.firstWrongLoss, "");
        EXPECT_GT(run.projectiles, 0);
        EXPECT_EQ(run.firstOverdue, "");

        const FightRun second = fightOnce(fight);
        ASSERT_EQ(second.hashes.size(), run.hashes.size());
        for (size_t t = 0; t < run.hashes.size(); ++t)
            ASSERT_EQ(second.hashes[t], run.hashes[t]) << "the runs part on tick " << t + 1;
    }
}

}  // namespace
}  // namespace bkn
