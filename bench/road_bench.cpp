// Builds the world of Proving and of the generated 4096 m map as the editor
// opens them (no window), then times on one core the road mesh build stage by
// stage: welding, pieces, junctions, junction pieces, profiles, ribbons,
// bridges, lamps and wires, chunking (no GL upload). Beside it, in the same
// process, a plain baseline: every road resampled at 1.5 m as one flat ribbon.
// Prints ms per stage, the mesh's vertices, triangles and bytes, the first
// build's peak resident memory above what was resident before it, and the
// process's peak.
//
//   bkn_road_bench [data folder]
//
// Each map runs in a child process of its own; each build runs five times and
// the fastest time of each stage counts.

#include "benches.h"
#include "bench_support.h"
#include "generated_map.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/polyline.h"
#include "data/rules.h"
#include "defs/road_geometry.h"
#include "game/game.h"
#include "sim/match_world.h"
#include "town/road_build_steps.h"
#include "town/road_mesh_build.h"
#include "town/roadside_props.h"

namespace road_bench {

using Clock = std::chrono::steady_clock;

constexpr int kStages = 9;
const char* const kStageNames[kStages] = {"welding",  "pieces",  "junctions", "junction pieces", "profiles",
                                          "ribbons",  "bridges", "lamps+wires", "chunking"};
constexpr int kRuns = 5;

struct RunResult {
    double  stageMs[kStages] = {};
    double  wholeMs = 0.0;
    double  baselineMs = 0.0;
    int64_t vertices = 0;
    int64_t triangles = 0;
    int64_t bytes = 0;
    int64_t baselineTriangles = 0;
    double  buildPeakMiB = 0.0;  // the first build's peak resident memory above what was resident before it
    double  processPeakMiB = 0.0;
    int32_t roads = 0;
    int32_t bridges = 0;
    bool    ok = false;
};

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The road mesh build as the Game's road build runs it, stage by stage.
void timedBuild(const bkn::Game& game, double (&stageMs)[kStages], RunResult& out) {
    const bkn::MatchWorld& world = *game.world;
    const bkn::Rules&      data = bkn::rules();
    Clock::time_point      mark = Clock::now();
    int                    stage = 0;
    const auto             next = [&] {
        stageMs[stage++] = msSince(mark);
        mark = Clock::now();
    };

    bkn::RoadMeshSet                  set;
    const std::vector<bkn::MapPoint>  towns = bkn::townBuildingPoints(world.townBuildings);
    const std::vector<bkn::RoadPiece> pieces = bkn::roadPiecesForMeshing(world.roads);
    bkn::buildRoadMeshes(set, world.terrain, game.reliefLayer, pieces, towns, [&](const char*) { next(); });
    const bkn::RoadsideProps props = bkn::placeRoadsideProps({.terrain = world.terrain,
                                                              .relief = game.reliefLayer,
                                                              .roads = world.roads,
                                                              .powerLines = world.powerLines,
                                                              .streetLights = data.streetLights,
                                                              .powerLineDefs = data.powerLines});
    bkn::addOverheadWires(set, props.wires);
    next();
    const std::vector<bkn::RoadKindChunks> chunks =
        bkn::chunkRoadMeshes(set, bkn::roadChunksPerSide(world.terrain));
    next();

    out.vertices = out.triangles = out.bytes = 0;
    for (const bkn::RoadKindChunks& kind : chunks)
        for (const bkn::RoadChunk& chunk : kind.chunks) {
            out.vertices += int64_t(chunk.vertices.size());
            out.triangles += int64_t(chunk.indices.size() / 3);
            out.bytes += int64_t(chunk.vertices.size() * sizeof(bkn::MeshVertex) + chunk.indices.size() * 4);
        }
}

// The baseline: every road resampled at 1.5 m on the drawn ground, one flat ribbon of its width.
int64_t baselineBuild(const bkn::Game& game) {
    const bkn::MatchWorld& world = *game.world;
    bkn::RoadMeshSet       set;
    std::vector<glm::vec2> points;
    std::vector<float>     heights;
    for (const bkn::RoadPath& road : world.roads) {
        const std::vector<bkn::MapPoint> line = bkn::resamplePolyline(road.points, 1.5f);
        const std::vector<float>         distances = bkn::cumulativeLengths(line);
        points.clear();
        heights.clear();
        for (const bkn::MapPoint& p : line) {
            points.push_back({p.x, p.z});
            heights.push_back(world.terrain.reliefHeightAt(game.reliefLayer, p.x, p.z) + 0.1f);
        }
        bkn::emitRibbon(set, bkn::kRoadCountry, points, heights, distances, 0.0f, road.lanesWidth() * 0.5f, 0.1f,
                        0.0f, 1.0f, {});
    }
    return int64_t(set.indices[bkn::kRoadCountry].size() / 3);
}

RunResult runMap(const bkn::MapDef& map) {
    RunResult out;
    bkn::Game game;
    game.openEditor(&map, 0);
    if (!game.world) return out;
    out.roads = int32_t(game.world->roads.size());
    for (const bkn::RoadPath& road : game.world->roads) out.bridges += int32_t(road.spans.size());

    // The world's build is the process's peak so far: the count starts again for the road build.
    out.processPeakMiB = bkn::bench::peakMiB();
    for (double& ms : out.stageMs) ms = 1e30;
    out.wholeMs = out.baselineMs = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        double residentBefore = 0.0;
        if (run == 0) {
            bkn::bench::resetPeakResident();
            residentBefore = bkn::bench::residentMiB();
        }
        double            stageMs[kStages] = {};
        Clock::time_point start = Clock::now();
        timedBuild(game, stageMs, out);
        out.wholeMs = std::min(out.wholeMs, msSince(start));
        if (run == 0) out.buildPeakMiB = bkn::bench::peakMiB() - residentBefore;
        for (int s = 0; s < kStages; ++s) out.stageMs[s] = std::min(out.stageMs[s], stageMs[s]);

        start = Clock::now();
        out.baselineTriangles = baselineBuild(game);
        out.baselineMs = std::min(out.baselineMs, msSince(start));
    }
    out.processPeakMiB = std::max(out.processPeakMiB, bkn::bench::peakMiB());
    out.ok = true;
    return out;
}

}  // namespace road_bench

int road_bench::run(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : BKN_DATA_DIR;
    std::string       error;
    if (!bkn::Rules::loadAll(bkn::rules(), folder, error)) {
        std::fprintf(stderr, "Road bench: %s\n", error.c_str());
        return 1;
    }
    const bkn::MapDef* proving = bkn::rules().findMap("Proving");
    const bkn::MapDef  generated = bkn::bench::generatedMap();
    std::vector<const bkn::MapDef*> maps;
    if (proving != nullptr) maps.push_back(proving);
    maps.push_back(&generated);

    std::printf("Road mesh build, one core, fastest of %d runs (load %s); ms per stage\n", kRuns,
                bkn::bench::loadAverageText().c_str());
    std::printf("%-10s %5s %7s", "map", "roads", "bridges");
    for (const char* name : kStageNames) std::printf(" %15s", name);
    std::printf(" %9s %9s %7s %9s %9s %9s %9s %8s\n", "whole ms", "plain ms", "ratio", "vertices", "triangles",
                "MiB", "build MiB", "peak MiB");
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
        std::printf("%-10s %5d %7d", map->id.c_str(), r.roads, r.bridges);
        for (double ms : r.stageMs) std::printf(" %15.2f", ms);
        std::printf(" %9.2f %9.2f %7.1f %9lld %9lld %9.2f %9.1f %8.1f\n", r.wholeMs, r.baselineMs,
                    r.wholeMs / std::max(r.baselineMs, 1e-6), static_cast<long long>(r.vertices),
                    static_cast<long long>(r.triangles), double(r.bytes) / (1024.0 * 1024.0), r.buildPeakMiB,
                    r.processPeakMiB);
        std::printf("%-10s %5s %7s   the plain baseline: %lld triangles\n", "", "", "",
                    static_cast<long long>(r.baselineTriangles));
    }
    std::printf("Goal: the generated map's road meshes under 1000 ms on one core.\n");
    return failures == 0 ? 0 : 1;
}
