// Simulation core timings, each beside a plain baseline run in the same process:
// entity churn against plain free lists, a two-component view against a loop over a
// vector of the same structs, an empty tick of 10,000 units against one pass over
// their poses, and placement tests on a busy 2048 m map against a bare cell scan.

#include "benches.h"
#include "bench_support.h"

#include "data/rules.h"
#include "ecs/registry.h"
#include "sim/match_world.h"
#include "terrain/nav_grid.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sim_bench {

using namespace bkn;
using Clock = std::chrono::steady_clock;

struct Random {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float unit() { return static_cast<float>(next() & 0xFFFFFF) / 16777215.0f; }
};

// Best of several runs, in seconds.
double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void row(const char* name, double seconds, const char* baselineName, double baseline) {
    std::printf("%-44s %10.3f ms   %-34s %10.3f ms   ratio %6.2f\n", name, seconds * 1e3, baselineName, baseline * 1e3,
                seconds / baseline);
}

volatile float gSink = 0.0f;  // keeps the loops' results alive

struct Position {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct Velocity {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A row of two sides timed in turns: the medians, and the ratio's median with its quartiles.
void pairedRow(const char* name, const bench::PairedFigures& f, const char* baselineName) {
    std::printf("%-44s %10.3f ms   %-34s %10.3f ms   ratio %6.2f  (%.2f-%.2f)\n", name, f.first * 1e3, baselineName,
                f.second * 1e3, f.ratio, f.ratioLow, f.ratioHigh);
}

// Plain bookkeeping of the same entities, written as loops over local state and checking no
// handle: one array holding per index the live id or, once freed, the version its next id will
// carry over the next freed index; or a version per index beside a stack of freed indices.
// Both were measured on both rows. Fresh, the first took 0.75 of the second's time (one array
// fewer to fault in and grow); recycled, the second took 0.75 to 0.9 of the first's (no create
// waits on the read of the one before). Each row's baseline is the faster there.
struct PlainFreeList {
    static constexpr uint32_t kEnd = kEntityIndexMask;
    std::vector<uint32_t>     ids;
    uint32_t                  freeHead = kEnd;
};

void churnPlainFreeList(PlainFreeList& plain, std::vector<uint32_t>& made, uint32_t count) {
    std::vector<uint32_t>& ids  = plain.ids;
    uint32_t               head = plain.freeHead;
    made.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (head != PlainFreeList::kEnd) {
            const uint32_t index = head, freed = ids[index];
            const uint32_t id    = index | (freed & ~kEntityIndexMask);
            head                 = freed & kEntityIndexMask;
            ids[index]           = id;
            made.push_back(id);
        } else {
            const uint32_t id = static_cast<uint32_t>(ids.size());
            ids.push_back(id);
            made.push_back(id);
        }
    }
    for (const uint32_t id : made) {
        const uint32_t index = id & kEntityIndexMask;
        ids[index]           = head | (((id >> kEntityIndexBits) + 1) & kEntityVersionMask) << kEntityIndexBits;
        head                 = index;
    }
    plain.freeHead = head;
}

struct PlainFreeStack {
    std::vector<uint32_t> versions, freed;
};

void churnPlainFreeStack(PlainFreeStack& plain, std::vector<uint32_t>& made, uint32_t count) {
    std::vector<uint32_t>& versions = plain.versions;
    std::vector<uint32_t>& freed    = plain.freed;
    made.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (!freed.empty()) {
            const uint32_t index = freed.back();
            freed.pop_back();
            made.push_back(index | versions[index] << kEntityIndexBits);
        } else {
            made.push_back(static_cast<uint32_t>(versions.size()));
            versions.push_back(0);
        }
    }
    for (const uint32_t id : made) {
        const uint32_t index = id & kEntityIndexMask;
        versions[index]      = (versions[index] + 1) & kEntityVersionMask;
        freed.push_back(index);
    }
}

// The free stack with the registry's promises kept: create marks the index live with the whole
// id, and destroy leaves alone an id that is not live; a freed index holds an index no id has,
// beside the version its next id will carry. The registry's own work less its class.
struct PlainCheckedStack {
    static constexpr uint32_t kFreed = kEntityIndexMask;
    std::vector<uint32_t>     ids, freed;
};

void churnPlainCheckedStack(PlainCheckedStack& plain, std::vector<uint32_t>& made, uint32_t count) {
    std::vector<uint32_t>& ids   = plain.ids;
    std::vector<uint32_t>& freed = plain.freed;
    made.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (!freed.empty()) {
            const uint32_t index = freed.back();
            freed.pop_back();
            const uint32_t id = index | (ids[index] & ~kEntityIndexMask);
            ids[index]        = id;
            made.push_back(id);
        } else {
            const uint32_t id = static_cast<uint32_t>(ids.size());
            ids.push_back(id);
            made.push_back(id);
        }
    }
    for (const uint32_t id : made) {
        const uint32_t index = id & kEntityIndexMask;
        if (index >= ids.size() || ids[index] != id) continue;
        ids[index] = PlainCheckedStack::kFreed | ((id & ~kEntityIndexMask) + (1u << kEntityIndexBits));
        freed.push_back(index);
    }
}

void churnRegistry(Registry& r, std::vector<Entity>& made, uint32_t count) {
    made.clear();
    for (uint32_t i = 0; i < count; ++i) made.push_back(r.create());
    for (const Entity e : made) r.destroy(e);
}

void benchEntityChurn() {
    constexpr uint32_t kCount       = 1000000;
    constexpr int      kFreshRounds = 15;  // a fresh round faults in new pages: 20 times a recycled one
    constexpr int      kRounds      = 61;
    std::printf("Entity churn: %u entities made, then destroyed in the order made; CPU time of this thread, the "
                "two sides in turns, the first swapped each round: median ms of each, the ratio round by round: "
                "median (quartiles); load %s\n",
                kCount, bench::loadAverageText().c_str());
    // Fresh: every index is new; most of the time goes to the pages the arrays touch first.
    const bench::PairedFigures fresh = bench::pairedRuns(
        kFreshRounds,
        [] {
            Registry            r;
            std::vector<Entity> made;
            made.reserve(kCount);
            churnRegistry(r, made, kCount);
            gSink = gSink + static_cast<float>(r.aliveCount());
        },
        [] {
            PlainFreeList         plain;
            std::vector<uint32_t> made;
            made.reserve(kCount);
            churnPlainFreeList(plain, made, kCount);
            gSink = gSink + static_cast<float>(plain.freeHead);
        });
    pairedRow("create + destroy, fresh", fresh, "plain ids with an implicit free list");

    // Recycled: every index comes off the free list and no memory is new.
    Registry              r;
    PlainFreeStack        plain;
    PlainCheckedStack     checked;
    std::vector<Entity>   made;
    std::vector<uint32_t> plainMade;
    made.reserve(kCount);
    plainMade.reserve(kCount);
    churnRegistry(r, made, kCount);
    churnPlainFreeStack(plain, plainMade, kCount);
    churnPlainCheckedStack(checked, plainMade, kCount);
    const bench::PairedFigures recycled = bench::pairedRuns(
        kRounds, [&] { churnRegistry(r, made, kCount); }, [&] { churnPlainFreeStack(plain, plainMade, kCount); });
    pairedRow("create + destroy, recycled", recycled, "plain versions and a free stack");
    const bench::PairedFigures checks = bench::pairedRuns(
        kRounds, [&] { churnPlainCheckedStack(checked, plainMade, kCount); },
        [&] { churnPlainFreeStack(plain, plainMade, kCount); });
    pairedRow("  plain, with the registry's handle checks", checks, "plain versions and a free stack");
    gSink = gSink + static_cast<float>(r.aliveCount() + plain.freed.size() + checked.freed.size());
    std::printf("goal: recycled churn within 1.05 times the plain free stack (median ratio): %s\n",
                bench::goalText(recycled.ratio <= 1.05));
}

void benchView() {
    constexpr int kCount = 100000;
    Registry      r;
    struct Both {
        Position p;
        Velocity v;
    };
    std::vector<Both> plain(kCount);
    for (int i = 0; i < kCount; ++i) {
        const Entity e = r.create();
        const float  f = static_cast<float>(i);
        r.emplace<Position>(e, f, 0.0f, -f);
        r.emplace<Velocity>(e, 0.5f, 0.25f, f * 0.001f);
        plain[static_cast<size_t>(i)] = {{f, 0.0f, -f}, {0.5f, 0.25f, f * 0.001f}};
    }
    auto view = r.view<Position, Velocity>();
    const double viewTime = bestOf(20, [&] {
        view.each([](Entity, Position& p, Velocity& v) {
            p.x += v.x;
            p.y += v.y;
            p.z += v.z;
        });
    });
    const double plainTime = bestOf(20, [&] {
        for (Both& b : plain) {
            b.p.x += b.v.x;
            b.p.y += b.v.y;
            b.p.z += b.v.z;
        }
    });
    float check = 0.0f;
    view.each([&](Entity, Position& p, Velocity&) { check += p.y; });
    gSink = gSink + check + plain[0].p.y;
    row("view of 2 components, 100,000 entities", viewTime, "loop over vector of structs", plainTime);
}

Terrain flatMap(int32_t cells) {
    Terrain t;
    t.build({.widthCells = cells, .depthCells = cells, .seed = 7u, .flat = true});
    return t;
}

void benchTickAndPlacement() {
    Rules    rules;
    UnitDef& tank = rules.units.findOrAdd("Tank");
    tank.Sight    = 40.0f;
    BuildingDef& hall = rules.buildings.findOrAdd("Hall");
    hall.Size         = {12.0f, 8.0f};
    hall.hasDoor      = true;
    BuildingDef& yard = rules.buildings.findOrAdd("Yard");
    yard.Size         = {10.0f, 10.0f};

    auto world = std::make_unique<MatchWorld>(rules);
    world->levelsGround = false;
    world->terrain      = flatMap(1024);  // 2048 m
    world->navGrid.build(world->terrain, {});
    world->fog.reset({2048.0f, 2048.0f}, true);
    world->playerCount = 8;

    // A busy map: 1,600 structures on a 40 x 40 lattice, 10,000 units between them.
    for (int32_t j = 0; j < 40; ++j)
        for (int32_t i = 0; i < 40; ++i)
            world->createStructure((i + j) % 8, (i + j) % 3 == 0 ? hall : yard,
                                   {40.0f + 50.0f * static_cast<float>(i), 40.0f + 50.0f * static_cast<float>(j)}, true, 0);
    Random random{99u};
    std::vector<Transform> poses;
    for (int i = 0; i < 10000; ++i) {
        const glm::vec2 at(20.0f + random.unit() * 2000.0f, 20.0f + random.unit() * 2000.0f);
        const Entity    e = world->createUnit(tank, i % 8, at, 0.0f);
        poses.push_back(world->registry.get<Transform>(e));
    }

    // Five ticks hold one fog redraw, as every five ticks of a match do.
    const double tick = bestOf(5, [&] {
        for (int i = 0; i < 5; ++i) world->tick(kTickSeconds);
    }) / 5.0;
    // The tick's main work on a quiet map is the fog redraw: the same discs on plain grids.
    std::vector<std::vector<uint8_t>> grids(8, std::vector<uint8_t>(512 * 512));
    const double pass = bestOf(5, [&] {
        for (auto& g : grids) std::fill(g.begin(), g.end(), uint8_t(0));
        for (size_t i = 0; i < poses.size(); ++i) {
            auto&         g  = grids[i % 8];
            const int32_t cx = static_cast<int32_t>(poses[i].x / 4.0f), cz = static_cast<int32_t>(poses[i].z / 4.0f);
            for (int32_t r = std::max(cz - 10, 0); r <= std::min(cz + 10, 511); ++r)
                for (int32_t c = std::max(cx - 10, 0); c <= std::min(cx + 10, 511); ++c) {
                    const float dx = (static_cast<float>(c) + 0.5f) * 4.0f - poses[i].x;
                    const float dz = (static_cast<float>(r) + 0.5f) * 4.0f - poses[i].z;
                    if (std::sqrt(dx * dx + dz * dz) <= 40.0f) g[static_cast<size_t>(c + r * 512)] = 1;
                }
        }
        gSink = gSink + static_cast<float>(grids[0][1000]);
    }) / 5.0;
    row("tick of 10,000 units (mean of 5 ticks)", tick, "plain fog discs, a fifth per tick", pass);

    constexpr int          kCalls = 20000;
    std::vector<glm::vec2> points;
    for (int i = 0; i < kCalls; ++i) points.push_back({20.0f + random.unit() * 2000.0f, 20.0f + random.unit() * 2000.0f});
    int passed = 0;
    const double checks = bestOf(3, [&] {
        passed = 0;
        for (int i = 0; i < kCalls; ++i)
            passed += world->checkPlacement(i % 8, i % 2 ? hall : yard, points[static_cast<size_t>(i)], i % 4, false) ? 1 : 0;
    });
    const NavGrid& grid = world->navGrid;
    const double   scan = bestOf(3, [&] {
        int open = 0;
        for (int i = 0; i < kCalls; ++i) {
            const NavCell a = grid.cellOf(points[static_cast<size_t>(i)] - glm::vec2(6.0f));
            const NavCell b = grid.cellOf(points[static_cast<size_t>(i)] + glm::vec2(6.0f));
            for (int32_t r = a.row; r <= b.row; ++r)
                for (int32_t c = a.col; c <= b.col; ++c) open += grid.blockedAt(grid.cellCentre({c, r}), MoveGround) ? 0 : 1;
        }
        gSink = gSink + static_cast<float>(open);
    });
    row("20,000 checkPlacement on a busy 2048 m map", checks, "bare scan of the footprint cells", scan);
    std::printf("checkPlacement: %.0f calls per second (%d of %d passed)\n", kCalls / checks, passed, kCalls);
}

}  // namespace sim_bench

int sim_bench::run(int argc, char** argv) {
    std::printf("Simulation core timings (the churn as medians of paired rounds, the rest best of several runs)\n");
    benchEntityChurn();
    benchView();
    benchTickAndPlacement();
    return 0;
}
