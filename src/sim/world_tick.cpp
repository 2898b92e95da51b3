// One fixed step of the match through its named phases, always in the same order.
// Phases whose systems are not built yet still run and name themselves.

#include "sim/match_world.h"

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "sim/air_picture.h"
#include "sim/deaths.h"
#include "sim/group_move.h"
#include "sim/jets.h"
#include "sim/movement.h"
#include "sim/projectiles.h"
#include "sim/turrets.h"

#include <algorithm>
#include <cstdio>

namespace bkn {

namespace {

// A ping lives this many ticks (30 s).
constexpr uint64_t kPingLifeTicks = 900;
// The fog is redrawn on ticks 1, 6, 11, ...: six times a second.
constexpr uint64_t kFogTickPeriod = 5;

// Use equal to supply is still enough, and a seat not in play is never short.
bool shortOfPower(const MatchWorld& w, int32_t seat) {
    if (seat < 0 || seat >= w.seatsInPlay()) return false;
    const SeatState& s = w.seats[static_cast<size_t>(seat)];
    return s.powerUsed > s.powerMade;
}

void chargeSuperweapons(MatchWorld& w, float dt) {
    // A mission may hold every charge until its SuperweaponsFrom time.
    const MissionDef* mission = w.missionRuntime.mission;
    // While held, charges stand still rather than fall. Without a mission there is no hold.
    if (mission != nullptr && mission->superweaponsFrom > w.missionRuntime.clock) return;
    w.registry.view<SuperCharge, Building, Owner>().each([&](Entity e, SuperCharge& c, Building& b, Owner& o) {
        if (w.registry.allOf<Construction>(e) || !b.def || !b.def->Superweapon) return;
        // A shortage only pauses the charge; what has been gathered is kept.
        if (shortOfPower(w, o.seat) && !w.registry.allOf<SelfPowered>(e)) return;
        // The cap makes a full charge exactly ChargeTime, however dt divides it.
        c.charge = std::min(c.charge + dt, b.def->Superweapon->ChargeTime);
    });
}

// Has to run after updateMovement, so that any shift made in the same tick is undone before fog
// and turrets read the position.
void holdImmobileUnits(MatchWorld& w) {
    w.registry.view<Immobile, Transform, Unit>().each([&](Entity e, Immobile& pin, Transform& t, Unit& u) {
        w.registry.remove<MoveOrder, Path>(e);
        t       = Transform{pin.x, pin.y, pin.z, pin.yaw};
        u.speed = 0.0f;
    });
}

// Pays the full cost of each queued unit. It must run before removeDeadEntities, while the queue
// can still be read, and before killLeavers, so that factories lost only because their seat leaves
// pay nothing back.
void refundDeadFactories(MatchWorld& w) {
    w.registry.view<Health, Owner, ProductionQueue>().each([&](Entity, Health& h, Owner& o, ProductionQueue& q) {
        if (h.hp > 0.0f) return;
        if (o.seat >= 0 && o.seat < kSeatCount)
            for (const UnitDef* def : q.queue)
                if (def) w.seats[static_cast<size_t>(o.seat)].addMoney(def->Cost);
        // Emptying the queue keeps a second pass over the same factory from paying twice.
        q.queue.clear();
    });
}

// Only sets health to zero, leaving the removal to removeDeadEntities, which tick() calls next, so
// leavers go the same way as other dead.
void killLeavers(MatchWorld& w) {
    for (const int32_t seat : w.leavingSeats)
        w.registry.view<Owner, Health>().each([&](Entity, Owner& o, Health& h) {
            if (o.seat == seat) h.hp = 0.0f;
        });
    w.leavingSeats.clear();
}

}  // namespace

// Called after the work it names, so a name closes a phase rather than opening it.
void MatchWorld::runPhase(const char* name) {
    if (profiler) profiler->phase(name);
}

void MatchWorld::tick(float dt) {
    if (!registry.ctx().contains<Alliances>()) updateAlliances();
    // Raised before anything else uses it, so the whole step, recorded commands included, shares
    // the new number.
    ++tickCount;
    navGrid.expandedNodes = 0;
    // A ping made on tick 100 is still there on tick 1000 and goes on tick 1001.
    std::erase_if(pings, [&](const Ping& p) { return tickCount - p.tick > kPingLifeTicks; });
    runPhase("start");

    // Copies what is pending before the computer players and the mission run; anything queued
    // later in the step is not in this copy.
    if (recorder)
        for (const Command& c : pendingCommands) recorder->commands.push_back({tickCount, c});

    for (ComputerPlayer& player : computerPlayers) {
        player.tick(*this, dt);
        char name[24];
        // Seats count from 0 but names from 1, so seat 0 shows as "ai p1".
        std::snprintf(name, sizeof name, "ai p%d", static_cast<int>(player.seat) + 1);
        runPhase(name);
    }

    updateMission(dt);
    runPhase("mission");

    advanceGroupRoutes(registry, navGrid);
    executeCommands();
    updateStandingOrders();
    runPhase("commands");

    updateBuilders();
    updateConstruction(dt);
    updatePower();
    updateProduction(*this, dt);
    updateHarvesters(*this, dt);
    updateBoarding(*this);
    updateEntraining();
    updateJetBases(*this, dt);
    updateServices(dt);
    updateBridgeWork(dt);
    updateTowns();
    updateTrains(dt);
    chargeSuperweapons(*this, dt);
    runPhase("economy");

    updateMovement(registry, terrain, navGrid, rules, dt, tickCount);
    flattenFences();
    holdImmobileUnits(*this);
    runPhase("movement");

    // Exposure runs down every tick, but seenBy changes only with the fog: a submarine whose
    // exposure ends on tick 7 stays visible to all until tick 11.
    registry.view<Submerged>().each([&](Entity, Submerged& s) { s.exposure = std::max(0.0f, s.exposure - dt); });
    if (tickCount % kFogTickPeriod == 1) fog.update(registry);
    runPhase("visibility");

    // Worked out once, after the economy phase has updated power, so that the air picture and the
    // turrets act on the same answer.
    LowPowerFlags lowPower = {};
    for (int32_t seat = 0; seat < kSeatCount; ++seat) lowPower[static_cast<size_t>(seat)] = shortOfPower(*this, seat);
    rebuildAirPicture(registry, lowPower, rules.game.RadarBonus);
    updateTurrets(registry, rules, terrain, navGrid, fog, lowPower, dt, events);
    runPhase("turrets");

    updateProjectiles(registry, rules, terrain, navGrid, dt, events);
    updateTownBuildings();
    updateBridges();
    runPhase("projectiles");

    refundDeadFactories(*this);
    killLeavers(*this);
    removeDeadEntities(registry, navGrid, events);
    runPhase("deaths");
}

}  // namespace bkn
