// Builds the world and scenery of Proving and of the generated 4096 m map as
// the editor opens them (no window), then times on one core each countryside
// stage again: the farmland with its grids, furniture and herds; the wildlife;
// the outskirts ring. The baseline, run beside them in the same process, is
// the same map's woods stage (scatterClutter). Prints ms, counts and the peak
// resident memory above what was resident before each stage. Then the
// farmland layout of a flat 8000 m map (its grids at the largest map size),
// and one frame of the herds and of the wildlife for 1,000 animals and 200
// movers beside a plain loop over the same animals and movers.
//
//   bkn_countryside_bench [data folder]
//
// Each map runs in a child process of its own; each stage runs three times
// and the fastest counts.

#include "benches.h"
#include "bench_support.h"
#include "generated_map.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/rules.h"
#include "game/game.h"
#include "sim/match_world.h"
#include "terrain/ground_cover.h"
#include "world/clutter_scatter.h"
#include "world/farmland.h"
#include "world/livestock.h"
#include "world/outer_setup.h"
#include "world/wildlife.h"

namespace countryside_bench {

using Clock = std::chrono::steady_clock;
// The fastest of these passes gives a stage's time, while its memory figure comes from the first
// pass alone.
constexpr int kRuns = 3;

// ms starts at 1e30 so that the first std::min always takes the measured time. count is
// overwritten by each run, so the last run's value stands.
struct Stage {
    double  ms = 1e30;
    double  peakMiB = 0.0;
    int64_t count = 0;  // what the stage makes: clutter items, animals, triangles
};

// Crosses the pipe from the child byte for byte, so it must stay trivially copyable: a std::string
// or std::vector member would trip the static_assert in runInChildProcess.
struct MapResult {
    Stage   woods;     // the baseline
    Stage   fields;    // farmland, grids, furniture and herds
    Stage   wildlife;  // habitat and groups
    Stage   ring;      // the outskirts ring
    int32_t fieldCount = 0;
    int32_t herdAnimals = 0;
    // Stays false when the editor opened no world. The child still exits cleanly then, so the
    // caller has to test this as well as the return of runInChildProcess.
    bool    ok = false;
};

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Runs work() once, keeps the lower time and stores the count it returns. The memory bookkeeping
// sits outside the clock, so the heap trim and the /proc reads don't count as stage time. Whatever
// work() frees before it returns does count.
template <class Work>
void timeStage(Stage& stage, int run, Work&& work) {
    double before = 0.0;
    if (run == 0) {
        // The reset has to come before the reading: it trims the heap, so a resident figure taken
        // earlier would be too high and the difference too small. With 300 MiB resident here and a
        // peak of 340 MiB afterwards, the stage is charged 40 MiB.
        bkn::bench::resetPeakResident();
        before = bkn::bench::residentMiB();
    }
    const Clock::time_point start = Clock::now();
    stage.count = work();
    stage.ms = std::min(stage.ms, msSince(start));
    // On later runs `before` is still 0, so storing the difference then would charge the stage
    // with the whole process's peak.
    if (run == 0) stage.peakMiB = bkn::bench::peakMiB() - before;
}

// Opening the editor has already built the whole scenery once, so the stages timed here are
// repeats on a finished world. The fields and wildlife stages rebuild the Game's own data in
// place; woods and ring make local results that are dropped after counting.
MapResult runMap(const bkn::MapDef& map) {
    MapResult r;
    bkn::Game game;
    game.openEditor(&map, 0);
    if (!game.world) return r;
    const bkn::Terrain& t = game.world->terrain;
    for (int run = 0; run < kRuns; ++run) {
        timeStage(r.woods, run, [&] {
            const std::vector<bkn::ClutterInstance> woods =
                bkn::scatterClutter(t, game.reliefLayer, game.groundCover, bkn::rules().clutter,
                                    {.keepOut = game.clutterKeepOut,
                                     .scenerySeed = game.scenerySeed,
                                     .landform = game.landformMap});
            return int64_t(woods.size());
        });
        // The count is the size of the Game's whole clutter list after the rebuild, not the number
        // of items this stage added, so it can't be compared directly with the woods count.
        timeStage(r.fields, run, [&] {
            // Marks the cached layout stale before every run, so that the second and third runs
            // are not timed on a result left by the one before.
            game.farmlandCache.valid = false;
            game.buildFarmland();
            return int64_t(game.clutter.size());
        });
        timeStage(r.wildlife, run, [&] {
            game.buildWildlife();
            return int64_t(game.wildlife.animals.size());
        });
        timeStage(r.ring, run, [&] {
            // The setup is made inside the timed work, so its cost is part of the ring's time.
            // Three indices make one triangle.
            const bkn::OuterRing ring = bkn::buildOuterRing(
                t, game.reliefLayer, bkn::makeOuterSetup(bkn::rules().outskirts, game.sceneryMap(), *game.world));
            return int64_t(ring.indices.size() / 3);
        });
    }
    // Read once after the last run, from the state that the final fields stage left in the Game.
    r.fieldCount = int32_t(game.farmland.fields.size());
    r.herdAnimals = int32_t(game.livestock.animals.size());
    r.ok = true;
    return r;
}

// The farmland layout of a flat 8000 m map with grass everywhere, its whole
// suitability and grids.
struct LargeResult {
    double  ms = 0.0;
    double  peakMiB = 0.0;
    int32_t fields = 0;
    int32_t texels = 0;
    bool    ok = false;
};

// Calls layOutFarmland directly on hand-made arrays, without a Game, and times a single layout
// rather than the fastest of several.
LargeResult runLargeFarmland() {
    LargeResult         r;
    bkn::Terrain        terrain;
    // 4000 cells of 2 m make the 8000 m side. Heights lie on cell corners, so each side has 4001
    // samples, about 16 million in all.
    const int32_t       cells = 4000;
    terrain.width = terrain.depth = cells;
    terrain.cellSize = 2.0f;
    terrain.heights.assign(size_t(cells + 1) * size_t(cells + 1), 5.0f);
    // The water lies 105 m below the ground at 5 m, so the map is dry throughout. Water levels and
    // cover weights both take their size from the heights, one entry per sample.
    terrain.waterLevels.assign(terrain.heights.size(), -100.0f);
    std::vector<bkn::CoverWeights> cover(terrain.heights.size());
    for (bkn::CoverWeights& c : cover) c.grass = 1.0f;
    bkn::FarmlandSettings settings = bkn::rules().farmland;
    // Raises a low Coverage to one half so the layout has enough to do, and leaves a higher one
    // alone: 0.3 becomes 0.5, 0.7 stays. It changes a copy; the shared rules keep their value.
    settings.Coverage = std::max(settings.Coverage, 0.5f);
    // Four empty lists: no keep-out areas, starts, farms or fixed fields are handed to the layout.
    const std::vector<bkn::WorldRect>     keepOut;
    const std::vector<bkn::MapPoint>      starts;
    const std::vector<bkn::MapFarm>       farms;
    const std::vector<bkn::FarmlandField> fixed;
    // Taken after the terrain and cover arrays are filled, so those large inputs count as resident
    // before the layout and not towards its peak.
    bkn::bench::resetPeakResident();
    const double            before = bkn::bench::residentMiB();
    const Clock::time_point start = Clock::now();
    const bkn::FarmlandLayout layout = bkn::layOutFarmland({.terrain = terrain,
                                                            .groundCover = cover,
                                                            .fieldTypes = bkn::rules().fieldKinds,
                                                            .settings = settings,
                                                            .keepOut = keepOut,
                                                            .starts = starts,
                                                            .seed = 7,
                                                            .farms = farms,
                                                            .fixedFields = fixed,
                                                            .cache = nullptr});
    r.ms = msSince(start);
    r.peakMiB = bkn::bench::peakMiB() - before;
    r.fields = int32_t(layout.fields.size());
    // One number for both sides of a square grid, which is why the report prints it twice, as
    // width x depth.
    r.texels = layout.texels;
    r.ok = true;
    return r;
}

// One frame of 1,000 animals and 200 movers: the herds, the wildlife, and the
// plain loop (every animal steps towards its target and looks at every mover).
struct FrameResult {
    double herdsMs = 0.0;
    double wildlifeMs = 0.0;
    double plainMs = 0.0;
    bool   ok = false;
};

// Times three loops over the same number of animals and movers, each as the mean of 200 frames.
// The movers are set up once and this code doesn't advance them between frames.
FrameResult runAnimalFrame() {
    FrameResult r;
    constexpr int32_t kAnimals = 1000, kMovers = 200, kFrames = 200;
    const float       side = 2000.0f;
    // The fixed start value gives the same positions on every run with the same data. All draws
    // share this one state, so an added or removed draw shifts every position drawn after it.
    uint32_t          seed = 12345u;
    const auto        draw = [&] {
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, and dividing by 2^24
        // gives a value from 0 up to but not including 1. A shifted value of 8388608 gives 0.5.
        return float(seed >> 8) / 16777216.0f;
    };

    std::vector<bkn::LivestockMover> herdMovers(kMovers);
    std::vector<bkn::WildlifeMover>  wildMovers(kMovers);
    for (int32_t i = 0; i < kMovers; ++i) {
        // Both mover lists get the same place, heading, speed and radius, so the herds, the
        // wildlife and the plain loop face the same crowd.
        const float x = draw() * side, z = draw() * side;
        herdMovers[size_t(i)] = {.x = x, .z = z, .headingX = 1.0f, .headingZ = 0.0f, .speed = 5.0f, .radius = 2.0f};
        wildMovers[size_t(i)] = {.x = x, .z = z, .headingX = 1.0f, .headingZ = 0.0f, .speed = 5.0f, .radius = 2.0f};
    }

    bkn::LivestockHerds herds;
    if (!bkn::rules().livestock.empty()) {
        // The animals keep a pointer into the shared rules, so the rules must not be reloaded
        // while the herd is in use. Without any livestock in the data the herd stays empty.
        const bkn::LivestockDef& def = bkn::rules().livestock.front();
        for (int32_t i = 0; i < kAnimals; ++i) {
            bkn::LivestockAnimal a;
            a.def = &def;
            a.x = a.targetX = draw() * side;
            a.z = a.targetZ = draw() * side;
            herds.animals.push_back(a);
        }
    }
    // Returns the same 5 m as the terrain heights below, so both sources of ground height agree.
    const auto ground = [](float, float) { return 5.0f; };
    const auto hit = [](const glm::vec3&, const bkn::LivestockDef&) {};
    Clock::time_point start = Clock::now();
    // 200 steps of 1/30 s, a little under 7 simulated seconds; the total is divided by the frame
    // count afterwards.
    for (int32_t f = 0; f < kFrames; ++f) herds.update(1.0f / 30.0f, herdMovers, ground, hit);
    r.herdsMs = msSince(start) / kFrames;

    bkn::Terrain terrain;
    // 1000 cells of 2 m match the 2000 m side over which animals and movers are scattered.
    terrain.width = terrain.depth = 1000;
    terrain.cellSize = 2.0f;
    terrain.heights.assign(size_t(1001) * size_t(1001), 5.0f);
    terrain.waterLevels.assign(terrain.heights.size(), -100.0f);
    bkn::WildlifeGroups wild;
    // The groups hold only a pointer to the terrain, which is declared before them and so outlives
    // them.
    wild.inputs.terrain = &terrain;
    wild.inputs.surfaceHeight = ground;
    wild.inputs.waterLevel = [](float, float) { return -100.0f; };
    wild.width = wild.depth = side;
    wild.activeRange = 1e9f;  // every animal moves
    if (!bkn::rules().wildlife.empty()) {
        const bkn::WildlifeDef& def = bkn::rules().wildlife.front();
        wild.groups.push_back({.def = &def, .home = {side / 2, side / 2}, .centre = {side / 2, side / 2}});
        for (int32_t i = 0; i < kAnimals; ++i) {
            bkn::WildAnimal a;
            a.def = &def;
            // The height is y and the ground plane is x and z, so the flat target takes its second
            // coordinate from z.
            a.position = {draw() * side, 5.0f, draw() * side};
            a.target = {a.position.x, a.position.z};
            wild.animals.push_back(a);
        }
    }
    start = Clock::now();
    for (int32_t f = 0; f < kFrames; ++f)
        wild.update(1.0f / 30.0f, {side / 2, side / 2}, wildMovers, [](const glm::vec3&) {});
    r.wildlifeMs = msSince(start) / kFrames;

    // The plain loop.
    std::vector<glm::vec2> at(kAnimals), target(kAnimals);
    for (int32_t i = 0; i < kAnimals; ++i) at[size_t(i)] = target[size_t(i)] = {draw() * side, draw() * side};
    float fleeing = 0.0f;
    start = Clock::now();
    for (int32_t f = 0; f < kFrames; ++f)
        for (int32_t i = 0; i < kAnimals; ++i) {
            glm::vec2& p = at[size_t(i)];
            for (const bkn::LivestockMover& m : herdMovers) {
                const float dx = p.x - m.x, dz = p.y - m.z;
                // Compares squared distances, 900 being 30 m squared, which spares a root in each
                // of the 200,000 tests a frame makes.
                if (dx * dx + dz * dz < 900.0f) fleeing += 1.0f;
            }
            const glm::vec2 d = target[size_t(i)] - p;
            const float     length = std::sqrt(d.x * d.x + d.y * d.y);
            // The guard keeps a zero length out of the division, which would turn the position
            // into NaN for good. A step is 0.5 m/s over 1/30 s, about 17 mm.
            if (length > 0.01f) p += d / length * 0.5f / 30.0f;
        }
    r.plainMs = msSince(start) / kFrames;
    // The sum only grows from zero, so this never prints. Reading it keeps the optimiser from
    // dropping the distance tests as unused work.
    if (fleeing < 0.0f) std::printf("%f\n", double(fleeing));
    r.ok = true;
    return r;
}

// Prints the time also as a multiple of the woods stage: 30 ms beside 20 ms gives 1.50. The floor
// under the divisor avoids a division by zero.
void printStage(const char* map, const char* name, const Stage& s, double woodsMs) {
    std::printf("%-10s %-9s %9.2f %7.2f %10lld %9.1f\n", map, name, s.ms, s.ms / std::max(woodsMs, 1e-6),
                static_cast<long long>(s.count), s.peakMiB);
}

}  // namespace countryside_bench

int countryside_bench::run(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : BKN_DATA_DIR;
    std::string       error;
    // Loaded before any child is forked, so each child inherits the finished rules and none has to
    // read the data folder again.
    if (!bkn::Rules::loadAll(bkn::rules(), folder, error)) {
        std::fprintf(stderr, "Countryside bench: %s\n", error.c_str());
        return 1;
    }
    const bkn::MapDef* proving = bkn::rules().findMap("Proving");
    const bkn::MapDef  generated = bkn::bench::generatedMap();
    std::vector<const bkn::MapDef*> maps;
    // A data folder without Proving is no failure; the generated map then runs alone.
    if (proving != nullptr) maps.push_back(proving);
    maps.push_back(&generated);

    std::printf("Countryside stages, one core, fastest of %d runs (load %s)\n", kRuns,
                bkn::bench::loadAverageText().c_str());
    std::printf("%-10s %-9s %9s %7s %10s %9s\n", "map", "stage", "ms", "x woods", "count", "peak MiB");
    int failures = 0;
    for (const bkn::MapDef* map : maps) {
        MapResult  r;
        // The pin is set in the child before the Game exists, so threads started later inherit the
        // single core and the parent keeps its own CPU set. The child leaves through _exit, which
        // doesn't flush stdio, so table text still buffered at the fork isn't printed twice.
        const bool ran = bkn::bench::runInChildProcess(
            [&] {
                bkn::bench::pinToCores(1);
                return runMap(*map);
            },
            r);
        // Covers both a child that died or sent too little and one that ran but got no world. The
        // remaining maps still run.
        if (!ran || !r.ok) {
            std::printf("%-10s failed\n", map->id.c_str());
            ++failures;
            continue;
        }
        // Woods is divided by its own time, so its row shows 1.00 as the reference for the rows
        // under it.
        printStage(map->id.c_str(), "woods", r.woods, r.woods.ms);
        printStage("", "fields", r.fields, r.woods.ms);
        printStage("", "wildlife", r.wildlife, r.woods.ms);
        printStage("", "ring", r.ring, r.woods.ms);
        std::printf("%-10s %d fields, %d farm animals; counts: clutter items after the stage, wild animals, ring "
                    "triangles\n",
                    "", r.fieldCount, r.herdAnimals);
    }

    LargeResult large;
    if (bkn::bench::runInChildProcess(
            [] {
                bkn::bench::pinToCores(1);
                return runLargeFarmland();
            },
            large) &&
        large.ok)
        std::printf("Farmland of a flat 8000 m map: %.0f ms, %d fields, %d x %d texels, peak %.1f MiB\n", large.ms,
                    large.fields, large.texels, large.texels, large.peakMiB);
    else {
        std::printf("Farmland of a flat 8000 m map failed\n");
        ++failures;
    }

    FrameResult frame;
    if (bkn::bench::runInChildProcess(
            [] {
                bkn::bench::pinToCores(1);
                return runAnimalFrame();
            },
            frame) &&
        frame.ok)
        std::printf("One frame, 1000 animals and 200 movers: herds %.3f ms (%.1f x plain), wildlife %.3f ms "
                    "(%.1f x plain), plain loop %.3f ms\n",
                    frame.herdsMs, frame.herdsMs / std::max(frame.plainMs, 1e-6), frame.wildlifeMs,
                    frame.wildlifeMs / std::max(frame.plainMs, 1e-6), frame.plainMs);
    else {
        std::printf("Animal frame failed\n");
        ++failures;
    }
    // The goals are printed for the reader to compare. The exit code reflects only runs that
    // failed, so a slow result still returns 0.
    std::printf("Goals: fields within 2x of the woods stage, the ring under 300 ms, an animal frame under 1 ms.\n");
    return failures == 0 ? 0 : 1;
}
