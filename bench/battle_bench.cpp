// A battle on the generated 4096 m map: 1,000 units of four seats on two sides
// (tanks, infantry, amphibious carriers and hovercraft, boats on the river and
// destroyers in the deep water beside it, helicopters), the west against the east.
// Every group attack-moves through the enemy to the far side and back, ordered
// again once its last move has ended, and fights whatever it meets. Prints ticks
// per second of the whole tick (over every tick, and over the ticks in which
// shots were fired) and of each phase against real time (30 ticks a second),
// shots, impacts, live projectiles and deaths per tick, route searches and
// expanded search nodes per tick; and, on every 20th tick, the target search of
// every armed owner done through the target grid beside a plain loop over every
// entity (the same filters, score, stable sort and engagement test), and the
// neighbour searches of separation and look-ahead done with the uniform grid
// beside a plain loop over all pairs of the same records, with the grids' bytes.
//
//   bkn_battle_bench [ticks] [data folder]    one core (pinned after the world build)
//   bkn_battle_bench --all-cores ...          every core

#include "benches.h"
#include "bench_support.h"
#include "battle_grid_bytes.h"
#include "battle_neighbours.h"
#include "generated_map.h"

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
#include <utility>
#include <vector>

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/air_picture.h"
#include "sim/match_record.h"
#include "sim/match_event.h"
#include "sim/match_world.h"
#include "sim/group_move.h"
#include "sim/movement.h"
#include "sim/state_digest.h"
#include "sim/target_search.h"
#include "sim/targets.h"
#include "sim/uniform_grid.h"
#include "world/world_build.h"

namespace battle_bench {

using namespace bkn;
using Clock = std::chrono::steady_clock;

constexpr int32_t kSeats           = 4;
constexpr int32_t kDefaultTicks    = 6000;  // 200 s of play: every group goes out and most come back
constexpr int32_t kNeighbourPeriod = 20;    // ticks between two neighbour-search samples
constexpr float   kRealTimeTicks   = 30.0f;
constexpr uint64_t kOrderGap       = 30;    // ticks at least between two orders of a group, as a player gives them

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// ---------------------------------------------------------------------------
// Phase timing
// ---------------------------------------------------------------------------

const char* const kPhaseNames[] = {"start",   "mission", "commands",    "economy", "movement",
                                   "visibility", "turrets", "projectiles", "deaths"};
constexpr size_t  kPhases       = std::size(kPhaseNames);

// Seconds from the call of the tick (or the last phase) to each phase's hook, by the
// wall clock and in the process's CPU time.
class PhaseClock final : public PhaseProfiler {
public:
    std::array<double, kPhases> seconds    = {};
    std::array<double, kPhases> cpuSeconds = {};

    void begin() {
        last_     = Clock::now();
        lastCpu_  = bench::processCpuSeconds();
        beganCpu_ = lastCpu_;
    }
    void phase(const char* name) override {
        const Clock::time_point now = Clock::now();
        const double            cpu = bench::processCpuSeconds();
        for (size_t i = 0; i < kPhases; ++i)
            if (std::strcmp(name, kPhaseNames[i]) == 0) {
                seconds[i] += std::chrono::duration<double>(now - last_).count();
                cpuSeconds[i] += cpu - lastCpu_;
            }
        last_    = now;
        lastCpu_ = cpu;
    }
    // CPU seconds since begin(): the tick's, read as it returns.
    double cpuSinceBegin() const { return bench::processCpuSeconds() - beganCpu_; }

private:
    Clock::time_point last_;
    double            lastCpu_  = 0.0;
    double            beganCpu_ = 0.0;
};

// ---------------------------------------------------------------------------
// The armies
// ---------------------------------------------------------------------------

struct Group {
    int32_t             seat = 0;
    std::vector<Entity> units;
    glm::vec2           home     = glm::vec2(0.0f);
    glm::vec2           far      = glm::vec2(0.0f);  // on the enemy's side, where its mirror group starts
    bool                outbound = false;  // the last order sent it to the far point
    int32_t             formation = 0;
    uint64_t            firstTick = 0;  // when its first order goes out
    uint64_t            lastOrder = 0;
    int32_t             trips     = 0;  // moves ended
};

struct Kind {
    const char* ids[2];   // the seat's choice: seats 0 and 2 take the first, 1 and 3 the second
    int32_t     groups;   // per seat
    int32_t     size;     // units per group
};

// Per seat 250 units: 60 tanks, 80 infantry, 20 carriers and 20 hovercraft, 20 boats
// and 5 destroyers, 30 gunships and 15 transport helicopters.
const Kind kKinds[] = {
    {{"T72B", "M1A2"}, 3, 20},
    {{"RifleInfantry", "RifleInfantry"}, 4, 20},
    {{"BMP2", "BMP2"}, 2, 10},  // across the river
    {{"Hovercraft", "Hovercraft"}, 2, 10},
    {{"PBR", "PBR"}, 2, 10},    // along the river
    {{"Burke", "Burke"}, 1, 5},
    {{"Gunship", "Gunship"}, 3, 10},
    {{"TransportHeli", "TransportHeli"}, 3, 5},
};

// Each side's front starts this far from the centre line: the tanks meet within
// the first minute, the infantry within the first three.
constexpr float kFrontFromCentre = 350.0f;

// The river's centre line at x.
float riverZ(const RiverDef& river, float x) {
    const std::vector<RiverPoint>& p = river.points;
    for (size_t i = 1; i < p.size(); ++i)
        if (x <= p[i].x) {
            const float t = (x - p[i - 1].x) / std::max(p[i].x - p[i - 1].x, 1e-3f);
            return p[i - 1].z + (p[i].z - p[i - 1].z) * std::clamp(t, 0.0f, 1.0f);
        }
    return p.back().z;
}

// Units of one group in rows around the anchor, each on ground its class may stand on.
void placeGroup(MatchWorld& world, Group& group, const UnitDef& def, int32_t count, glm::vec2 anchor, float heading) {
    const float   spacing = std::max(def.Length, 2.0f * def.Radius) + 3.0f;
    const int32_t perRow  = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int32_t i = 0; i < count; ++i) {
        const glm::vec2 offset(static_cast<float>(i % perRow) - 0.5f * static_cast<float>(perRow - 1),
                               static_cast<float>(i / perRow));
        glm::vec2 at = anchor + offset * spacing;
        if (!def.Air) at = world.navGrid.nearestPassable(at, def.moveClass());
        group.units.push_back(world.createUnit(def, group.seat, at, heading));
    }
}

glm::vec2 onMap(const MatchWorld& world, glm::vec2 p) {
    const float side = world.terrain.longestSide();
    return glm::clamp(p, glm::vec2(200.0f), glm::vec2(side - 200.0f));
}

// Seats 0 and 2 hold the west, 1 and 3 the east (two alliance groups); 0 and 1
// stand south of the river, 2 and 3 north of it. A group's far point is its
// start mirrored across the centre line, so each passes through its mirror group.
std::vector<Group> raiseArmies(MatchWorld& world, const Rules& rules, const RiverDef& river) {
    const float side   = world.terrain.longestSide();
    const float centre = 0.5f * side;
    for (int32_t seat = 0; seat < kSeats; ++seat) world.seats[static_cast<size_t>(seat)].team = seat % 2;
    world.updateAlliances();
    std::vector<Group> groups;
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        const float     toward   = seat % 2 == 0 ? 1.0f : -1.0f;  // along x, toward the enemy
        const glm::vec2 home     = {centre - toward * kFrontFromCentre, (seat < 2 ? 0.32f : 0.68f) * side};
        const float     bankSide = home.y < riverZ(river, home.x) ? -1.0f : 1.0f;
        const auto      mirror   = [&](glm::vec2 p) { return glm::vec2(side - p.x, p.y); };
        int32_t         index    = 0;
        for (const Kind& kind : kKinds) {
            const UnitDef* def = rules.units.find(kind.ids[seat % 2]);
            if (!def) {
                std::fprintf(stderr, "Battle bench: no unit %s\n", kind.ids[seat % 2]);
                std::exit(1);
            }
            for (int32_t g = 0; g < kind.groups; ++g, ++index) {
                Group group;
                group.seat = seat;
                // Five groups abreast along the front, the later ones in ranks behind.
                glm::vec2 anchor = home + glm::vec2(0.0f, 60.0f * static_cast<float>(index % 5 - 2)) -
                                   glm::vec2(toward * 40.0f * static_cast<float>(index / 5), 0.0f);
                glm::vec2 far = mirror(anchor);
                if (def->Naval) {
                    // Along the river toward the enemy. The river is too shallow for
                    // deep-draught ships: they start in the deep water nearest it.
                    const float back = 150.0f * static_cast<float>(g) + 60.0f * static_cast<float>(seat / 2);
                    const float x    = home.x - toward * back;
                    anchor           = world.navGrid.nearestPassable({x, riverZ(river, x)}, def->moveClass());
                    far              = world.navGrid.nearestPassable({side - x, riverZ(river, side - x)}, def->moveClass());
                } else if (def->Swims) {
                    // From the seat's bank across the river to the enemy's far bank.
                    const float x = home.x - toward * (120.0f * static_cast<float>(g) + 60.0f);
                    anchor        = {x, riverZ(river, x) + bankSide * 180.0f};
                    far           = {side - x, riverZ(river, side - x) - bankSide * 180.0f};
                }
                group.home      = onMap(world, anchor);
                group.far       = onMap(world, far);
                group.formation = index % 5;
                group.firstTick = 1 + static_cast<uint64_t>(groups.size() % 60) * 3;
                const glm::vec2 toFar = group.far - group.home;
                placeGroup(world, group, *def, kind.size, group.home, std::atan2(toFar.x, toFar.y));
                groups.push_back(std::move(group));
            }
        }
    }
    return groups;
}

// The group's next order: out to the far point, or back home, fighting on the way.
Command nextOrder(Group& group) {
    group.outbound = !group.outbound;
    Command c;
    c.kind  = CommandKind::AttackMove;
    c.seat  = group.seat;
    c.units = group.units;
    c.point = group.outbound ? group.far : group.home;
    return c;
}

Command formationOrder(const Group& group) {
    Command c;
    c.kind      = CommandKind::Formation;
    c.seat      = group.seat;
    c.units     = group.units;
    c.formation = group.formation;
    return c;
}

// No live unit of the group is still moving (false for a group with none left).
bool groupStill(const Registry& registry, const Group& group) {
    bool alive = false;
    for (const Entity e : group.units) {
        if (!registry.valid(e)) continue;
        if (registry.allOf<MoveOrder>(e)) return false;
        alive = true;
    }
    return alive;
}

// ---------------------------------------------------------------------------
// Target search: the target grid beside a plain loop over every entity
// ---------------------------------------------------------------------------

struct SearchTimes {
    double  grid = 0.0, plain = 0.0;  // seconds; the grid's side includes building the target grid
    double  solids    = 0.0;          // building the shared solid grid, outside both
    int32_t samples   = 0;
    int64_t searches  = 0;
    int64_t found     = 0;            // searches that found a target
    int64_t different = 0;            // searches whose two results differ
    int64_t tiesApart = 0;            // of those, equal scores met in another order
    size_t  gridBytes = 0;
};

// One armed owner's slot-0 weapon as the turrets phase mounts it.
struct Shooter {
    Entity      entity = kNullEntity;
    Transform   at;
    int32_t     seat = -1;
    WeaponMount mount;
};

class TargetSearchBench {
public:
    explicit TargetSearchBench(MatchWorld& world) : world_(world) { mapSize_ = world.terrain.longestSide(); }

    void sample(SearchTimes& times) {
        makeShooters();
        Clock::time_point start = Clock::now();
        buildSolidGrid(solids_, world_.registry, world_.navGrid, mapSize_);
        times.solids += secondsSince(start);
        gridResults_.clear();
        plainResults_.clear();
        // Taken in turns, so that neither side always meets warm caches.
        const bool gridFirst = times.samples % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            start = Clock::now();
            if ((side == 0) == gridFirst) {
                searchByGrid();
                times.grid += secondsSince(start);
            } else {
                searchByPlainLoop();
                times.plain += secondsSince(start);
            }
        }
        ++times.samples;
        times.searches += static_cast<int64_t>(shooters_.size());
        for (size_t i = 0; i < shooters_.size(); ++i) {
            const TargetChoice& g = gridResults_[i];
            const TargetChoice& p = plainResults_[i];
            times.found += g.entity != kNullEntity ? 1 : 0;
            if (g.entity == p.entity && g.score == p.score) continue;
            ++times.different;
            times.tiesApart += g.score == p.score ? 1 : 0;
        }
        times.gridBytes = std::max(times.gridBytes, targets_.grid.bytes());
    }

private:
    MatchWorld&               world_;
    float                     mapSize_ = 0.0f;
    std::vector<Shooter>      shooters_;
    TargetGrid                targets_;
    SolidGrid                 solids_;
    std::vector<ScoredTarget> candidates_;
    std::vector<TargetChoice> gridResults_, plainResults_;

    void makeShooters() {
        shooters_.clear();
        Registry&         registry = world_.registry;
        const AirPicture* air      = registry.ctx().find<AirPicture>();
        registry.view<Transform, Turret, Owner>().each([&](Entity e, Transform& t, Turret&, Owner& o) {
            Shooter s{e, t, o.seat, {}};
            if (const Unit* unit = registry.tryGet<Unit>(e)) {
                if (!unit->def || !unit->def->primaryWeapon) return;
                s.mount.weapon   = unit->def->primaryWeapon;
                s.mount.height   = unit->def->Muzzle.x;
                s.mount.forward  = unit->def->Muzzle.y;
                s.mount.aircraft = unit->def->Air;
            } else if (const Building* building = registry.tryGet<Building>(e)) {
                if (!building->def || !building->def->Weapon || registry.allOf<Construction>(e)) return;
                s.mount.weapon  = building->def->Weapon;
                s.mount.height  = building->def->Muzzle.x;
                s.mount.forward = building->def->Muzzle.y;
            } else {
                return;
            }
            const WeaponDef& w = *s.mount.weapon;
            if (air && !s.mount.aircraft && w.hitsHelicopters && !w.hitsGround && w.RadarBonus > 0.0f)
                s.mount.rangeFactor = 1.0f + w.RadarBonus * air->radarBonusAt(o.seat, t.x, t.z);
            shooters_.push_back(s);
        });
    }

    void searchByGrid() {
        buildTargetGrid(targets_, world_.registry, world_.rules, mapSize_);
        for (const Shooter& s : shooters_)
            gridResults_.push_back(chooseTarget(world_.registry, world_.terrain, solids_, world_.fog, targets_,
                                                s.entity, s.at, s.mount, s.seat));
    }

    // Every live owned entity in view order through the same filters as the
    // grid's gathering, then the same stable sort and engagement tests.
    void searchByPlainLoop() {
        Registry&       registry  = world_.registry;
        const Alliances alliances = alliancesOf(registry);
        for (const Shooter& s : shooters_) {
            const WeaponDef& weapon = *s.mount.weapon;
            const float      reach  = s.mount.rangeFactor * weapon.Range;
            const glm::vec3  from(s.at.x, s.at.y, s.at.z);
            candidates_.clear();
            registry.view<Transform, Health, Owner>().each([&](Entity e, Transform& t, Health& h, Owner& o) {
                if (h.hp <= 0.0f || !alliances.hostile(o.seat, s.seat)) return;
                const float dx = t.x - s.at.x, dz = t.z - s.at.z;
                if (dx * dx + dz * dz > reach * reach) return;
                if (!weapon.canHit(targetClass(registry, e))) return;
                const float score = targetScore(registry, world_.rules, weapon, from, e);
                if (score > 0.0f) candidates_.push_back({score, e});
            });
            std::stable_sort(candidates_.begin(), candidates_.end(),
                             [](const ScoredTarget& a, const ScoredTarget& b) { return a.score > b.score; });
            TargetChoice choice;
            for (const ScoredTarget& c : candidates_)
                if (canEngage(registry, world_.terrain, solids_, world_.fog, s.seat, s.entity, s.at, s.mount,
                              c.entity)) {
                    choice = {c.entity, c.score};
                    break;
                }
            plainResults_.push_back(choice);
        }
    }
};

// ---------------------------------------------------------------------------
// Many orders in one tick
// ---------------------------------------------------------------------------

double medianOf(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// 50 groups of 20 tanks, ten columns by five rows over the west half, each sent by
// AttackMove in the same tick to the point 500 m east of it. Prints per-tick CPU and wall time, the slowest tick
// against the median, and the ticks until every group is on its way.
void runManyOrders(const Rules& data, const MapDef& map) {
    constexpr int32_t kGroups = 50, kGroupSize = 20, kTicks = 90, kSettleTicks = 30;
    auto world         = std::make_unique<MatchWorld>(data);
    world->playerCount = std::max(2, std::min(map.players, 8));
    world->levelsGround = false;
    buildMatchWorld(*world, map.seed, false, map.widthCells, &map);
    const UnitDef* tank = data.units.find("T72B");
    if (!tank) {
        std::fprintf(stderr, "Battle bench: no unit T72B\n");
        std::exit(1);
    }
    std::vector<std::vector<Entity>> groups;
    std::vector<glm::vec2>           targets;
    for (int32_t g = 0; g < kGroups; ++g) {
        const glm::vec2 anchor(300.0f + 160.0f * static_cast<float>(g % 10), 500.0f + 700.0f * static_cast<float>(g / 10));
        Group group;
        placeGroup(*world, group, *tank, kGroupSize, anchor, 1.5707964f);
        groups.push_back(std::move(group.units));
        targets.push_back(onMap(*world, anchor + glm::vec2(500.0f, 0.0f)));
    }
    // A second of play first, so that the world's own first ticks are not in the figures,
    // and one long search, as in a match under way: the searches' memory is in use.
    std::vector<glm::vec2> warm;
    world->navGrid.findPath(warm, {300.0f, 300.0f}, {3800.0f, 3800.0f}, MoveGround, nullptr, 3.0f);
    for (int32_t t = 0; t < kSettleTicks; ++t) world->tick(kTickSeconds);
    for (int32_t g = 0; g < kGroups; ++g) {
        Command c;
        c.kind  = CommandKind::AttackMove;
        c.seat  = 0;
        c.units = groups[static_cast<size_t>(g)];
        c.point = targets[static_cast<size_t>(g)];
        world->pendingCommands.push_back(std::move(c));
    }
    const std::string   loadBefore = bench::loadAverageText();
    const uint64_t      searches0  = world->navGrid.pathSearches;
    std::vector<double> cpu, wall;
    std::vector<int32_t> nodes;
    int32_t onWay = -1;  // the tick (1 = the order's) after which every unit had its order
    int32_t pathless = 0;  // of them, units still without a path then (they plan as the budget allows)
    PhaseClock phases;
    world->profiler = &phases;
    for (int32_t t = 1; t <= kTicks; ++t) {
        if (t == 2) {
            std::printf("  the order's tick by phase, ms:");
            for (size_t i = 0; i < kPhases; ++i) std::printf(" %s %.1f", kPhaseNames[i], phases.seconds[i] * 1e3);
            std::printf("\n");
        }
        phases.begin();
        const double            cpuStart  = bench::threadCpuSeconds();
        const Clock::time_point wallStart = Clock::now();
        world->tick(kTickSeconds);
        cpu.push_back(bench::threadCpuSeconds() - cpuStart);
        wall.push_back(secondsSince(wallStart));
        nodes.push_back(world->navGrid.expandedNodes);
        world->events.clear();
        if (onWay >= 0) continue;
        bool all = true;
        for (const std::vector<Entity>& units : groups)
            for (const Entity e : units)
                all = all && (!world->registry.valid(e) || world->registry.allOf<MoveOrder>(e));
        if (!all) continue;
        onWay = t;
        for (const std::vector<Entity>& units : groups)
            for (const Entity e : units)
                pathless += world->registry.valid(e) && !world->registry.allOf<Path>(e) ? 1 : 0;
    }
    const GroupRoutes* routes     = world->registry.ctx().find<GroupRoutes>();
    const int64_t      routeNodes = routes ? routes->routeNodes : 0;
    const double cpuMedian = medianOf(cpu), wallMedian = medianOf(wall);
    const double cpuMax = *std::max_element(cpu.begin(), cpu.end()), wallMax = *std::max_element(wall.begin(), wall.end());
    int64_t total = 0;
    for (const int32_t n : nodes) total += n;
    std::printf("\nMany orders in one tick: %d groups of %d tanks given AttackMove in one tick (after %d ticks of "
                "play) on the generated 4096 m map, %d ticks from it; load %s\n",
                kGroups, kGroupSize, kSettleTicks, kTicks, loadBefore.c_str());
    std::printf("  route searches %llu, expanded nodes %lld, the most in one tick %d (budget %d)\n",
                static_cast<unsigned long long>(world->navGrid.pathSearches - searches0), static_cast<long long>(total),
                *std::max_element(nodes.begin(), nodes.end()), kSearchBudget);
    // The shared routes alone, searched back to back at the budget, take this many ticks:
    // no order of the work brings the last group's orders sooner.
    std::printf("  the 50 shared routes expanded %lld nodes: %lld ticks of the budget at the least; units ordered but "
                "without a path yet when the last group set off: %d\n",
                static_cast<long long>(routeNodes),
                static_cast<long long>((routeNodes + kSearchBudget - 1) / kSearchBudget), pathless);
    std::printf("  first ticks (ms CPU / nodes):");
    for (size_t i = 0; i < std::min<size_t>(16, cpu.size()); ++i) std::printf(" %.1f/%d", cpu[i] * 1e3, nodes[i]);
    const size_t slowest = static_cast<size_t>(std::max_element(cpu.begin(), cpu.end()) - cpu.begin());
    std::printf("\n  CPU ms per tick: median %.3f, max %.3f (%.1f x the median; tick %zu, %d nodes); wall ms: median "
                "%.3f, max %.3f (%.1f x)\n",
                cpuMedian * 1e3, cpuMax * 1e3, cpuMax / std::max(cpuMedian, 1e-12), slowest + 1, nodes[slowest],
                wallMedian * 1e3, wallMax * 1e3, wallMax / std::max(wallMedian, 1e-12));
    std::printf("  goal: no tick above 3 times the median tick (CPU): %s; every group on its way within 10 ticks: "
                "%s (after %d ticks)\n",
                cpuMax <= 3.0 * cpuMedian ? "met" : "not met", onWay >= 1 && onWay <= 10 ? "met" : "not met", onWay);
}

}  // namespace battle_bench

int battle_bench::run(int argc, char** argv) {
    const bench::MatchRunArgs args    = bench::parseMatchRunArgs(argc, argv, kDefaultTicks, BKN_DATA_DIR);
    const bool                oneCore = args.oneCore;
    const int32_t             ticks   = args.ticks;
    std::string               error;
    if (!Rules::loadAll(rules(), args.folder, error)) {
        std::fprintf(stderr, "Battle bench: %s\n", error.c_str());
        return 1;
    }
    const Rules& data = rules();

    // The world as the world benchmark builds it.
    const MapDef            map        = bench::generatedMap();
    const Clock::time_point buildStart = Clock::now();
    auto                    world      = std::make_unique<MatchWorld>(data);
    world->playerCount                 = std::max(2, std::min(map.players, 8));
    world->levelsGround                = false;
    buildMatchWorld(*world, map.seed, false, map.widthCells, &map);
    const double buildSeconds = secondsSince(buildStart);
    if (oneCore) bench::pinToCores(1);

    std::vector<Group> groups = raiseArmies(*world, data, map.rivers.front());
    size_t             units  = 0;
    for (const Group& g : groups) units += g.units.size();
    for (const Group& g : groups) world->pendingCommands.push_back(formationOrder(g));

    PhaseClock clock;
    world->profiler = &clock;
    NeighbourBench         neighbours(*world);
    NeighbourTimes         near;
    TargetSearchBench      search(*world);
    SearchTimes            searched;
    double                 whole        = 0.0;
    double                 fighting     = 0.0;  // seconds of the ticks in which shots were fired
    double                 wholeCpu = 0.0, fightingCpu = 0.0;  // the same in the process's CPU time
    int32_t                fightTicks   = 0;
    std::array<int64_t, 3> eventKinds   = {};   // shots, impacts, deaths
    int64_t                inFlight     = 0;    // projectiles live after each tick, summed
    size_t                 mostInFlight = 0;
    int64_t                nodes        = 0;
    int32_t                mostNodes    = 0;
    int64_t                orders       = 0;
    const uint64_t         searchesFrom = world->navGrid.pathSearches;
    std::printf("Battle bench: the generated 4096 m map built in %.1f s; %zu units of %d seats in %zu groups; "
                "%d ticks (%.0f s of play) on %s\n",
                buildSeconds, units, kSeats, groups.size(), ticks, ticks / kRealTimeTicks,
                oneCore ? "one core" : "every core");
    std::fflush(stdout);

    for (int32_t t = 0; t < ticks; ++t) {
        const uint64_t next = world->tickCount + 1;
        for (Group& g : groups) {
            const bool due = g.firstTick == next ||
                             (next > g.firstTick && next >= g.lastOrder + kOrderGap && groupStill(world->registry, g));
            if (!due) continue;
            if (next > g.firstTick) ++g.trips;
            g.lastOrder = next;
            world->pendingCommands.push_back(nextOrder(g));
            ++orders;
        }
        const Clock::time_point start = Clock::now();
        clock.begin();
        world->tick(kTickSeconds);
        const double tickSeconds = secondsSince(start);
        const double tickCpu     = clock.cpuSinceBegin();
        whole += tickSeconds;
        wholeCpu += tickCpu;
        nodes += world->navGrid.expandedNodes;
        mostNodes = std::max(mostNodes, world->navGrid.expandedNodes);
        bool shots = false;
        for (const MatchEvent& ev : world->events)
            if (ev.kind >= EventShot && ev.kind <= EventDeath) {
                ++eventKinds[static_cast<size_t>(ev.kind)];
                shots = shots || ev.kind == EventShot;
            }
        if (shots) {
            fighting += tickSeconds;
            fightingCpu += tickCpu;
            ++fightTicks;
        }
        const auto* flying = std::as_const(world->registry).findStorage<Projectile>();
        const size_t live  = flying ? flying->size() : 0;
        inFlight += static_cast<int64_t>(live);
        mostInFlight = std::max(mostInFlight, live);
        world->events.clear();
        if ((world->tickCount + 1) % kNeighbourPeriod == 0) neighbours.sample(near);
        if (world->tickCount % kNeighbourPeriod == kNeighbourPeriod / 2) search.sample(searched);
    }

    int64_t trips = 0;
    for (const Group& g : groups) trips += g.trips;
    const double perTick = 1.0 / ticks;
    std::printf("\nTick phases: ms per tick by the wall clock and in the process's CPU time, ticks per second and "
                "times real time (%.0f ticks a second) by the wall clock; load %s\n",
                kRealTimeTicks, bench::loadAverageText().c_str());
    std::printf("%-12s %10s %10s %12s %12s\n", "phase", "ms/tick", "cpu ms", "ticks/s", "x real time");
    const auto row = [](const char* name, double s, double cpu, double n) {
        std::printf("%-12s %10.4f %10.4f %12.0f %12.1f", name, s * 1e3 / n, cpu * 1e3 / n, n / std::max(s, 1e-12),
                    n / std::max(s, 1e-12) / kRealTimeTicks);
    };
    for (size_t i = 0; i < kPhases; ++i) {
        row(kPhaseNames[i], clock.seconds[i], clock.cpuSeconds[i], ticks);
        std::printf("\n");
    }
    row("whole tick", whole, wholeCpu, ticks);
    std::printf("\n");
    const double fightRate = fightTicks / std::max(fighting, 1e-12);
    row("fighting", fighting, fightingCpu, std::max(fightTicks, 1));
    std::printf("   over the %d ticks with shots; goal: at least 600 ticks/s on one core while fighting: %s\n",
                fightTicks, bench::goalText(fightTicks > 0 && fightRate >= 600.0));
    // A change that only speeds the tick leaves this as it was.
    std::printf("state digest after the last tick: %016llx\n", static_cast<unsigned long long>(stateDigest(*world)));
    int32_t left[2] = {};
    world->registry.view<Unit, Owner>().each([&](Entity, Unit&, Owner& o) {
        if (o.seat >= 0 && o.seat < kSeats) ++left[o.seat % 2];
    });
    std::printf("\nCombat per tick: %.2f shots, %.2f impacts, %.1f live projectiles (the most %zu), %.3f deaths; "
                "units left: west %d, east %d\n",
                eventKinds[EventShot] * perTick, eventKinds[EventImpact] * perTick, inFlight * perTick,
                mostInFlight, eventKinds[EventDeath] * perTick, left[0], left[1]);
    std::printf("\nRoute searches per tick %.3f; expanded nodes per tick %.0f (the most in one tick %d; new plans "
                "wait once a tick has spent %d); %lld orders given, %lld group moves ended\n",
                static_cast<double>(world->navGrid.pathSearches - searchesFrom) * perTick, nodes * perTick, mostNodes,
                kSearchBudget, static_cast<long long>(orders), static_cast<long long>(trips));

    const double n = std::max(near.samples, 1);
    std::printf("\nNeighbour searches on %d ticks (every %dth), each side's fastest of %d rounds in turns: ms of CPU "
                "time per tick, the uniform grid beside a plain loop over all pairs of the same records; the ratio of "
                "the sums, and tick by tick its median (quartiles)\n",
                near.samples, kNeighbourPeriod, kNeighbourRounds);
    std::printf("%-34s %10s %10s %8s %18s\n", "", "grid", "all pairs", "ratio", "per tick");
    const auto rowOf = [&](const char* name, double grid, double plain, const bench::PairedFigures& f) {
        std::printf("%-34s %10.3f %10.3f %8.1f %8.1f (%.1f-%.1f)\n", name, grid * 1e3 / n, plain * 1e3 / n,
                    plain / std::max(grid, 1e-12), f.ratio, f.ratioLow, f.ratioHigh);
    };
    std::vector<double> gridBothTicks, plainBothTicks;
    for (size_t i = 0; i < near.perSample[0].size(); ++i) {
        gridBothTicks.push_back(near.perSample[0][i] + near.perSample[2][i]);
        plainBothTicks.push_back(near.perSample[1][i] + near.perSample[3][i]);
    }
    const bench::PairedFigures lookAheadTicks = bench::pairedFigures(near.perSample[3], near.perSample[2]);
    rowOf("separation (a disc per body)", near.gridSeparation, near.plainSeparation,
          bench::pairedFigures(near.perSample[1], near.perSample[0]));
    rowOf("look-ahead (a segment per mover)", near.gridLookAhead, near.plainLookAhead, lookAheadTicks);
    const double gridBoth = near.gridSeparation + near.gridLookAhead;
    const double plainBoth = near.plainSeparation + near.plainLookAhead;
    rowOf("both", gridBoth, plainBoth, bench::pairedFigures(plainBothTicks, gridBothTicks));
    std::printf("goal (ratio of the sums): the grid at least 5 times the plain loop, both searches together: %s, the "
                "look-ahead alone: %s; bodies in contact per tick %.1f, units looking ahead per tick %.1f; the same "
                "results both ways: %s\n",
                bench::goalText(plainBoth >= 5.0 * gridBoth),
                bench::goalText(near.samples > 0 && near.plainLookAhead >= 5.0 * near.gridLookAhead), near.pairs / n,
                near.askers / n, near.same ? "yes" : "NO");

    const double searches = static_cast<double>(std::max<int64_t>(searched.searches, 1));
    const double ns       = std::max(searched.samples, 1);
    std::printf("\nTarget search on %d ticks (every %dth), %.0f armed owners a tick, each searching once: ms per "
                "tick, the target grid (built, then searched) beside a plain loop over every entity (the same "
                "filters, score, stable sort and engagement tests)\n",
                searched.samples, kNeighbourPeriod, static_cast<double>(searched.searches) / ns);
    std::printf("%-34s %10s %10s %8s\n", "", "grid", "plain", "ratio");
    std::printf("%-34s %10.3f %10.3f %8.1f\n", "choose a target", searched.grid * 1e3 / ns, searched.plain * 1e3 / ns,
                searched.plain / std::max(searched.grid, 1e-12));
    std::printf("goal: the grid at least 5 times the plain loop: %s; %.1f %% of the searches found a target; "
                "results that differ: %lld (of them equal scores met in another order: %lld); the solid grid, "
                "shared by both, built in %.4f ms; target grid bytes %zu\n",
                bench::goalText(searched.samples > 0 && searched.plain >= 5.0 * searched.grid), 100.0 * searched.found / searches,
                static_cast<long long>(searched.different), static_cast<long long>(searched.tiesApart),
                searched.solids * 1e3 / ns, searched.gridBytes);

    const UnitDef*   infantry = data.units.find("RifleInfantry");
    const bench::FarCorners corners  = infantry ? bench::twoInfantryAtOppositeCorners(*infantry) : bench::FarCorners{};
    std::printf("\nGrid bytes: %zu units, the body grid %zu, the look-ahead grid %zu\n", units, near.bodyBytes,
                near.lookAheadBytes);
    std::printf("Grid bytes: two rifle infantry at opposite corners of an 8192 m map, %zu (bounds %d x %d cells; "
                "every cell stored would take %.0f MiB)   goal: under 1 MB: %s\n",
                corners.bytes, corners.cols, corners.rows, corners.denseBytes / 1048576.0,
                bench::goalText(corners.bytes < 1000000));

    runManyOrders(data, map);
    return 0;
}
