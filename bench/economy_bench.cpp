// The match economy at full stretch on a generated 2048 m map: 8 seats, each
// with 20 finished structures (power plants, a supply depot, vehicle works,
// barracks and a helipad kept busy by QueueUnit, repair depots, a field
// hospital, a radar, defences), 8 supply trucks hauling from the caches by its
// base, engineer trucks that build a power plant, see it sold and build it
// again and repair what a raid damaged, tanks and soldiers sent to be repaired
// and healed, and two transports that load and unload six soldiers each.
// Losses keep every seat near 80 units. Prints ticks per second of the whole
// tick and of each phase beside real time (30 ticks a second), the economy
// phase against its share of a tick's budget, each economy system's share of
// the phase (timed on copies of the world, one forked child per sample, so the
// match itself runs untouched), and peak memory.
//
//   bkn_economy_bench [ticks] [data folder]    one core (pinned after the world build)
//   bkn_economy_bench --all-cores ...          every core
//
// [SECTION] Phase timing
// [SECTION] The map
// [SECTION] The bases
// [SECTION] The seats' orders
// [SECTION] Economy systems, timed on a copy
// [SECTION] Main

#include "benches.h"
#include "bench_support.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "defs/map_def.h"
#include "sim/match_record.h"
#include "sim/match_world.h"
#include "world/world_build.h"

namespace economy_bench {

using namespace bkn;
using Clock = std::chrono::steady_clock;

// Even seats take the first entry of the faction, tank and carrier pairs and odd seats the second,
// so eight seats give four of each side. The seat-to-angle step in seatHome and the per-seat tick
// offsets in giveOrders both depend on this count.
constexpr int32_t kSeats         = 8;
constexpr int32_t kDefaultTicks  = 10000;  // 333 s of play
constexpr float   kRealTimeTicks = 30.0f;
// Comes to about 1.67 ms. The report compares it with the larger of the economy phase's wall-clock
// and CPU time, so both have to stay under it.
constexpr double  kEconomyGoalMs = 1000.0 / 30.0 * 0.05;  // 5 % of a tick's 33.3 ms
constexpr float   kMapSide       = 2048.0f;
// The centre is at 1024, so a home on an axis lies 324 m from the map's edge. The caches stand 125
// m further out, which leaves about 199 m. Neighbouring homes are about 536 m apart.
constexpr float   kBaseRing      = 700.0f;  // metres from the map's centre to each seat's base
constexpr int32_t kSeatMoney     = 1000000000;
constexpr uint64_t kWarmUpTicks  = 30;  // the first second: every truck's first route, search memory first touched

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// ---------------------------------------------------------------------------
// [SECTION] Phase timing
// ---------------------------------------------------------------------------

const char* const kPhaseNames[] = {"start",      "mission", "commands",    "economy", "movement",
                                   "visibility", "turrets", "projectiles", "deaths"};
constexpr size_t  kPhases       = std::size(kPhaseNames);
// Must stay the position of "economy" in kPhaseNames. PhaseClock and the final report both index
// by it, so a phase added before it shifts this number too.
constexpr size_t  kEconomyPhase = 3;

// Seconds from the call of the tick (or the last phase) to each phase's hook,
// by the wall clock and in the process's CPU time.
class PhaseClock final : public PhaseProfiler {
public:
    // Both totals grow with every hooked tick, timed or not. The run therefore copies them as soon
    // as the timed ticks end, before it plays on between the samples.
    std::array<double, kPhases> seconds    = {};
    std::array<double, kPhases> cpuSeconds = {};
    double                      lastEconomy = 0.0, lastEconomyCpu = 0.0;  // of the latest tick

    // Call this right before the tick. Without it the first phase would also be charged for
    // whatever ran since the last hook, such as giving orders and counting events.
    void begin() {
        last_    = Clock::now();
        lastCpu_ = bench::processCpuSeconds();
    }
    // Charges the time since the previous mark to the phase named here, so the hook has to come
    // when that phase's work is done. A name missing from kPhaseNames adds to no total, but the
    // mark still moves on, so its time does not leak into the next phase.
    void phase(const char* name) override {
        const Clock::time_point now = Clock::now();
        const double            cpu = bench::processCpuSeconds();
        const double            s   = std::chrono::duration<double>(now - last_).count();
        for (size_t i = 0; i < kPhases; ++i)
            if (std::strcmp(name, kPhaseNames[i]) == 0) {
                seconds[i] += s;
                cpuSeconds[i] += cpu - lastCpu_;
                // Overwritten and not summed, so that after the tick the caller can read what this
                // one tick's economy cost and look for the slowest.
                if (i == kEconomyPhase) {
                    lastEconomy    = s;
                    lastEconomyCpu = cpu - lastCpu_;
                }
            }
        // Uses the time read on entry, so the name search above counts towards the next phase and
        // no wall-clock time falls between two phases.
        last_    = now;
        lastCpu_ = cpu;
    }

private:
    Clock::time_point last_;
    double            lastCpu_ = 0.0;
};

// ---------------------------------------------------------------------------
// [SECTION] The map
// ---------------------------------------------------------------------------

glm::vec2 seatHome(int32_t seat) {
    // Seats are spread evenly by angle, 45 degrees apart: seat 0 at (1724, 1024), seat 2 at (1024,
    // 1724).
    const float a = 6.2831853f * static_cast<float>(seat) / static_cast<float>(kSeats);
    return glm::vec2(kMapSide * 0.5f) + kBaseRing * glm::vec2(std::cos(a), std::sin(a));
}

// Away from the map's centre, and to its left.
glm::vec2 seatOutward(int32_t seat) { return glm::normalize(seatHome(seat) - glm::vec2(kMapSide * 0.5f)); }
glm::vec2 seatSide(int32_t seat) {
    const glm::vec2 o = seatOutward(seat);
    // A quarter turn of the outward direction, still of length one. For seat 0, outward (1, 0)
    // gives (0, 1). Layouts written as home + out * a + side * b therefore look the same from
    // every seat.
    return {-o.y, o.x};
}

// 2048 m of gentle rolling ground, eight starts on a ring and three large
// caches beyond each base.
MapDef economyMap() {
    MapDef map;
    map.id         = "EconomyBench";
    map.name       = "Generated 2048 m";
    map.seed       = 4711u;
    // Cells are 2 m wide, as the height loop below shows, so 1024 of them make the 2048 m that
    // kMapSide states. The two must change together.
    map.widthCells = 1024;
    map.players    = kSeats;
    map.border     = true;
    const int32_t columns = map.gridColumns(), rows = map.gridRows();
    // Stored row by row with gridColumns() entries to a row. The index in the loop below relies on
    // that same width.
    map.heights.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t col = 0; col < columns; ++col) {
            const float x = 2.0f * static_cast<float>(col), z = 2.0f * static_cast<float>(row);
            // The waves add at most 1.5 and 1 to the base of 4, so heights stay between 1.5 and
            // 6.5 m. They depend on position alone, which makes the ground identical on every run.
            map.heights[static_cast<size_t>(row) * columns + col] =
                4.0f + 1.5f * std::sin(x / 97.0f) * std::cos(z / 131.0f) + std::sin((x + z) / 211.0f);
        }
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        const glm::vec2 home = seatHome(seat), out = seatOutward(seat), side = seatSide(seat);
        // Pushed in seat order, so the index of a start is the seat's number.
        map.starts.push_back({home.x, home.y});
        for (int32_t k = -1; k <= 1; ++k) {
            // Three caches in a row across the outward direction, 45 m apart. Seat 0, with its
            // home at (1724, 1024), gets them at x = 1849 and y = 979, 1024 and 1069.
            const glm::vec2 c = home + out * 125.0f + side * (45.0f * static_cast<float>(k));
            map.caches.push_back({c.x, c.y, 200000});
        }
    }
    return map;
}

// ---------------------------------------------------------------------------
// [SECTION] The bases
// ---------------------------------------------------------------------------

struct Defs {
    // Borrowed pointers into the loaded rules, which must outlive them. Later code tells
    // structures and units apart by comparing these pointers, not their ids.
    const BuildingDef *hq = nullptr, *power = nullptr, *depot = nullptr, *works = nullptr, *barracks = nullptr,
                      *helipad = nullptr, *repair = nullptr, *hospital = nullptr, *radar = nullptr,
                      *pillbox = nullptr, *aaSite = nullptr;
    const UnitDef *engineer = nullptr, *truck = nullptr, *infantry = nullptr, *gunship = nullptr;
    // The index has to agree with faction[] below: entry 0 belongs to the first faction, entry 1
    // to the second.
    const UnitDef *tank[2] = {}, *carrier[2] = {};  // by the seat's faction: even seats the first
    const FactionDef* faction[2] = {};
};

bool findDefs(const Rules& data, Defs& d) {
    // Writes the result through the reference even when the lookup fails, and names the missing
    // id. Because the calls are chained with &&, the search stops at the first one missing.
    const auto building = [&](const char* id, const BuildingDef*& out) {
        out = data.findBuilding(id);
        if (!out) std::fprintf(stderr, "Economy bench: no structure %s\n", id);
        return out != nullptr;
    };
    const auto unit = [&](const char* id, const UnitDef*& out) {
        out = data.findUnit(id);
        if (!out) std::fprintf(stderr, "Economy bench: no unit %s\n", id);
        return out != nullptr;
    };
    d.faction[0] = data.findFaction("RedDirectorate");
    d.faction[1] = data.findFaction("AtlanticCompact");
    return building("FieldHQ", d.hq) && building("PowerPlant", d.power) && building("SupplyDepot", d.depot) &&
           building("VehicleWorks", d.works) && building("Barracks", d.barracks) &&
           building("Helipad", d.helipad) && building("RepairDepot", d.repair) &&
           building("FieldHospital", d.hospital) && building("RadarStation", d.radar) &&
           building("Pillbox", d.pillbox) && building("AASite", d.aaSite) && unit("EngineerTruck", d.engineer) &&
           unit("SupplyTruck", d.truck) && unit("RifleInfantry", d.infantry) && unit("Gunship", d.gunship) &&
           unit("T72B", d.tank[0]) && unit("M1A2", d.tank[1]) && unit("BMP2", d.carrier[0]) &&
           unit("M2Bradley", d.carrier[1]) && d.faction[0] && d.faction[1];
}

struct SeatBase {
    int32_t             seat = 0;
    glm::vec2           home = glm::vec2(0.0f), out = glm::vec2(0.0f), side = glm::vec2(0.0f);
    const UnitDef*      tank    = nullptr;
    const UnitDef*      carrier = nullptr;
    // In the order buildBase creates them. raiseUnits relies on that order: index 0 is the HQ and
    // index 1 the supply depot.
    std::vector<Entity> structures;  // the 20 it starts with
    std::vector<Entity> repairDepots, hospitals;
    int32_t             works = 0, barracks = 0, helipads = 0;
    // The two carriers that driveTransports moves. The raid leaves them out of both its losses and
    // its damage, so this work goes on for the whole run.
    std::vector<Entity> transports;
    glm::vec2           spareSpots[2] = {};  // where its engineers build and the seat sells again and again
    int32_t             spareNext   = 0;
    // The plant now being built or standing on a spare plot, or kNullEntity while there is none.
    // findSpareSite sets it and spareWork clears it once the entity is no longer valid.
    Entity              spare       = kNullEntity;
    bool                spareAsked  = false;  // placed by this tick's command
    // Zero means it has not been seen finished yet. Real values are tick numbers from 1 up, so
    // zero is free to serve as the mark.
    uint64_t            spareReady  = 0;      // the tick it was found finished
    int32_t             transportLeg = 0;
    // Goes up by one per raid. It picks the structure to damage and, halved, the repair depot or
    // hospital that gets the patients.
    size_t              nextDamaged  = 0;
};

// The point nearest the anchor, on a 6 m grid within 120 m, where the seat may
// place the structure; its rotation in `rotation`.
bool placeNear(MatchWorld& world, int32_t seat, const BuildingDef& def, glm::vec2 anchor, bool skipTerritory,
               glm::vec2& at, int32_t& rotation) {
    std::vector<glm::vec2> candidates;
    // 41 by 41 points, reaching 20 steps of 6 m = 120 m each way. The length test below cuts off
    // the corners of the square and leaves a disc.
    for (int32_t j = -20; j <= 20; ++j)
        for (int32_t i = -20; i <= 20; ++i) {
            const glm::vec2 p = anchor + 6.0f * glm::vec2(static_cast<float>(i), static_cast<float>(j));
            if (glm::length(p - anchor) <= 120.0f) candidates.push_back(p);
        }
    // Many grid points lie equally far from the anchor. The stable sort keeps those in scan order,
    // so the same map gives the same base layout on each run.
    std::stable_sort(candidates.begin(), candidates.end(), [&](glm::vec2 a, glm::vec2 b) {
        return glm::length(a - anchor) < glm::length(b - anchor);
    });
    for (const glm::vec2 p : candidates) {
        // A negative result means that no rotation lets the structure stand here. The first point
        // that gets one is the nearest, because the list is sorted.
        const int32_t r = world.chooseRotation(seat, def, p, skipTerritory);
        if (r < 0) continue;
        at       = p;
        rotation = r;
        return true;
    }
    // Reached when no candidate fits. The position and rotation are left unset, so callers must
    // check the result before they use them.
    std::fprintf(stderr, "Economy bench: no room for %s of seat %d\n", def.id.c_str(), seat);
    return false;
}

bool buildBase(MatchWorld& world, const Defs& d, SeatBase& base) {
    const int32_t seat = base.seat;
    // The depot faces its caches; everything else packs round the HQ.
    struct Piece {
        // One row of the building list: what to place, how many, and how far from the home to
        // start looking. A negative distance lies towards the map's centre.
        const BuildingDef* def;
        int32_t            count;
        float              outward;
    };
    // The counts add up to 20. The HQ and the depot must stay the first two rows with a count of
    // one each, because raiseUnits finds them by index.
    const Piece pieces[] = {
        {d.hq, 1, 0.0f},        {d.depot, 1, 70.0f},   {d.power, 3, -20.0f},   {d.works, 3, -20.0f},
        {d.barracks, 2, -20.0f}, {d.helipad, 1, -20.0f}, {d.repair, 2, -20.0f}, {d.hospital, 1, -20.0f},
        {d.radar, 1, 0.0f},     {d.pillbox, 3, 40.0f},  {d.aaSite, 2, 40.0f},
    };
    for (const Piece& piece : pieces)
        for (int32_t n = 0; n < piece.count; ++n) {
            glm::vec2 at;
            int32_t   rotation = 0;
            // Territory is skipped here because the seat is only now being set up. The spare plots
            // below are searched with the territory rule on, since the match places plants there
            // later by command.
            if (!placeNear(world, seat, *piece.def, base.home + base.out * piece.outward, true, at, rotation))
                return false;
            // Created before the next search starts, so every later piece is fitted into a world
            // that already holds this one.
            const Entity e = world.createStructure(seat, *piece.def, at, true, rotation);
            base.structures.push_back(e);
            // These lists and counts are filled once. keepFactoriesBusy derives its queue targets
            // from the counts, and the raid picks its services from the lists.
            if (piece.def == d.repair) base.repairDepots.push_back(e);
            if (piece.def == d.hospital) base.hospitals.push_back(e);
            if (piece.def == d.works) ++base.works;
            if (piece.def == d.barracks) ++base.barracks;
            if (piece.def == d.helipad) ++base.helipads;
        }
    // Two spare plots behind the base, apart from each other, inside the seat's territory.
    int32_t rotation = 0;
    // The two anchors are 50 m apart, 55 m behind the home. This runs after the 20 structures
    // stand, so the plots are found around them. The rotation is a by-product that is not kept.
    if (!placeNear(world, seat, *d.power, base.home - base.out * 55.0f + base.side * 25.0f, false, base.spareSpots[0],
                   rotation) ||
        !placeNear(world, seat, *d.power, base.home - base.out * 55.0f - base.side * 25.0f, false, base.spareSpots[1],
                   rotation))
        return false;
    // Nothing is built on the first plot yet, so the second search cannot see it and could settle
    // on top of it. Each search may wander up to 120 m from its anchor, hence this check of the
    // real distance.
    if (glm::length(base.spareSpots[0] - base.spareSpots[1]) < 20.0f) {
        std::fprintf(stderr, "Economy bench: the spare plots of seat %d overlap\n", seat);
        return false;
    }
    return true;
}

Entity unitAt(MatchWorld& world, const UnitDef& def, int32_t seat, glm::vec2 near) {
    // Moves the wanted spot to the nearest ground that the unit's movement class can enter, so the
    // formations below need not know about structures in their way.
    return world.createUnit(def, seat, world.navGrid.nearestPassable(near, def.moveClass()), 0.0f);
}

// Trucks at the depot, engineers at the HQ, two transports with six soldiers
// each beside them (they board in the first tick).
void raiseUnits(MatchWorld& world, const Defs& d, SeatBase& base) {
    const int32_t seat  = base.seat;
    // Index 1 is the depot because of the row order in buildBase. Its door point is worked out
    // before the first truck is created.
    const Entity  depot = base.structures[1];
    const Transform& dt = world.registry.get<Transform>(depot);
    const glm::vec2  door = doorPoint(dt, *d.depot, 6.0f);
    for (int32_t i = 0; i < 8; ++i) {
        // Two rows of four: i % 4 gives -9, -3, 3 and 9 m across, i / 4 gives 0 or 8 m along.
        // Truck 5 stands at -3 across and 8 along.
        const float across = 6.0f * static_cast<float>(i % 4) - 9.0f, along = 8.0f * static_cast<float>(i / 4);
        unitAt(world, *d.truck, seat, door + base.side * across + base.out * along);
    }
    const Transform& ht = world.registry.get<Transform>(base.structures[0]);
    const glm::vec2  hq = doorPoint(ht, *d.hq, 6.0f);
    // Three engineers side by side at -8, 0 and 8 m from the HQ's door point.
    for (int32_t i = 0; i < 3; ++i)
        unitAt(world, *d.engineer, seat, hq + base.side * (8.0f * static_cast<float>(i - 1)));
    for (int32_t k = 0; k < 2; ++k) {
        // 85 m behind the home and 40 m to either side, beyond the anchors of the spare plots at
        // 55 m.
        const glm::vec2 at = base.home - base.out * 85.0f + base.side * (k == 0 ? -40.0f : 40.0f);
        base.transports.push_back(unitAt(world, *base.carrier, seat, at));
        Command board;
        board.kind   = CommandKind::Board;
        board.seat   = seat;
        board.target = base.transports.back();
        for (int32_t i = 0; i < 6; ++i) {
            // Soldiers stand 3 m apart at -9 to 6 m across, 8 m behind their transport. They are
            // close by when the board order is carried out.
            const glm::vec2 spot = at + base.side * (3.0f * static_cast<float>(i - 3)) - base.out * 8.0f;
            board.units.push_back(unitAt(world, *d.infantry, seat, spot));
        }
        // Queued before any tick has run, so the first tick receives it. The command names the
        // transport as target and its six soldiers as units.
        world.pendingCommands.push_back(board);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] The seats' orders
// ---------------------------------------------------------------------------

constexpr uint64_t kQueuePeriod     = 30;   // factories topped up twice a queue's shortest item
// Ten seconds of play. Every seat shifts this by its own offset in giveOrders, so the raids do not
// fall on the same tick.
constexpr uint64_t kRaidPeriod      = 300;  // damage, repairs and losses
// The length of one full transport cycle. driveTransports acts at phases 0, 400 and 600, which
// must stay below this value.
constexpr uint64_t kTransportPeriod = 900;  // drive, unload, load again
constexpr uint64_t kSparePeriod     = 450;  // a new power plant, when the last is sold
constexpr uint64_t kSellAfter       = 150;  // ticks a finished spare plant stands before it is sold

// made, finished and sold are counted from the world's events. The others are counted when the
// bench issues an order or a loss, so they tell what was asked for, not what the match carried
// out.
struct Tally {
    int64_t made = 0, finished = 0, sold = 0, placed = 0, deaths = 0, repairOrders = 0, boardOrders = 0,
            unloadOrders = 0, queued = 0;
};

Command seatCommand(CommandKind kind, int32_t seat) {
    Command c;
    c.kind = kind;
    c.seat = seat;
    return c;
}

// Every queue of the seat's factories of the definition, summed.
int32_t queuedAt(MatchWorld& world, int32_t seat, const BuildingDef& def) {
    int32_t n = 0;
    world.registry.view<Building, Owner, ProductionQueue>().each(
        [&](Entity, Building& b, Owner& o, ProductionQueue& q) {
            if (o.seat == seat && b.def == &def) n += static_cast<int32_t>(q.queue.size());
        });
    return n;
}

// Two items waiting in every factory: tanks and carriers in turn at the works,
// soldiers at the barracks, gunships at the helipad.
void keepFactoriesBusy(MatchWorld& world, const Defs& d, SeatBase& base, Tally& tally) {
    const auto top = [&](const BuildingDef& factory, int32_t count, const UnitDef* a, const UnitDef* b) {
        // Tops up to two items per factory. With three vehicle works and one item queued, want is
        // 5: tank, carrier, tank, carrier, tank. When enough is queued, want is zero or negative
        // and the loop does not run.
        const int32_t want = 2 * count - queuedAt(world, base.seat, factory);
        for (int32_t i = 0; i < want; ++i) {
            Command c = seatCommand(CommandKind::QueueUnit, base.seat);
            c.unit    = i % 2 == 0 ? a : b;
            world.pendingCommands.push_back(c);
            ++tally.queued;
        }
    };
    // Targets are 6 items at the three works, 4 at the two barracks and 2 at the helipad.
    top(*d.works, base.works, base.tank, base.carrier);
    top(*d.barracks, base.barracks, d.infantry, d.infantry);
    top(*d.helipad, base.helipads, d.gunship, d.gunship);
}

bool isTransport(const SeatBase& base, Entity e) {
    return std::find(base.transports.begin(), base.transports.end(), e) != base.transports.end();
}

// A raid's work: losses above the seat's caps, four vehicles and four soldiers
// hurt and sent to be mended, one structure damaged for the engineers.
void raid(MatchWorld& world, const Defs& d, SeatBase& base, Tally& tally) {
    Registry& registry = world.registry;
    struct Cap {
        const UnitDef* def;
        int32_t        most;
    };
    // The caps add up to 68. With 8 supply trucks, 3 engineer trucks and the 2 transports, which
    // are not counted here, a seat levels off at about 81 units.
    const Cap caps[] = {{base.tank, 16}, {base.carrier, 16}, {d.infantry, 30}, {d.gunship, 6}};
    for (const Cap& cap : caps) {
        int32_t n = 0;
        registry.view<Unit, Owner, Health>().each([&](Entity e, Unit& u, Owner& o, Health& h) {
            // Units already at zero health are not counted, so one on its way out does not cost a
            // living unit its place.
            if (o.seat != base.seat || u.def != cap.def || isTransport(base, e) || h.hp <= 0.0f) return;
            // The first units visited, up to the cap, survive and the rest lose all health. With
            // 18 tanks and a cap of 16, the 17th and 18th go. Removing them is left to the tick.
            if (++n > cap.most) {
                h.hp = 0.0f;
                ++tally.deaths;
            }
        });
    }
    const auto hurt = [&](bool infantry, const std::vector<Entity>& services) {
        if (services.empty()) return;
        Command c = seatCommand(CommandKind::Repair, base.seat);
        // Halving the counter keeps one service for two raids before moving on. With two repair
        // depots, raids 0 and 1 use the first and raids 2 and 3 the second; the single hospital
        // gets them all.
        c.target  = services[(base.nextDamaged / 2) % services.size()];
        registry.view<Unit, Owner, Health>().each([&](Entity e, Unit& u, Owner& o, Health& h) {
            if (c.units.size() >= 4 || o.seat != base.seat || !u.def || u.def->Infantry != infantry) return;
            // Aircraft are passed over, as are trucks and builders, so that hauling and building
            // work goes on undisturbed.
            if (u.def->Air || u.def->HarvestLoad > 0 || u.def->Builder || isTransport(base, e)) return;
            // Takes units at full health only. That leaves out those still hurt from an earlier
            // raid as well as those the caps above have just brought to zero. Units under
            // treatment or about to board keep their present task.
            if (h.hp < h.maxHp || registry.anyOf<Patient, BoardOrder>(e)) return;
            h.hp = h.maxHp * 0.4f;
            c.units.push_back(e);
        });
        // When no unit qualifies, no empty command is sent and no order is counted.
        if (c.units.empty()) return;
        world.pendingCommands.push_back(c);
        ++tally.repairOrders;
    };
    hurt(false, base.repairDepots);
    hurt(true, base.hospitals);
    // Damages the next structure in turn, one per raid. With 20 structures a seat comes round to
    // the same one after 20 raids, or 6000 ticks. The counter moves on even if this one is gone or
    // still damaged.
    const Entity s = base.structures[base.nextDamaged++ % base.structures.size()];
    if (registry.valid(s))
        if (Health* h = registry.tryGet<Health>(s); h && h->hp >= h->maxHp) h->hp = h->maxHp * 0.6f;
}

// Out to one side behind the base and back: drive, unload, and the nearest
// soldiers board again.
void driveTransports(MatchWorld& world, const Defs& d, SeatBase& base, uint64_t phase, Tally& tally) {
    Registry& registry = world.registry;
    // The cycle moves at phase 0, unloads at 400, about 13 s later, and boards at 600. That leaves
    // 300 ticks for boarding before the next move.
    if (phase == 0) {
        Command c = seatCommand(CommandKind::Move, base.seat);
        c.units   = base.transports;
        // The side alternates with every cycle: 50 m to one side, then 50 m to the other, 95 m
        // behind the home.
        c.point   = base.home - base.out * 95.0f + base.side * (base.transportLeg++ % 2 == 0 ? 50.0f : -50.0f);
        world.pendingCommands.push_back(c);
    } else if (phase == 400) {
        Command c = seatCommand(CommandKind::Unload, base.seat);
        c.units   = base.transports;
        world.pendingCommands.push_back(c);
        ++tally.unloadOrders;
    } else if (phase == 600) {
        // Soldiers already picked for the first transport. Commands wait until the tick, so those
        // soldiers carry no BoardOrder yet and the second transport would otherwise pick them
        // again.
        std::vector<Entity> taken;
        for (const Entity transport : base.transports) {
            if (!registry.valid(transport)) continue;
            const Transform& t = registry.get<Transform>(transport);
            std::vector<std::pair<float, Entity>> near;
            registry.view<Unit, Owner, Transform>().each([&](Entity e, Unit& u, Owner& o, Transform& p) {
                if (o.seat != base.seat || u.def != d.infantry || registry.anyOf<BoardOrder, Patient>(e)) return;
                if (std::find(taken.begin(), taken.end(), e) != taken.end()) return;
                // Distance on the ground plane; height is left out.
                const float distance = std::hypot(p.x - t.x, p.z - t.z);
                if (distance < 60.0f) near.push_back({distance, e});
            });
            // Compares distances alone and keeps the visiting order for equal ones, so the choice
            // does not hang on entity values.
            std::stable_sort(near.begin(), near.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            Command c = seatCommand(CommandKind::Board, base.seat);
            c.target  = transport;
            // Up to six, the nearest first. With four in range the order is sent for four, and
            // with none it is skipped.
            for (size_t i = 0; i < near.size() && i < 6; ++i) {
                c.units.push_back(near[i].second);
                taken.push_back(near[i].second);
            }
            if (c.units.empty()) continue;
            world.pendingCommands.push_back(c);
            ++tally.boardOrders;
        }
    }
}

// A power plant on a spare plot; once it has stood finished a while it is sold.
void spareWork(MatchWorld& world, const Defs& d, SeatBase& base, uint64_t next, Tally& tally) {
    Registry& registry = world.registry;
    // The plant was sold or destroyed since the last call. Forgetting the handle lets a new one be
    // placed.
    if (base.spare != kNullEntity && !registry.valid(base.spare)) base.spare = kNullEntity;
    if (base.spare == kNullEntity) {
        // The offsets run from 0 to 371, below the period of 450, so no two seats place on the
        // same tick. If a placement comes to nothing, spare stays null and the seat tries again
        // one period later, on the other plot.
        if ((next + static_cast<uint64_t>(base.seat) * 53) % kSparePeriod != 0) return;
        Command c  = seatCommand(CommandKind::PlaceBuilding, base.seat);
        c.building = d.power;
        c.point    = base.spareSpots[base.spareNext++ % 2];
        world.pendingCommands.push_back(c);
        base.spareAsked = true;
        ++tally.placed;
        return;
    }
    // Still under construction, so the waiting time before the sale has not begun.
    if (registry.allOf<Construction>(base.spare)) return;
    // Remembers the first tick on which the plant was seen finished. Seen at tick 1000, it is
    // ordered sold at 1150.
    if (base.spareReady == 0) base.spareReady = next;
    if (next < base.spareReady + kSellAfter) return;
    Command c = seatCommand(CommandKind::Sell, base.seat);
    c.target  = base.spare;
    world.pendingCommands.push_back(c);
    // Clears the mark for the next plant. The handle itself is kept until the entity turns
    // invalid, which the check at the top notices on a later call.
    base.spareReady = 0;
}

// After the tick: the site a PlaceBuilding of this tick made.
void findSpareSite(MatchWorld& world, const Defs& d, SeatBase& base) {
    if (!base.spareAsked) return;
    // Cleared whether or not a site turns up, so one placement order leads to one search.
    base.spareAsked = false;
    world.registry.view<Building, Owner, Construction, Transform>().each(
        [&](Entity e, Building& b, Owner& o, Construction&, Transform& t) {
            if (o.seat != base.seat || b.def != d.power) return;
            // Matches by position, as the command returns no entity. The plot's second coordinate
            // is the world's z. The view asks for Construction, so finished power plants of the
            // base are not mistaken for the new site.
            for (const glm::vec2 spot : base.spareSpots)
                if (std::fabs(t.x - spot.x) < 0.01f && std::fabs(t.z - spot.y) < 0.01f) base.spare = e;
        });
}

void giveOrders(MatchWorld& world, const Defs& d, std::vector<SeatBase>& bases, Tally& tally) {
    // Orders are given before the tick runs, so this is the number of the tick that will receive
    // them.
    const uint64_t next = world.tickCount + 1;
    for (SeatBase& base : bases) {
        const uint64_t offset = static_cast<uint64_t>(base.seat);
        // Multiplying the seat by 3, 37 and 100 stays below the periods of 30, 300 and 900 even
        // for seat 7 (21, 259, 700), so each job is spread over eight different ticks. Seat 0
        // first raids at tick 300, seat 1 at tick 263.
        if ((next + offset * 3) % kQueuePeriod == 0) keepFactoriesBusy(world, d, base, tally);
        if ((next + offset * 37) % kRaidPeriod == 0) raid(world, d, base, tally);
        driveTransports(world, d, base, (next + offset * 100) % kTransportPeriod, tally);
        spareWork(world, d, base, next, tally);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Economy systems, timed on a copy
// ---------------------------------------------------------------------------

const char* const kSystemNames[] = {"builders",   "construction", "power",   "production",
                                    "harvesters", "boarding",     "services"};
constexpr size_t  kSystems       = std::size(kSystemNames);
constexpr int32_t kTimedPasses   = 5;

// Holds plain numbers and no pointers, so a result made in the child process keeps its meaning in
// the parent.
struct SystemTimes {
    std::array<double, kSystems> seconds = {};
    int32_t                      passes  = 0;
};

// The economy systems in the tick's order, each timed when `times` is given.
void economyPass(MatchWorld& world, SystemTimes* times) {
    // The work runs either way and only the recording depends on times, so the untimed pass does
    // the same work as a timed one. The index must match the name's place in kSystemNames.
    const auto timed = [&](size_t i, auto&& work) {
        const Clock::time_point start = Clock::now();
        work();
        if (times) times->seconds[i] += secondsSince(start);
    };
    timed(0, [&] { world.updateBuilders(); });
    timed(1, [&] { world.updateConstruction(kTickSeconds); });
    timed(2, [&] { world.updatePower(); });
    timed(3, [&] { updateProduction(world, kTickSeconds); });
    timed(4, [&] { updateHarvesters(world, kTickSeconds); });
    timed(5, [&] { updateBoarding(world); });
    timed(6, [&] { world.updateServices(kTickSeconds); });
    if (times) ++times->passes;
}

// In a forked child holding a copy of the world: one pass to copy the pages
// the systems write (their first writes fault), then the timed passes.
SystemTimes timeSystemsOnCopy(MatchWorld& world) {
    SystemTimes times;
    // Passes no times, so the cost of copying shared pages after the fork stays out of the
    // figures.
    economyPass(world, nullptr);
    // The passes follow one another on the same copy, so the economy moves on by one step each
    // time while movement and the other phases stand still.
    for (int32_t i = 0; i < kTimedPasses; ++i) economyPass(world, &times);
    return times;
}

struct Census {
    int64_t units = 0, structures = 0, sites = 0, harvesters = 0, builders = 0, aboard = 0, patients = 0, queued = 0;
};

Census census(MatchWorld& world) {
    Census    c;
    Registry& registry = world.registry;
    registry.view<Unit>().each([&](Entity, Unit&) { ++c.units; });
    // Sites carry Building and Owner too, so this count includes them; sites below is a part of
    // it, not an addition.
    registry.view<Building, Owner>().each([&](Entity, Building&, Owner&) { ++c.structures; });
    registry.view<Construction>().each([&](Entity, Construction&) { ++c.sites; });
    registry.view<Harvester>().each([&](Entity, Harvester&) { ++c.harvesters; });
    registry.view<Builder>().each([&](Entity, Builder&) { ++c.builders; });
    // Sums what is held inside, not the number of carriers.
    registry.view<Cargo>().each([&](Entity, Cargo& cargo) { c.aboard += static_cast<int64_t>(cargo.items.size()); });
    registry.view<Patient>().each([&](Entity, Patient&) { ++c.patients; });
    registry.view<ProductionQueue>().each(
        [&](Entity, ProductionQueue& q) { c.queued += static_cast<int64_t>(q.queue.size()); });
    return c;
}

}  // namespace economy_bench

// ---------------------------------------------------------------------------
// [SECTION] Main
// ---------------------------------------------------------------------------

int economy_bench::run(int argc, char** argv) {
    const bench::MatchRunArgs args    = bench::parseMatchRunArgs(argc, argv, kDefaultTicks, BKN_DATA_DIR);
    const bool                oneCore = args.oneCore;
    const int32_t             ticks   = args.ticks;
    std::string               error;
    if (!Rules::loadAll(rules(), args.folder, error)) {
        std::fprintf(stderr, "Economy bench: %s\n", error.c_str());
        return 1;
    }
    const Rules& data = rules();
    Defs         defs;
    if (!findDefs(data, defs)) return 1;

    const MapDef            map        = economyMap();
    const Clock::time_point buildStart = Clock::now();
    auto                    world      = std::make_unique<MatchWorld>(data);
    // Set before the world is built, so that the build already finds the right number of players.
    world->playerCount                 = kSeats;
    buildMatchWorld(*world, map.seed, false, map.widthCells, &map);
    std::vector<SeatBase> bases;
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        SeatState& s = world->seats[static_cast<size_t>(seat)];
        s.money      = kSeatMoney;
        s.faction    = defs.faction[seat % 2];
        SeatBase base;
        base.seat    = seat;
        base.home    = seatHome(seat);
        base.out     = seatOutward(seat);
        base.side    = seatSide(seat);
        base.tank    = defs.tank[seat % 2];
        base.carrier = defs.carrier[seat % 2];
        // A base that does not fit ends the bench, because the figures stand for eight complete
        // bases.
        if (!buildBase(*world, defs, base)) return 1;
        raiseUnits(*world, defs, base);
        bases.push_back(std::move(base));
    }
    const double buildSeconds = secondsSince(buildStart);
    // A peak can only grow, so the value after the build has to be read here to be told apart from
    // the one at the end.
    const double buildPeak    = bench::peakMiB();
    // Done after the build, which may thus use every core; the ticks below then run on one.
    if (oneCore) bench::pinToCores(1);

    const Census start = census(*world);
    std::printf("Economy bench: the generated 2048 m map and 8 bases built in %.1f s; %lld structures, %lld units "
                "(%lld supply trucks, %lld engineer trucks, 16 transports); %d ticks (%.0f s of play) on %s\n",
                buildSeconds, static_cast<long long>(start.structures), static_cast<long long>(start.units),
                static_cast<long long>(start.harvesters), static_cast<long long>(start.builders), ticks,
                ticks / kRealTimeTicks, oneCore ? "one core" : "every core");
    // Text left in the buffer would be copied into the forked children and could be printed again.
    // It also shows the heading before the long run begins.
    std::fflush(stdout);

    PhaseClock clock;
    Tally      tally;
    double     whole = 0.0, wholeCpu = 0.0, slowestEconomy = 0.0, slowestEconomyCpu = 0.0, slowestWhole = 0.0;
    double     warmUpEconomyCpu = 0.0;
    uint64_t   slowestTick = 0;
    // The world keeps a pointer to this local, so clock has to live as long as ticks are played.
    world->profiler = &clock;
    const auto play = [&](bool timed) {
        // Orders are given before the clocks start, so the bench's own scans of the world do not
        // count towards the tick.
        giveOrders(*world, defs, bases, tally);
        const Clock::time_point t0   = Clock::now();
        const double            cpu0 = bench::processCpuSeconds();
        clock.begin();
        world->tick(kTickSeconds);
        const double s = secondsSince(t0);
        // False for the ticks between the samples. They still give orders and count events, but
        // leave the totals and the slowest values alone.
        if (timed) {
            whole += s;
            wholeCpu += bench::processCpuSeconds() - cpu0;
            // tickCount already includes the tick just played, so ticks 1 to 30 are the warm-up.
            // They count in the totals but are kept out of the slowest values.
            if (world->tickCount <= kWarmUpTicks) {
                warmUpEconomyCpu += clock.lastEconomyCpu;
            } else {
                slowestWhole   = std::max(slowestWhole, s);
                slowestEconomy = std::max(slowestEconomy, clock.lastEconomy);
            }
            // The reported tick is the slowest by CPU time. The slowest wall-clock value is
            // tracked apart and may come from another tick.
            if (world->tickCount > kWarmUpTicks && clock.lastEconomyCpu > slowestEconomyCpu) {
                slowestEconomyCpu = clock.lastEconomyCpu;
                slowestTick       = world->tickCount;
            }
        }
        // Each comparison adds 0 or 1. The list is cleared afterwards so that no event is counted
        // twice.
        for (const MatchEvent& e : world->events) {
            tally.made += e.kind == EventUnitReady;
            tally.finished += e.kind == EventStructureComplete;
            tally.sold += e.kind == EventStructureSold;
        }
        world->events.clear();
        // Has to follow the tick that carried out the placement, because the site does not exist
        // before it.
        for (SeatBase& base : bases) findSpareSite(*world, defs, base);
    };
    for (int32_t t = 0; t < ticks; ++t) play(true);
    const std::array<double, kPhases> phaseSeconds = clock.seconds;
    const std::array<double, kPhases> phaseCpu     = clock.cpuSeconds;

    // Each system's share: copies of the world as play goes on, one every 30 ticks.
    constexpr int32_t kSamples = 20;
    SystemTimes       shares;
    int32_t           samples = 0;
    // 20 samples with 30 ticks after each play 600 more ticks, so the shares cover 20 states of
    // the match instead of one.
    for (int32_t k = 0; k < kSamples; ++k) {
        SystemTimes one;
        // The child works on its own copy of the memory, so the passes leave this world unchanged.
        // A child that fails adds neither times nor passes, and the averages stay right.
        if (bench::runInChildProcess([&] { return timeSystemsOnCopy(*world); }, one)) {
            for (size_t i = 0; i < kSystems; ++i) shares.seconds[i] += one.seconds[i];
            shares.passes += one.passes;
            ++samples;
        }
        for (int32_t t = 0; t < 30; ++t) play(false);
    }
    const Census end    = census(*world);
    int64_t      earned = 0;
    for (const SeatState& s : world->seats) earned += s.earned;

    // Turns a total into a mean. Over 10000 ticks, 12 s in a phase become 1.2 ms per tick.
    const double perTick = 1.0 / ticks;
    std::printf("\nTick phases: ms per tick (wall clock, and the process's CPU time), ticks per second "
                "and times real time (%.0f ticks a second) by the wall clock; load %s\n",
                kRealTimeTicks, bench::loadAverageText().c_str());
    std::printf("%-12s %10s %10s %12s %12s\n", "phase", "ms/tick", "cpu ms", "ticks/s", "x real time");
    const auto row = [&](const char* name, double s, double cpu) {
        // The tiny lower bound keeps a phase with no measured time from dividing by zero.
        std::printf("%-12s %10.4f %10.4f %12.0f %12.1f\n", name, s * 1e3 * perTick, cpu * 1e3 * perTick,
                    ticks / std::max(s, 1e-12), ticks / std::max(s, 1e-12) / kRealTimeTicks);
    };
    for (size_t i = 0; i < kPhases; ++i) row(kPhaseNames[i], phaseSeconds[i], phaseCpu[i]);
    row("whole tick", whole, wholeCpu);
    const double economyMs    = phaseSeconds[kEconomyPhase] * 1e3 * perTick;
    // With several threads at work the CPU time can exceed the wall-clock time, which is why the
    // goal is tested against the larger one.
    const double economyCpuMs = phaseCpu[kEconomyPhase] * 1e3 * perTick;
    std::printf("\nEconomy phase: %.4f ms per tick (%.4f ms of CPU time), %.2f %% of the %.1f ms a tick has in real "
                "time   goal: under %.2f ms per tick on one core: %s\n",
                economyMs, economyCpuMs, economyMs / (1000.0 / kRealTimeTicks) * 100.0, 1000.0 / kRealTimeTicks,
                kEconomyGoalMs,
                bench::goalText(std::max(economyMs, economyCpuMs) < kEconomyGoalMs));
    std::printf("After the first second: the slowest tick's economy %.3f ms (CPU time %.3f ms, tick %llu), the "
                "slowest whole tick %.3f ms; the first second's economy %.3f ms of CPU time in all (every truck plans "
                "its first route; search memory is touched for the first time)\n",
                slowestEconomy * 1e3, slowestEconomyCpu * 1e3, static_cast<unsigned long long>(slowestTick),
                slowestWhole * 1e3, warmUpEconomyCpu * 1e3);

    // The shares below are parts of this sum of seven systems, so they add up to 100 %, not to the
    // phase as the tick measured it.
    double sum = 0.0;
    for (const double s : shares.seconds) sum += s;
    // At least one, so that a run in which no copy succeeded prints zeros and does not divide by
    // zero.
    const double passes = std::max(shares.passes, 1);
    std::printf("\nEconomy systems: ms per pass and share of the phase, %d passes on %d copies of the world taken "
                "every 30 ticks after the run (superweapon charging, not timed alone, is left out)\n",
                shares.passes, samples);
    std::printf("%-14s %10s %8s\n", "system", "ms/pass", "share");
    for (size_t i = 0; i < kSystems; ++i)
        std::printf("%-14s %10.4f %7.1f%%\n", kSystemNames[i], shares.seconds[i] * 1e3 / passes,
                    shares.seconds[i] / std::max(sum, 1e-12) * 100.0);
    std::printf("%-14s %10.4f %7.1f%%\n", "all", sum * 1e3 / passes, 100.0);

    // These counts also cover the 600 ticks played between the copies, so they are not to be
    // divided by the number of timed ticks.
    std::printf("\nPlay in all %llu ticks (the timed ones and those between the copies): %lld units made, %lld "
                "structures finished, %lld sold, %lld power plants placed, %lld losses, %lld items queued, %lld "
                "repair, %lld board and %lld unload orders, %lld money earned by deliveries\n",
                static_cast<unsigned long long>(world->tickCount), static_cast<long long>(tally.made),
                static_cast<long long>(tally.finished),
                static_cast<long long>(tally.sold), static_cast<long long>(tally.placed),
                static_cast<long long>(tally.deaths), static_cast<long long>(tally.queued),
                static_cast<long long>(tally.repairOrders), static_cast<long long>(tally.boardOrders),
                static_cast<long long>(tally.unloadOrders), static_cast<long long>(earned));
    std::printf("At the end: %lld units, %lld structures (%lld sites), %lld supply trucks, %lld engineer trucks, "
                "%lld soldiers aboard, %lld patients, %lld items queued\n",
                static_cast<long long>(end.units), static_cast<long long>(end.structures),
                static_cast<long long>(end.sites), static_cast<long long>(end.harvesters),
                static_cast<long long>(end.builders), static_cast<long long>(end.aboard),
                static_cast<long long>(end.patients), static_cast<long long>(end.queued));
    std::printf("Memory: peak resident %.1f MiB after the build, %.1f MiB at the end\n", buildPeak, bench::peakMiB());
    return 0;
}
