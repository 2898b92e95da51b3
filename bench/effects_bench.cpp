// Effects: Effects::updateDelayedBursts plus Effects::draw with 5,000 live
// particles and the decals, track marks, lights and rings of a busy fight, on
// one core (into a renderer without a context); a tick's wear of 500 moving
// tracked vehicles (WearMap::stampTrack each and the changed rectangle's copy,
// or its upload under an X server) beside a plain loop writing the same cells;
// and under an X server a shipped map's Game frame at the lowest preset,
// 1280 x 720, with the fight's effects beside the same frame with none. Run it
// on one core under an X server:
//
//   taskset -c 2 tests/with_xvfb.sh build/bench/bkn_effects_bench [frames, default 600] [map, default Proving]
//
// Without an X server the Game frame and the upload are skipped with a line saying so.
//
// Index
//   [SECTION] A busy fight
//   [SECTION] Effects update and draw
//   [SECTION] Wear of moving vehicles
//   [SECTION] A Game frame with the fight's effects
//   [SECTION] Main

#include "benches.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "bench_game.h"
#include "bench_support.h"
#include "data/rules.h"
#include "fx/effects.h"
#include "fx/wear_map.h"
#include "game/game.h"
#include "render/gl_api.h"
#include "render/renderer.h"
#include "sim/match_world.h"
#include "terrain/terrain.h"
#include "world/world_build.h"

namespace effects_bench {

using Clock = std::chrono::steady_clock;

struct Options {
    int         frames = 600;  // measured frames of the effects' update and draw
    std::string map = "Proving";
};

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (const double v : values) sum += v;
    return values.empty() ? 0.0 : sum / double(values.size());
}

// Waits for every queued GL command.
void finishGl() {
    uint8_t pixel[4];
    bkn::glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

//-----------------------------------------------------------------------------
// [SECTION] A busy fight
//-----------------------------------------------------------------------------

constexpr size_t kLiveParticles = 5000;
constexpr size_t kFightLights = 48;
constexpr int    kMarksPerFrame = 4;  // the ring of 1,600 then holds the last 6.7 s at 60 frames a second
constexpr float  kFrameDt = 1.0f / 60.0f;

// Explosions, scorches, rings, lights and marks spread over a disc, from the
// effects' own recipes; only the places come from this sequence.
struct Fight {
    glm::vec2 centre{0.0f};
    float     radius = 120.0f;
    uint32_t  next = 0;

    // The index-th point of a golden-angle spiral over the disc.
    glm::vec2 point() {
        constexpr uint32_t kSpread = 997;
        const uint32_t     i = next++;
        const float        r = radius * std::sqrt((float(i % kSpread) + 0.5f) / float(kSpread));
        const float        angle = float(i) * 2.3999632f;
        return centre + r * glm::vec2(std::cos(angle), std::sin(angle));
    }

    glm::vec3 ground(const bkn::Terrain& terrain) {
        const glm::vec2 p = point();
        return {p.x, terrain.heightAt(p.x, p.y), p.y};
    }

    // Everything back to the fight's level: particles to 5,000, decals and
    // track marks to their caps, the rings and lights of a few fresh blasts.
    void topUp(bkn::Effects& fx, const bkn::Terrain& terrain) {
        while (fx.particles.size() < kLiveParticles) {
            const size_t before = fx.particles.size();
            glm::vec3    at = ground(terrain);
            const float  size = 1.0f + 0.5f * float(next % 3);
            fx.explode(at, size, bkn::surfaceClass(at, terrain), next % 5 == 0, terrain);
            if (fx.particles.size() <= before) break;  // an explosion without particles: nothing more to add
        }
        for (size_t tries = 0; fx.shockwaves.size() < bkn::kMaxShockwaves && tries < 2 * bkn::kMaxShockwaves; ++tries)
            fx.addShockwave(ground(terrain), 12.0f + 4.0f * float(next % 5), 0.7f);
        while (fx.lights.size() < kFightLights)
            fx.addLight(ground(terrain) + glm::vec3(0.0f, 3.0f, 0.0f), {4.0f, 2.4f, 0.9f}, 14.0f, 1.5f, true);
        while (fx.decals.size() < bkn::kMaxDecals) fx.addDecal(ground(terrain), 4.0f, 0.8f, 60.0f);
        const int marks = fx.trackMarks.size() < bkn::kMaxTrackMarks
                              ? int(bkn::kMaxTrackMarks - fx.trackMarks.size())
                              : kMarksPerFrame;
        for (int i = 0; i < marks; ++i) {
            const glm::vec2 from = point();
            const float     heading = float(next) * 0.7f;
            fx.addTrackMark(from, from + 1.6f * glm::vec2(std::sin(heading), std::cos(heading)), 1.4f, 0.6f, true);
        }
    }
};

// The renderer's queues of one frame, emptied as its frame would.
void clearQueues(bkn::Renderer& r) {
    r.particles.clear();
    r.decals.clear();
    r.shockwaves.clear();
    r.pendingLights.clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Effects update and draw
//-----------------------------------------------------------------------------

bool effectsSection(const Options& options) {
    constexpr int kWarmFrames = 120;
    std::printf("== Effects::updateDelayedBursts + Effects::draw with %zu live particles and a busy fight's decals, "
                "track marks, lights and rings, on one core into a renderer without a context "
                "(%d frames of 1/60 s after %d; the top-up between frames is not timed)\n\n",
                kLiveParticles, options.frames, kWarmFrames);
    bkn::Terrain terrain;
    terrain.build({.widthCells = 512, .depthCells = 512, .flat = true});  // 1,024 m of dry ground
    Fight fight;
    fight.centre = {512.0f, 512.0f};

    bkn::Renderer renderer;
    renderer.eye = {512.0f, 90.0f, 380.0f};
    renderer.viewProj = glm::perspective(glm::radians(50.0f), 16.0f / 9.0f, 1.0f, 3000.0f) *
                        glm::lookAt(renderer.eye, glm::vec3(512.0f, 1.0f, 512.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    bkn::Effects fx;
    fx.cameraPosition = renderer.eye;

    std::vector<double> updateMs, drawMs, totalMs;
    double particles = 0.0, decals = 0.0, marks = 0.0, lights = 0.0, rings = 0.0, sprites = 0.0;
    for (int f = 0; f < kWarmFrames + options.frames; ++f) {
        fight.topUp(fx, terrain);
        const bool measured = f >= kWarmFrames;
        if (measured) {
            particles += double(fx.particles.size());
            decals += double(fx.decals.size());
            marks += double(fx.trackMarks.size());
            lights += double(fx.lights.size());
            rings += double(fx.shockwaves.size());
        }
        const Clock::time_point start = Clock::now();
        fx.updateDelayedBursts(kFrameDt, terrain);
        const Clock::time_point drawn = Clock::now();
        fx.draw(renderer, terrain);
        const Clock::time_point end = Clock::now();
        if (measured) {
            updateMs.push_back(msBetween(start, drawn));
            drawMs.push_back(msBetween(drawn, end));
            totalMs.push_back(msBetween(start, end));
            sprites += double(renderer.particles.size());
        }
        clearQueues(renderer);
    }
    const double n = double(options.frames);
    std::printf("live per frame (mean): %.0f particles, %.0f decals, %.0f track marks, %.0f lights, %.0f rings; "
                "%.0f sprites queued\n\n",
                particles / n, decals / n, marks / n, lights / n, rings / n, sprites / n);
    std::printf("%-34s %10s %10s\n", "ms per frame", "mean", "median");
    std::printf("%-34s %10.3f %10.3f\n", "updateDelayedBursts", mean(updateMs), median(updateMs));
    std::printf("%-34s %10.3f %10.3f\n", "draw", mean(drawMs), median(drawMs));
    std::printf("%-34s %10.3f %10.3f\n", "update + draw", mean(totalMs), median(totalMs));
    const bool  aged = std::any_of(fx.particles.begin(), fx.particles.end(),
                                   [](const bkn::Particle& p) { return p.age > 0.0f; });
    const char* judged = particles / n < 0.9 * double(kLiveParticles) ? "not judged: too few particles made"
                         : sprites <= 0.0                                 ? "not judged: nothing drawn"
                         : !aged                                          ? "not judged: nothing aged"
                                                                          : bkn::bench::goalText(mean(totalMs) < 1.0);
    std::printf("\nGoal: update and draw under 1 ms a frame: %.3f ms, %s\n\n", mean(totalMs), judged);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Wear of moving vehicles
//-----------------------------------------------------------------------------

constexpr int32_t kWearVehicles = 500;
constexpr float   kWearWorld = 2048.0f;  // the largest map with the finest cells: 4096 a side
constexpr float   kWearStep = 1.6f;      // metres between two stamps of a vehicle
constexpr float   kWearHalfSpan = 1.4f, kWearTread = 0.6f;
constexpr int     kWearTicks = 300;

struct WearVehicle {
    glm::vec2 at{0.0f};
    float     heading = 0.0f;
    float     turn = 0.0f;  // radians per tick: each drives a circle
};

// 500 tanks 20 m apart in a 460 m square of the map's middle, each on a circle
// of its own, so that the ticks wear fresh ground and old ruts alike.
std::vector<WearVehicle> wearColumn() {
    std::vector<WearVehicle> vehicles;
    constexpr int32_t        kRow = 23;
    for (int32_t i = 0; i < kWearVehicles; ++i) {
        const glm::vec2 at = glm::vec2(kWearWorld * 0.5f) + 20.0f * glm::vec2(float(i % kRow) - 11.0f,
                                                                               float(i / kRow) - 11.0f);
        vehicles.push_back({at, float(i) * 0.61f, (i % 2 == 0 ? 1.0f : -1.0f) * (0.01f + 0.0002f * float(i % 50))});
    }
    return vehicles;
}

// The plain loop: the same cells, hard-edged treads, saturating byte adds.
struct PlainWear {
    int32_t              size = 0;
    float                cellSize = 0.0f;
    std::vector<uint8_t> cells;
    bkn::CellRect        dirty;

    void stamp(glm::vec2 from, glm::vec2 to) {
        const glm::vec2 move = to - from;
        const float     len = std::sqrt(move.x * move.x + move.y * move.y);
        const glm::vec2 u = move / len;
        const float     hw = kWearTread * 0.5f, reach = hw + kWearHalfSpan + cellSize;
        const int32_t   x0 = std::max(int32_t((std::min(from.x, to.x) - reach) / cellSize), 0);
        const int32_t   x1 = std::min(int32_t((std::max(from.x, to.x) + reach) / cellSize), size - 1);
        const int32_t   z0 = std::max(int32_t((std::min(from.y, to.y) - reach) / cellSize), 0);
        const int32_t   z1 = std::min(int32_t((std::max(from.y, to.y) + reach) / cellSize), size - 1);
        if (x1 < x0 || z1 < z0) return;
        for (int32_t r = z0; r <= z1; ++r) {
            const float oz = (float(r) + 0.5f) * cellSize - from.y;
            uint8_t*    row = cells.data() + size_t(r) * size_t(size) * 2;
            for (int32_t c = x0; c <= x1; ++c) {
                const float ox = (float(c) + 0.5f) * cellSize - from.x;
                const float along = u.x * ox + u.y * oz;
                const float across = std::fabs(u.x * oz - u.y * ox);
                if (along < 0.0f || along >= len || across > kWearHalfSpan + hw) continue;
                uint8_t* cell = row + size_t(c) * 2;
                if (std::fabs(across - kWearHalfSpan) <= hw) cell[0] = uint8_t(std::min(cell[0] + 90, 110));
                cell[1] = uint8_t(std::min(cell[1] + 40, 255));
            }
        }
        if (dirty.empty()) {
            dirty = {x0, z0, x1 + 1, z1 + 1};
        } else {
            dirty = {std::min(dirty.x0, x0), std::min(dirty.z0, z0), std::max(dirty.x1, x1 + 1),
                     std::max(dirty.z1, z1 + 1)};
        }
    }
};

// The changed rectangle's bytes, row by row, as an upload would read them.
void copyRect(const std::vector<uint8_t>& cells, int32_t size, const bkn::CellRect& rect,
              std::vector<uint8_t>& staging) {
    if (rect.empty() || rect.z1 <= rect.z0) return;
    const size_t rowBytes = size_t(rect.x1 - rect.x0) * 2;
    staging.resize(rowBytes * size_t(rect.z1 - rect.z0));
    for (int32_t r = rect.z0; r < rect.z1; ++r)
        std::memcpy(staging.data() + size_t(r - rect.z0) * rowBytes,
                    cells.data() + (size_t(r) * size_t(size) + size_t(rect.x0)) * 2, rowBytes);
}

struct WearTimes {
    std::vector<double> stampTicks, moveTicks;  // ms of each tick: the stamps, the rectangle's copy or upload
    double              stampMs = 0.0, moveMs = 0.0;  // their medians
    double              cells = 0.0;                  // the rectangle's cells per tick
    uint64_t            checksum = 0;
};

// Ticks of both, side by side so that both meet the same machine. With a
// renderer, the rectangles are uploaded into its wear texture; else copied.
void measureWear(bkn::Renderer* renderer, WearTimes& ours, WearTimes& plain) {
    bkn::WearMap wear;
    wear.init(kWearWorld, bkn::kWearMinCell);
    PlainWear baseline{wear.size, wear.cellSize, std::vector<uint8_t>(wear.cells.size(), 0), {}};
    std::vector<uint8_t> staging;
    if (renderer != nullptr) {
        const bkn::CellRect whole = wear.takeDirtyRect();
        renderer->updateWearTexture(wear.size, wear.cellSize, wear.cells, whole.x0, whole.z0, whole.x1, whole.z1);
        finishGl();
    } else {
        wear.takeDirtyRect();
    }
    std::vector<WearVehicle> vehicles = wearColumn();
    const auto moveRect = [&](const std::vector<uint8_t>& cells, const bkn::CellRect& rect) {
        if (renderer != nullptr) {
            renderer->updateWearTexture(wear.size, wear.cellSize, cells, rect.x0, rect.z0, rect.x1, rect.z1);
            finishGl();
        } else {
            copyRect(cells, wear.size, rect, staging);
        }
    };
    for (int tick = 0; tick < kWearTicks; ++tick) {
        std::vector<glm::vec2> to(vehicles.size());
        for (size_t i = 0; i < vehicles.size(); ++i) {
            WearVehicle& v = vehicles[i];
            v.heading += v.turn;
            to[i] = v.at + kWearStep * glm::vec2(std::sin(v.heading), std::cos(v.heading));
        }

        const auto oursTick = [&] {
            const Clock::time_point start = Clock::now();
            for (size_t i = 0; i < vehicles.size(); ++i)
                wear.stampTrack(vehicles[i].at, to[i], kWearHalfSpan, kWearTread, true);
            const bkn::CellRect     rect = wear.takeDirtyRect();
            const Clock::time_point stamped = Clock::now();
            moveRect(wear.cells, rect);
            ours.stampTicks.push_back(msBetween(start, stamped));
            ours.moveTicks.push_back(msBetween(stamped, Clock::now()));
            ours.cells += double(rect.x1 - rect.x0) * double(rect.z1 - rect.z0);
        };
        const auto plainTick = [&] {
            const Clock::time_point start = Clock::now();
            for (size_t i = 0; i < vehicles.size(); ++i) baseline.stamp(vehicles[i].at, to[i]);
            const bkn::CellRect rect = baseline.dirty;
            baseline.dirty = {};
            const Clock::time_point stamped = Clock::now();
            moveRect(baseline.cells, rect);
            plain.stampTicks.push_back(msBetween(start, stamped));
            plain.moveTicks.push_back(msBetween(stamped, Clock::now()));
            plain.cells += double(rect.x1 - rect.x0) * double(rect.z1 - rect.z0);
        };
        // Each goes first every other tick: the second finds the caches warmed by the first.
        if (tick % 2 == 0) {
            oursTick();
            plainTick();
        } else {
            plainTick();
            oursTick();
        }

        for (size_t i = 0; i < vehicles.size(); ++i) vehicles[i].at = to[i];
    }
    for (WearTimes* t : {&ours, &plain}) {
        t->stampMs = median(t->stampTicks);
        t->moveMs = median(t->moveTicks);
        t->cells /= kWearTicks;
    }
    for (size_t i = 0; i < wear.cells.size(); ++i) {
        ours.checksum += wear.cells[i];
        plain.checksum += baseline.cells[i];
    }
}

void printWear(const char* moveName, const WearTimes& ours, const WearTimes& plain) {
    std::printf("%-30s %10s %12s %10s %14s\n", "ms per tick (medians)", "stamps", moveName, "total", "rect cells");
    std::printf("%-30s %10.3f %12.3f %10.3f %14.0f\n", "WearMap::stampTrack", ours.stampMs, ours.moveMs,
                ours.stampMs + ours.moveMs, ours.cells);
    std::printf("%-30s %10.3f %12.3f %10.3f %14.0f\n", "plain loop, same cells", plain.stampMs, plain.moveMs,
                plain.stampMs + plain.moveMs, plain.cells);
    const double ratio = (ours.stampMs + ours.moveMs) / (plain.stampMs + plain.moveMs);
    std::printf("%-30s %9.2fx %11.2fx %9.2fx\n", "ratio", ours.stampMs / plain.stampMs, ours.moveMs / plain.moveMs,
                ratio);
    std::printf("(bytes worn in all: %llu against %llu)\n", static_cast<unsigned long long>(ours.checksum),
                static_cast<unsigned long long>(plain.checksum));
    const double stampRatio = ours.stampMs / plain.stampMs;
    std::printf("\nGoal: the wear stamps within 2x the plain loop: %.2fx with the rectangle, %s; "
                "%.2fx the stamps alone, %s\n\n",
                ratio, bkn::bench::goalText(ratio <= 2.0), stampRatio, bkn::bench::goalText(stampRatio <= 2.0));
}

void wearSection(bkn::Renderer* renderer) {
    std::printf("== A tick's wear of %d tracked vehicles moving %.1f m on a %.0f m map (%d cells a side), "
                "the changed rectangle %s, beside a plain loop writing the same cells (%d ticks)\n\n",
                kWearVehicles, double(kWearStep), double(kWearWorld), int(kWearWorld / bkn::kWearMinCell),
                renderer != nullptr ? "uploaded" : "copied", kWearTicks);
    WearTimes ours, plain;
    measureWear(renderer, ours, plain);
    printWear(renderer != nullptr ? "upload" : "copy", ours, plain);
}

//-----------------------------------------------------------------------------
// [SECTION] A Game frame with the fight's effects
//-----------------------------------------------------------------------------

constexpr int32_t kFrameWidth = 1280, kFrameHeight = 720;
constexpr int     kWarmFrames = 3, kMeasuredFrames = 12;

struct FrameTimes {
    std::vector<double> ms;
    double              particles = 0.0;
    bool                aged = false;  // the frame's update moved the particles on
};

// Finished frames of the Game; with a fight, its effects are topped up before each (not timed).
FrameTimes measureFrames(bkn::Game& game, Fight* fight) {
    FrameTimes out;
    for (int f = 0; f < kWarmFrames + kMeasuredFrames; ++f) {
        if (fight != nullptr) fight->topUp(game.effects, game.world->terrain);
        if (f >= kWarmFrames) out.particles += double(game.effects.particles.size());
        const Clock::time_point start = Clock::now();
        game.window.pumpEvents(game.input);
        game.updateAndDraw(1.0f, 1.0f / 30.0f);
        finishGl();
        game.window.swapBuffers();
        if (f >= kWarmFrames) out.ms.push_back(bkn::bench::msSince(start));
    }
    out.particles /= kMeasuredFrames;
    out.aged = std::any_of(game.effects.particles.begin(), game.effects.particles.end(),
                           [](const bkn::Particle& p) { return p.age > 0.0f; });
    return out;
}

bool frameSection(const Options& options) {
    std::printf("== A Game frame of %s at the lowest preset, %d x %d, with the fight's effects beside none "
                "(%d frames after %d; the top-up before each frame is not timed)\n\n",
                options.map.c_str(), kFrameWidth, kFrameHeight, kMeasuredFrames, kWarmFrames);
    const bkn::MapDef* map = bkn::rules().findMap(options.map);
    if (map == nullptr) {
        std::fprintf(stderr, "no map %s\n", options.map.c_str());
        return false;
    }
    bkn::Game game;
    if (!bkn::bench::openMapAtLowestPreset(game, *map, "effects bench", kFrameWidth, kFrameHeight)) return false;
    std::printf("OpenGL: %s, %s\n\n", reinterpret_cast<const char*>(bkn::glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(bkn::glGetString(GL_VERSION)));

    const FrameTimes none = measureFrames(game, nullptr);
    Fight fight;
    fight.centre = game.camera.focus;
    fight.radius = 70.0f;  // in view at 160 m
    const FrameTimes busy = measureFrames(game, &fight);

    const double noneMs = median(none.ms), busyMs = median(busy.ms), ratio = busyMs / noneMs;
    std::printf("%-30s %12s %10s %10s\n", "frame (median)", "particles", "ms", "vs none");
    std::printf("%-30s %12.0f %10.2f %9.2fx\n", "no effects", none.particles, noneMs, 1.0);
    std::printf("%-30s %12.0f %10.2f %9.2fx\n", "a busy fight's effects", busy.particles, busyMs, ratio);
    std::printf("\nGoal: the frame with %zu particles within 2x the frame with none: %.2fx, %s\n\n", kLiveParticles,
                ratio,
                busy.particles < 0.9 * double(kLiveParticles) ? "not judged: too few particles made"
                : !busy.aged                                  ? "not judged: nothing aged"
                                                              : bkn::bench::goalText(ratio <= 2.0));

    // The wear upload under the same context.
    wearSection(&game.renderer);
    return true;
}

}  // namespace effects_bench

//-----------------------------------------------------------------------------
// [SECTION] Main
//-----------------------------------------------------------------------------

int effects_bench::run(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    if (argc > 1) options.frames = std::max(1, std::atoi(argv[1]));
    if (argc > 2) options.map = argv[2];
    bkn::bench::pinToCores(1);
    SDL_SetLogPriorities(SDL_LOG_PRIORITY_WARN);  // the build stages log; the tables are what this prints
    std::printf("Load average: %s\n\n", bkn::bench::loadAverageText().c_str());

    std::string error;
    if (!bkn::Rules::loadAll(bkn::rules(), BKN_DATA_DIR, error)) {
        std::fprintf(stderr, "game data: %s\n", error.c_str());
        return 1;
    }
    bool ok = effectsSection(options);
    wearSection(nullptr);

    if (std::getenv("DISPLAY") == nullptr || !SDL_Init(SDL_INIT_VIDEO)) {
        std::printf("No X server: the Game frame and the wear upload are skipped "
                    "(run it under tests/with_xvfb.sh).\n");
        return ok ? 0 : 1;
    }
    ok = frameSection(options) && ok;
    SDL_Quit();
    return ok ? 0 : 1;
}
