// The world's upkeep on one core: the grass mask, the town tiles, the labels.
//
//   taskset -c 2 build/bench/bkn_upkeep_bench
//
// The grass mask of a 4,000 m map of 2 m cells (2001 x 2001 vertices) with
// 3,000 structures standing on the navigation grid and 500 supply caches,
// beside a plain loop that copies the base mask and clears the same vertices:
// it looks at every counter (free ones four at a time) and clears the 4 x 4
// vertices round each occupied cell and the square round each cache. Also shown:
// the copy with the cleared vertices set from a list of row stretches made
// beforehand, the least any way of doing it could take.
// The town tiles of the same map with 5,000 structures, none changed: per call
// over ten frames, one of which compares the footprints.
//
// Goals: the mask within 2 times the loop; the tiles under 0.2 ms a call.

#include "benches.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "game/game.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "terrain/nav_grid.h"
#include "upkeep_bench.h"

namespace upkeep_bench {

constexpr int32_t kCells = 2000;  // 4,000 m of 2 m cells
constexpr int32_t kStructures = 3000;
constexpr int32_t kCaches = 500;
constexpr int32_t kTownStructures = 5000;
constexpr int     kRuns = 15;      // the fastest run counts
constexpr int     kTileBatches = 200;
constexpr double  kGoalMaskRatio = 2.0;
constexpr double  kGoalTileMs = 0.2;
constexpr double  kGoalLabelsMs = 0.3;

// A small deterministic generator: the same map every run.
struct Draws {
    uint32_t state = 12345u;
    float    next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 16777216.0f;
    }
};

// The world: flat ground, structures of 6 to 24 m stamped on the navigation grid, caches.
void buildWorld(bkn::Game& game, const bkn::BuildingDef& def, int32_t structures) {
    game.world = std::make_unique<bkn::MatchWorld>(bkn::rules());
    bkn::MatchWorld& w = *game.world;
    w.terrain.build({.widthCells = kCells, .depthCells = kCells, .flat = true, .threads = 1});
    w.navGrid.build(w.terrain, {});
    const float side = float(kCells) * w.terrain.cellSize;
    Draws       draw;
    for (int32_t i = 0; i < structures; ++i) {
        const float x = 50.0f + (side - 100.0f) * draw.next(), z = 50.0f + (side - 100.0f) * draw.next();
        const float sx = 6.0f + 18.0f * draw.next(), sz = 6.0f + 18.0f * draw.next();
        const bkn::Entity e = w.registry.create();
        w.registry.emplace<bkn::Transform>(e, bkn::Transform{.x = x, .z = z});
        w.registry.emplace<bkn::Building>(e, bkn::Building{.def = &def});
        w.navGrid.addOccupancyRect({x, z}, {sx, sz}, 1);
    }
    for (int32_t i = 0; i < kCaches; ++i) {
        const bkn::Entity e = w.registry.create();
        w.registry.emplace<bkn::Transform>(
            e, bkn::Transform{.x = 20.0f + (side - 40.0f) * draw.next(), .z = 20.0f + (side - 40.0f) * draw.next()});
        w.registry.emplace<bkn::SupplyPile>(e, bkn::SupplyPile{.amount = 1000});
    }
    game.grassMask.assign(size_t(w.terrain.vertexCount()), 0);
    for (size_t v = 0; v < game.grassMask.size(); ++v) game.grassMask[v] = uint8_t(64 + (v * 7) % 191);
}

// A stretch of one row of vertices: its first index and length.
struct Stretch {
    size_t first = 0;
    size_t count = 0;
};

// The stretches of vertices the mask cleared that the base had grass at.
std::vector<Stretch> clearedStretches(const std::vector<uint8_t>& base, const std::vector<uint8_t>& made) {
    std::vector<Stretch> stretches;
    const size_t         columns = size_t(kCells) + 1;
    for (size_t row = 0; row < columns; ++row)
        for (size_t col = 0; col < columns; ++col) {
            const size_t v = row * columns + col;
            if (made[v] != 0 || base[v] == 0) continue;
            if (!stretches.empty() && stretches.back().first + stretches.back().count == v && col != 0)
                ++stretches.back().count;
            else
                stretches.push_back({v, 1});
        }
    return stretches;
}

void benchGrassMask() {
    bkn::Game        game;
    bkn::BuildingDef depot;
    buildWorld(game, depot, kStructures);
    game.updateGrassMask();
    const std::vector<uint8_t> made = game.renderer.grassMaskBytes;
    const std::vector<Stretch> stretches = clearedStretches(game.grassMask, made);
    size_t cleared = 0;
    for (const Stretch& s : stretches) cleared += s.count;

    const double maskMs = bkn::bench::fastestMs(kRuns, [&](int) {
        game.grassMaskStructures = -1;
        game.updateGrassMask();
    });

    // The plain loop: the copy, then every counter looked at (free ones four at a time)
    // and the vertices round each occupied cell and each cache cleared.
    const bkn::NavGrid&  nav = game.world->navGrid;
    const int32_t        top = kCells;
    const size_t         stride = size_t(kCells) + 1;
    const float          cell = nav.cellSize;
    std::vector<uint8_t> plain(game.grassMask.size());
    const auto clearBox = [&](int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
        c0 = std::max(c0, 0), c1 = std::min(c1, top), r0 = std::max(r0, 0), r1 = std::min(r1, top);
        for (int32_t r = r0; r <= r1 && c0 <= c1; ++r) std::memset(plain.data() + size_t(r) * stride + size_t(c0), 0, size_t(c1 - c0 + 1));
    };
    const double loopMs = bkn::bench::fastestMs(kRuns, [&](int) {
        std::memcpy(plain.data(), game.grassMask.data(), plain.size());
        const int16_t* counters = nav.occupancy.data();
        for (int32_t r = 0; r < nav.depth; ++r)
            for (int32_t a = 0; a < nav.width; ++a) {
                const size_t i = size_t(r) * size_t(nav.width) + size_t(a);
                if ((a & 3) == 0 && a + 4 <= nav.width) {
                    uint64_t word = 0;
                    std::memcpy(&word, counters + i, sizeof(word));
                    if (word == 0) {
                        a += 3;
                        continue;
                    }
                }
                if (counters[i] > 0) clearBox(a - 1, a + 2, r - 1, r + 2);
            }
        game.world->registry.view<bkn::Transform, bkn::SupplyPile>().each(
            [&](bkn::Entity, const bkn::Transform& t, const bkn::SupplyPile&) {
                clearBox(int32_t(std::floor((t.x - 3.4f) / cell)), int32_t(std::ceil((t.x + 3.4f) / cell)),
                         int32_t(std::floor((t.z - 3.4f) / cell)), int32_t(std::ceil((t.z + 3.4f) / cell)));
            });
    });
    const bool same = plain == game.renderer.grassMaskBytes;

    // The least there is to do: the copy, and the cleared vertices as stretches listed beforehand.
    std::vector<uint8_t> listed(game.grassMask.size());
    const double listMs = bkn::bench::fastestMs(kRuns, [&](int) {
        std::memcpy(listed.data(), game.grassMask.data(), listed.size());
        for (const Stretch& s : stretches) std::memset(listed.data() + s.first, 0, s.count);
    });

    const double ratio = maskMs / loopMs;
    std::printf("grass mask, %d x %d cells, %d structures, %d caches (%zu vertices cleared%s)\n", kCells, kCells,
                kStructures, kCaches, cleared, same ? "" : ", LOOP DIFFERS");
    std::printf("  %-40s %8.3f ms\n", "Game::updateGrassMask", maskMs);
    std::printf("  %-40s %8.3f ms\n", "plain loop: copy, scan, clear", loopMs);
    std::printf("  %-40s %8.3f ms   (mask %.2f x this)\n", "copy and clear from a list made before", listMs,
                maskMs / listMs);
    std::printf("  %-40s %8.2f x   goal <= %.1f: %s\n", "ratio to the plain loop", ratio, kGoalMaskRatio,
                bkn::bench::goalText(ratio <= kGoalMaskRatio));
}

void benchTownTiles() {
    bkn::Game        game;
    bkn::BuildingDef depot;
    buildWorld(game, depot, kTownStructures);
    // Tiles exist (none built: an unchanged frame rebuilds nothing whichever they are).
    const int32_t n = bkn::townTilesPerSide(float(kCells) * game.world->terrain.cellSize);
    game.townBuildingMeshes.resize(size_t(n) * size_t(n));
    game.townBuild.lastFootprints = game.buildingFootprints();
    game.townBuild.tileCounter = 0;

    const double batchMs = bkn::bench::fastestMs(kTileBatches, [&](int) {
        for (int frame = 0; frame < 10; ++frame) game.refreshTownTiles();
    });
    const double perCall = batchMs / 10.0;
    std::printf("town tiles, %d structures, none changed\n", kTownStructures);
    std::printf("  %-34s %8.4f ms a call   goal < %.1f: %s\n", "Game::refreshTownTiles, ten frames", perCall,
                kGoalTileMs, bkn::bench::goalText(perCall < kGoalTileMs));
}

}  // namespace upkeep_bench

int upkeep_bench::run(int argc, char** argv) {
    benchGrassMask();
    benchTownTiles();
    const double labelsMs = bkn::bench::townLabelsMilliseconds();
    const double straightMs = bkn::bench::townLabelsStraightMilliseconds();
    std::printf("town labels, 200 towns on screen\n");
    std::printf("  %-34s %8.4f ms a call   goal < %.1f: %s\n", "Game::drawTownAndTrainLabels", labelsMs,
                kGoalLabelsMs, bkn::bench::goalText(labelsMs < kGoalLabelsMs));
    std::printf("  %-34s %8.4f ms   (labels %.2f x this)\n", "the same texts and boxes queued", straightMs,
                labelsMs / straightMs);
    return 0;
}
