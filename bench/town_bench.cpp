// Builds the world of Proving and of a generated map with a dense town as the
// editor opens them (no window), then times on one core the full town build
// (the civic plan, every tile with its quantisation; no GL upload) and the
// rebuild of the busiest tile, with the lots switch off and on. Beside them,
// in the same process, a plain baseline: every building one five-faced box
// through the same packed-vertex writer and quantisation. The build without
// lots is measured against the boxes, the build with them against the one
// without. Prints ms, triangles (all and far), bytes, props, barriers and the
// first build's peak resident memory above what was resident before it; last,
// Proving with one drawn 1000 x 1000 m CarPark Area.
//
//   bkn_town_bench [data folder]
//
// Each map runs in a child process of its own; each build runs five times and
// the fastest counts.

#include "benches.h"
#include "bench_support.h"
#include "generated_map.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/det_math.h"
#include "data/rules.h"
#include "game/game.h"
#include "sim/match_world.h"
#include "town/civic_buildings.h"
#include "town/town_tiles.h"

namespace town_bench {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

// One switch setting of the town build.
struct Measures {
    double  civicMs = 1e30;
    double  tilesMs = 1e30;
    double  tileMs = 1e30;
    int64_t triangles = 0;
    int64_t farTriangles = 0;
    int64_t bytes = 0;
    int64_t props = 0;
    int64_t barriers = 0;
    double  buildPeakMiB = 0.0;
};

struct RunResult {
    int32_t  buildings = 0;
    int32_t  tiles = 0;
    int32_t  busiestTileBuildings = 0;
    Measures off;  // the lots switch off: the baseline of the lots
    Measures on;
    double   baselineMs = 1e30;
    int64_t  baselineTriangles = 0;
    double   processPeakMiB = 0.0;
    bool     ok = false;
};

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Every building as one box of its walls and roof, no bottom face, tile by tile.
int64_t baselineBuild(const bkn::Game& game, int32_t tilesPerSide) {
    const std::vector<bkn::TownBuilding>& buildings = game.world->townBuildings;
    const size_t                          count = size_t(tilesPerSide) * size_t(tilesPerSide);
    std::vector<bkn::TownTileMesh>        tiles(count);
    std::vector<std::vector<glm::vec3>>   positions(count);
    std::vector<std::vector<uint32_t>>    main(count), detail(count);
    bkn::TownMeshBuilder                  builder;
    for (const bkn::TownBuilding& b : buildings) {
        if (b.plot == nullptr) continue;
        const size_t t = size_t(bkn::townTileOf(b.x, b.z, tilesPerSide));
        builder.mesh = &tiles[t];
        builder.positions = &positions[t];
        builder.mainIndices = &main[t];
        builder.detailIndices = &detail[t];
        builder.originX = b.x;
        builder.originZ = b.z;
        builder.baseHeight = b.base;
        builder.cosYaw = bkn::detCos(b.yaw);
        builder.sinYaw = bkn::detSin(b.yaw);
        const float w = b.width / 2.0f, d = b.depth / 2.0f;
        builder.addBox({-w, 0.0f, -d}, {w, b.eaves + b.roof, d}, {}, bkn::kAllFaces & ~uint32_t(bkn::kFaceBottom));
    }
    int64_t triangles = 0;
    for (size_t t = 0; t < count; ++t) {
        bkn::finishTownTile(tiles[t], positions[t], main[t], detail[t]);
        triangles += int64_t(tiles[t].indices.size() / 3);
    }
    return triangles;
}

// One full build and one tile build with the lots switch as given; the first
// run also reads the full build's peak resident memory.
void measureBuild(bkn::Game& game, const bkn::MapDef& map, int32_t tile, bool lots, int run, Measures& m) {
    const bkn::MatchWorld&       world = *game.world;
    const bkn::Terrain&          terrain = world.terrain;
    const bkn::TownHeightSampler heights{terrain.heights, terrain.width + 1, terrain.depth + 1, terrain.cellSize};
    game.townBuild.furnishTownLots = lots;
    double residentBefore = 0.0;
    if (run == 0) {
        bkn::bench::resetPeakResident();
        residentBefore = bkn::bench::residentMiB();
    }
    Clock::time_point start = Clock::now();
    game.townBuild.civicPlan = bkn::placeCivicBuildings(terrain, heights, world.townBuildings, world.rules.town, map.lots);
    m.civicMs = std::min(m.civicMs, msSince(start));

    start = Clock::now();
    bkn::TownTileExtras                  extras;
    const std::vector<bkn::TownTileMesh> tiles = game.buildTownTiles(-1, &extras);
    m.tilesMs = std::min(m.tilesMs, msSince(start));
    if (run == 0) m.buildPeakMiB = bkn::bench::peakMiB() - residentBefore;
    m.triangles = m.farTriangles = m.bytes = 0;
    for (const bkn::TownTileMesh& t : tiles) {
        m.triangles += int64_t(t.indices.size() / 3);
        m.farTriangles += int64_t(t.mainCount / 3);
        m.bytes += int64_t(t.indices.size() * 4 + t.vertices.size() * sizeof(bkn::TownVertex));
    }
    m.props = int64_t(extras.props.size());
    m.barriers = int64_t(extras.barriers.size());

    start = Clock::now();
    const std::vector<bkn::TownTileMesh> one = game.buildTownTiles(tile, nullptr);
    m.tileMs = std::min(m.tileMs, msSince(start));
}

RunResult runMap(const bkn::MapDef& map) {
    RunResult r;
    bkn::Game game;
    game.openEditor(&map, 0);
    if (!game.world) return r;
    const bkn::MatchWorld& world = *game.world;
    const bkn::Terrain&    terrain = world.terrain;
    const int32_t          n = bkn::townTilesPerSide(float(std::max(terrain.width, terrain.depth)) * terrain.cellSize);
    r.buildings = int32_t(world.townBuildings.size());
    r.tiles = n * n;
    // The tile that holds the most buildings.
    std::vector<int32_t> perTile(size_t(n) * size_t(n), 0);
    for (const bkn::TownBuilding& b : world.townBuildings) ++perTile[size_t(bkn::townTileOf(b.x, b.z, n))];
    const auto    busiest = std::max_element(perTile.begin(), perTile.end());
    const int32_t tile = int32_t(busiest - perTile.begin());
    r.busiestTileBuildings = *busiest;

    r.processPeakMiB = bkn::bench::peakMiB();
    for (int run = 0; run < kRuns; ++run) {
        measureBuild(game, map, tile, false, run, r.off);
        measureBuild(game, map, tile, true, run, r.on);
        const Clock::time_point start = Clock::now();
        r.baselineTriangles = baselineBuild(game, n);
        r.baselineMs = std::min(r.baselineMs, msSince(start));
    }
    r.processPeakMiB = std::max(r.processPeakMiB, bkn::bench::peakMiB());
    r.ok = true;
    return r;
}

// A map with one drawn CarPark Area of 1000 x 1000 m, the largest built whole,
// over the given map.
bkn::MapDef withBigCarPark(const bkn::MapDef& map) {
    bkn::MapDef big = map;
    bkn::MapArea area;
    area.kind = bkn::AreaKind::CarPark;
    area.points = {{12.0f, 12.0f}, {1012.0f, 12.0f}, {1012.0f, 1012.0f}, {12.0f, 1012.0f}};
    area.edges = {bkn::EdgeKind::Fence};
    area.gate = 0;
    area.props = 2;
    big.areas.push_back(area);
    return big;
}

void printMeasures(const char* name, const char* lots, const RunResult& r, const Measures& m, double baselineMs) {
    const double whole = m.civicMs + m.tilesMs;
    std::printf("%-10s %-4s %9d %6d %9.2f %9.2f %10.2f %9.2f %7.2f %10lld %10lld %9.2f %8lld %8lld %9.1f\n", name, lots,
                r.buildings, r.tiles, m.civicMs, m.tilesMs, whole, whole / std::max(baselineMs, 1e-6), m.tileMs,
                static_cast<long long>(m.triangles), static_cast<long long>(m.farTriangles),
                double(m.bytes) / (1024.0 * 1024.0), static_cast<long long>(m.props),
                static_cast<long long>(m.barriers), m.buildPeakMiB);
}

}  // namespace town_bench

int town_bench::run(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : BKN_DATA_DIR;
    std::string       error;
    if (!bkn::Rules::loadAll(bkn::rules(), folder, error)) {
        std::fprintf(stderr, "Town bench: %s\n", error.c_str());
        return 1;
    }
    const bkn::MapDef* proving = bkn::rules().findMap("Proving");
    const bkn::MapDef  dense = bkn::bench::denseTownMap();
    std::vector<const bkn::MapDef*> maps;
    if (proving != nullptr) maps.push_back(proving);
    maps.push_back(&dense);

    std::printf("Town build, one core, fastest of %d runs (load %s)\n", kRuns, bkn::bench::loadAverageText().c_str());
    std::printf("%-10s %-4s %9s %6s %9s %9s %10s %9s %7s %10s %10s %9s %8s %8s %9s\n", "map", "lots", "buildings",
                "tiles", "civic ms", "tiles ms", "whole ms", "ratio", "tile ms", "triangles", "far", "MiB", "props",
                "barriers", "build MiB");
    int failures = 0;
    for (const bkn::MapDef* map : maps) {
        RunResult  r;
        const bool ran = bkn::bench::runInChildProcess(
            [&] {
                bkn::bench::pinToCores(1);
                return runMap(*map);
            },
            r);
        if (!ran || !r.ok) {
            std::printf("%-10s failed\n", map->id.c_str());
            ++failures;
            continue;
        }
        // The ratio column: against the plain boxes, then the lots against the build without them.
        printMeasures(map->id.c_str(), "off", r, r.off, r.baselineMs);
        printMeasures("", "on", r, r.on, r.off.civicMs + r.off.tilesMs);
        std::printf("%-10s the busiest tile holds %d buildings; the plain baseline: %.2f ms, %lld triangles; "
                    "process peak %.1f MiB\n",
                    "", r.busiestTileBuildings, r.baselineMs, static_cast<long long>(r.baselineTriangles),
                    r.processPeakMiB);
    }
    if (proving != nullptr) {
        const bkn::MapDef big = withBigCarPark(*proving);
        RunResult         r;
        const bool        ran = bkn::bench::runInChildProcess(
            [&] {
                bkn::bench::pinToCores(1);
                return runMap(big);
            },
            r);
        if (!ran || !r.ok) {
            std::printf("CarPark area failed\n");
            ++failures;
        } else {
            std::printf("Proving with one CarPark Area of 1000 x 1000 m (Props Many):\n");
            printMeasures("Proving+", "on", r, r.on, r.off.civicMs + r.off.tilesMs);
        }
    }
    std::printf("Goals: the full build under 1000 ms and a tile rebuild under 50 ms on one core; "
                "with the lots, within 2x of the build without them.\n");
    return failures == 0 ? 0 : 1;
}
