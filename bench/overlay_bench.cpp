// Overlays: Game::updateFogTexture per frame on the fog grid of an 8,000 m map
// (2,000 x 2,000 cells: the window round the camera's focus and the rolling
// band) beside a plain loop easing the same cells with the same byte write;
// and the passability view (Game::drawDebugViews with showNavGrid) queued over
// a generated 4,000 m map at the editor's farthest zoom: with its rows kept,
// with every row made afresh, and with a brush stroke changing the ground each
// frame. Headless, on one core:
//
//   taskset -c 2 build/bench/bkn_overlay_bench [frames, default 600]
//
// Index
//   [SECTION] Timing
//   [SECTION] Fog update
//   [SECTION] Passability view
//   [SECTION] Main

#include "benches.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/rules.h"
#include "defs/map_def.h"
#include "game/game.h"
#include "render/camera.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "terrain/rivers.h"
#include "terrain/terrain.h"
#include "terrain/terrain_build.h"
#include "world/world_build.h"

namespace overlay_bench {

using Clock = std::chrono::steady_clock;

//-----------------------------------------------------------------------------
// [SECTION] Timing
//-----------------------------------------------------------------------------

struct FrameTimes {
    std::vector<double> ms;

    // Sorts a copy, so ms keeps its frame order. An even count averages the two middle values: 600
    // frames give the mean of v[299] and v[300]. No frames give 0. The goals are judged on this
    // value, because a few slow frames shift it less than the mean.
    double median() const {
        if (ms.empty()) return 0.0;
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }
    double mean() const {
        double sum = 0.0;
        for (const double v : ms) sum += v;
        return ms.empty() ? 0.0 : sum / double(ms.size());
    }
};

// Calls work warm + frames times and keeps only the later times. The warm calls still change
// whatever state work holds, so two runs can be compared only if both use the same warm and
// frames.
template <class Work>
FrameTimes timeFrames(int warm, int frames, Work&& work) {
    FrameTimes times;
    for (int f = 0; f < warm + frames; ++f) {
        const Clock::time_point start = Clock::now();
        work();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (f >= warm) times.ms.push_back(ms);
    }
    return times;
}

//-----------------------------------------------------------------------------
// [SECTION] Fog update
//-----------------------------------------------------------------------------

constexpr float   kFogMapSide = 8000.0f;
// A fixed step rather than measured time, so the easing gives the same bytes however fast the
// machine is.
constexpr float   kFrameDt = 1.0f / 60.0f;
// On the 2,000-row fog grid a band is 62 rows, so it reaches the last row in 33 frames, before the
// timed ones begin.
constexpr int     kWarmFrames = 60;

// A match's fog for seat 0: most of the map explored, sight discs of a
// spread-out army and a base lit now.
void paintFogOfAMatch(bkn::VisibilityGrids& fog) {
    // The grid is cut into blocks of 64 x 48 cells, and those whose column and row numbers add up
    // to a multiple of 4 stay unexplored. That leaves diagonal stripes, with about three quarters
    // of the map explored.
    const size_t team = size_t(fog.teamOfSeat(0));
    for (int32_t row = 0; row < fog.height; ++row)
        for (int32_t col = 0; col < fog.width; ++col)
            if (((col / 64) + (row / 48)) % 4 != 0) fog.explored[team][size_t(col) + size_t(row) * size_t(fog.width)] = 1;
    // Each disc turns by the same angle from the last, while its distance grows with the square
    // root of i, which spreads the discs evenly over a circle of 1,800 m. Disc 100 lies 900 m out,
    // half way, with a quarter of the discs inside it. Radii run from 60 to 140 m.
    for (int32_t i = 0; i < 400; ++i) {
        const float x = 4000.0f + 1800.0f * std::sin(float(i) * 2.3999632f) * std::sqrt(float(i) / 400.0f);
        const float z = 4000.0f + 1800.0f * std::cos(float(i) * 2.3999632f) * std::sqrt(float(i) / 400.0f);
        fog.revealDisc(0, {x, z}, 60.0f + float(i % 5) * 20.0f);
    }
}

// The window and band easing written plainly over arrays of its own.
struct PlainFogEase {
    // The owner sets width and height and sizes both arrays to width * height before the first
    // frame. The cursor is the first row of the next band.
    int32_t              width = 0, height = 0, cursor = 0;
    std::vector<float>   levels;
    std::vector<uint8_t> bytes;

    // Eases columns c0 to c1 and rows r0 to r1, both ends exclusive. Each level covers the share
    // rate of the distance left to its target, and a rate of 1 lands on it at once. Adding 0.5
    // rounds to the nearest byte: a settled explored cell gives 0.2 * 255 = 51, a visible one 255.
    void ease(const uint8_t* now, const uint8_t* ever, int32_t c0, int32_t r0, int32_t c1, int32_t r1, float rate) {
        for (int32_t row = r0; row < r1; ++row) {
            const size_t base = size_t(row) * size_t(width);
            for (size_t i = base + size_t(c0); i < base + size_t(c1); ++i) {
                const float target = now[i] ? 1.0f : ever[i] ? 0.2f : 0.0f;
                levels[i] += (target - levels[i]) * rate;
                bytes[i] = uint8_t(int32_t(levels[i] * 255.0f + 0.5f));
            }
        }
    }
    // Eases the window first and the band second, so where they overlap the band's jump to the
    // target is what remains. The grids are read at index 0, while paintFogOfAMatch marks explored
    // cells for the team of seat 0; the two must be the same team.
    void frame(const bkn::VisibilityGrids& fog, glm::vec2 focus, float dt) {
        const uint8_t* now = fog.visibleNow[0].data();
        const uint8_t* ever = fog.explored[0].data();
        // Fog cells are 4 m wide, so a focus at 4,000 m is cell 1000 and the window runs from 840
        // up to 1160. The clamps cut it off at the map's edge.
        const int32_t  cx = int32_t(focus.x / 4.0f), cz = int32_t(focus.y / 4.0f);
        ease(now, ever, std::clamp(cx - 160, 0, width), std::clamp(cz - 160, 0, height), std::clamp(cx + 160, 0, width),
             std::clamp(cz + 160, 0, height), std::min(1.0f, 6.0f * dt));
        const int32_t band = std::max(1, height / 32);
        // Shortens the band at the bottom of the grid: with 2,000 rows, a cursor at 1984 leaves 16
        // rows instead of 62.
        const int32_t end = std::min(cursor + band, height);
        ease(now, ever, 0, cursor, width, end, 1.0f);
        cursor = (cursor + band) % height;
    }
};

// Enemy units of seat 1 round the focus, shown by the start options.
void addRevealedEnemies(bkn::Game& game, int32_t count) {
    bkn::Registry& r = game.world->registry;
    for (int32_t i = 0; i < count; ++i) {
        const bkn::Entity e = r.create();
        // The half keeps the first unit off the exact centre, about 9.5 m out for 2,000 units. All
        // stay within 600 m, inside the eased window, which reaches 640 m each way from the focus.
        const float       radius = 600.0f * std::sqrt((float(i) + 0.5f) / float(count));
        r.emplace<bkn::Transform>(e, bkn::Transform{.x = 4000.0f + radius * std::sin(float(i) * 2.3999632f),
                                                    .z = 4000.0f + radius * std::cos(float(i) * 2.3999632f)});
        r.emplace<bkn::Owner>(e, bkn::Owner{1});
        r.emplace<bkn::Unit>(e);
    }
    game.options.showEnemies = true;
}

bool fogSection(int frames) {
    std::printf("== Game::updateFogTexture on an 8,000 m map's fog grid, focus in the middle, "
                "%d frames of 1/60 s after %d, one core, no upload (headless)\n\n",
                frames, kWarmFrames);
    bkn::Game game;
    game.world = std::make_unique<bkn::MatchWorld>(bkn::rules());
    // The grid needs its size before it is painted, and the painting comes before the texture is
    // reset and eased.
    game.world->fog.reset({kFogMapSide, kFogMapSide}, true);
    paintFogOfAMatch(game.world->fog);
    game.localSeat = 0;
    game.camera.focus = {0.5f * kFogMapSide, 0.5f * kFogMapSide};
    game.resetFogTexture();
    const int32_t w = game.fogTexture.width, h = game.fogTexture.height;
    // The same formula as in PlainFogEase::frame, repeated for the printed cell count: 102,400 in
    // the window plus 62 * 2,000 in the band makes 226,400.
    const int32_t band = std::max(1, h / 32);
    std::printf("fog grid %d x %d; eased per frame: a window of 320 x 320 cells and a band of %d rows "
                "(%d cells)\n\n",
                w, h, band, 320 * 320 + band * w);

    const FrameTimes shell = timeFrames(kWarmFrames, frames, [&] { game.updateFogTexture(kFrameDt); });

    PlainFogEase plain;
    plain.width = w;
    plain.height = h;
    plain.levels.assign(size_t(w) * size_t(h), 0.0f);
    plain.bytes.assign(size_t(w) * size_t(h), 0);
    const FrameTimes loop = timeFrames(kWarmFrames, frames, [&] { plain.frame(game.world->fog, game.camera.focus, kFrameDt); });
    // Compared before the enemies are added, since the next run goes on changing the game's bytes.
    // Both sides have run the same number of frames here, warm ones included.
    const bool same = plain.bytes == game.fogTexture.bytes;

    addRevealedEnemies(game, 2000);
    const FrameTimes marked = timeFrames(kWarmFrames, frames, [&] { game.updateFogTexture(kFrameDt); });

    std::printf("%-46s %10s %10s %8s\n", "ms per frame", "mean", "median", "ratio");
    std::printf("%-46s %10.3f %10.3f %8s\n", "plain loop, window + band", loop.mean(), loop.median(), "1.00");
    std::printf("%-46s %10.3f %10.3f %8.2f\n", "Game::updateFogTexture", shell.mean(), shell.median(),
                shell.median() / loop.median());
    std::printf("%-46s %10.3f %10.3f %8.2f\n", "  with 2,000 revealed enemy units marked", marked.mean(),
                marked.median(), marked.median() / loop.median());
    std::printf("\nbytes equal to the plain loop's after the same frames: %s\n", same ? "yes" : "NO");
    const bool met = shell.median() <= 1.5 * loop.median();
    std::printf("goal: within 1.5 times the plain loop: %s\n\n", bkn::bench::goalText(met));
    // Fails on speed or on differing bytes, since a fast update with other results would not be a
    // fair match for the loop.
    return met && same;
}

//-----------------------------------------------------------------------------
// [SECTION] Passability view
//-----------------------------------------------------------------------------

// 4,000 m of generated hills with a river across the middle.
bkn::MapDef fourThousandMetreMap() {
    bkn::MapDef map;
    map.id = "Generated4000";
    map.name = "Generated 4000 m";
    map.seed = 90210u;
    map.widthCells = 2000;
    map.players = 2;
    map.border = true;
    const float side = 4000.0f;
    bkn::RiverDef river;
    river.width = 24.0f;
    // Seventeen points, 250 m apart, cross the whole map. The second coordinate falls from 3.0 to
    // 1.4, and the third steps through -270, -90, 90 and 270 m off the middle, then starts again.
    for (int32_t i = 0; i <= 16; ++i) {
        const float x = side * float(i) / 16.0f;
        river.points.push_back({x, 3.0f - 0.1f * float(i), side * 0.5f + 180.0f * float((i % 4) - 1.5f)});
    }
    // The ground is generated while the map has no river in its list, then carved, and the result
    // is stored as the map's own heights. The river is added to the map last.
    bkn::Terrain ground;
    bkn::buildTerrainFromMap(ground, map);
    bkn::carveRiverChannel(ground, river, 2.5f, 8.0f);
    map.heights = ground.heights;
    map.rivers.push_back(river);
    return map;
}

bool navViewSection(int frames) {
    const bkn::MapDef map = fourThousandMetreMap();
    bkn::Game game;
    game.world = std::make_unique<bkn::MatchWorld>(bkn::rules());
    // The player count and the fog switch are set before the build, so the world is built with
    // them.
    game.world->playerCount = 2;
    game.world->fogEnabled = false;
    bkn::buildMatchWorld(*game.world, map.seed, false, map.widthCells, &map);
    const bkn::Terrain& t = game.world->terrain;
    const float         side = std::max(float(t.width), float(t.depth)) * t.cellSize;
    game.camera.focus = {0.5f * side, 0.5f * side};
    game.camera.distance = game.camera.distanceTarget =
        bkn::cameraFarthestZoom(game.camera, side, bkn::rules().game.RangeScale);
    game.showNavGrid = true;

    const bkn::NavGrid& grid = game.world->navGrid;
    // Worked out here only for the printed heading; changing it does not change what is drawn.
    const float         reach = std::max(150.0f, 2.5f * game.camera.distance);
    std::printf("== Game::drawDebugViews with showNavGrid over a generated %.0f m map (navigation grid %d x %d of "
                "%.0f m), camera at the farthest zoom (%.0f m) over the middle: reach %.0f m; %d frames after %d, "
                "one core\n\n",
                side, grid.width, grid.depth, grid.cellSize, game.camera.distance, reach, frames, kWarmFrames);

    // A reference to the renderer's own queue, so clearing it and reading its size act on what
    // drawDebugViews fills.
    std::vector<bkn::MeshInstance>& boxes = game.renderer.primitiveInstances[0][1];
    size_t                          queued = 0;
    const FrameTimes                view = timeFrames(kWarmFrames, frames, [&] {
        // Nothing is rendered here, so without this the boxes of all frames would pile up and the
        // count would be wrong.
        boxes.clear();  // the frame's draw empties the queue
        game.drawDebugViews();
        queued = boxes.size();
    });
    // Every row made afresh, as before rows were kept: the cache dropped before each frame.
    size_t           coldQueued = 0;
    // No warm frames are needed, as each call drops the cache itself.
    const FrameTimes cold = timeFrames(0, 3, [&] {
        boxes.clear();
        game.navViewCache.clear();
        game.drawDebugViews();
        coldQueued = boxes.size();
    });
    // A brush stroke each frame: a 40 m square of ground raised a little, at a new place each time.
    bkn::Terrain& ground = game.world->terrain;
    // Counts warm strokes too. The heights stay raised afterwards, so this measurement comes after
    // the two on untouched ground.
    int32_t       stroke = 0;
    size_t        strokeQueued = 0;
    const FrameTimes brushed = timeFrames(2, std::max(3, frames / 4), [&] {
        // Five column places and nineteen row places have no common factor, so a spot comes back
        // only after 95 strokes. Rows move by 31 while a stroke is 20 deep, so one stroke never
        // touches the rows of the one before.
        const int32_t col0 = int32_t(0.5f * side / ground.cellSize) - 10 + 7 * (stroke % 5);
        const int32_t row0 = int32_t(0.5f * side / ground.cellSize) - 300 + 31 * (stroke % 19);
        ++stroke;
        for (int32_t row = row0; row < row0 + 20; ++row)
            for (int32_t col = col0; col < col0 + 20; ++col) ground.heights[size_t(ground.vertexIndex(col, row))] += 0.01f;
        boxes.clear();
        game.drawDebugViews();
        strokeQueued = boxes.size();
    });
    std::printf("%-46s %10s %10s %12s\n", "per frame", "mean ms", "median ms", "boxes");
    std::printf("%-46s %10.3f %10.3f %12zu\n", "passability view, rows kept", view.mean(), view.median(), queued);
    std::printf("%-46s %10.3f %10.3f %12zu\n", "  every row made (cache dropped, 3 frames)", cold.mean(), cold.median(),
                coldQueued);
    std::printf("%-46s %10.3f %10.3f %12zu\n", "  a 40 m brush stroke each frame", brushed.mean(), brushed.median(),
                strokeQueued);
    // Only the run with kept rows is judged; the other two are printed for comparison.
    const bool met = view.median() < 20.0;
    std::printf("\ngoal: under 20 ms of CPU per frame: %s\n\n", bkn::bench::goalText(met));
    return met;
}

}  // namespace overlay_bench

//-----------------------------------------------------------------------------
// [SECTION] Main
//-----------------------------------------------------------------------------

int overlay_bench::run(int argc, char** argv) {
    // Line buffering shows each row as it is printed, even when the output goes to a pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Text that is not a number reads as 0 and is raised to 1 frame.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    bkn::bench::pinToCores(1);
    SDL_SetLogPriorities(SDL_LOG_PRIORITY_WARN);  // the build stages log; the tables are what this prints
    std::printf("Load average: %s\n\n", bkn::bench::loadAverageText().c_str());

    std::string error;
    if (!bkn::Rules::loadAll(bkn::rules(), BKN_DATA_DIR, error)) {
        std::fprintf(stderr, "game data: %s\n", error.c_str());
        return 1;
    }
    bool ok = fogSection(frames);
    // The call stands left of && so that the second section still runs and prints when the first
    // has missed its goal. It gets a tenth of the frames, 60 by default.
    ok = navViewSection(std::max(1, frames / 10)) && ok;
    return ok ? 0 : 1;
}
