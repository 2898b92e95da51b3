// Models: per shipped model file (data/models, *.glb and *.gltf), loadGltf
// beside a bare tinygltf parse of the same file, and Renderer::modelFor with
// its uploads and texture loads, each a median of repeated cold loads; then a
// shipped map's Game frame at the lowest preset (1280 x 720) with 2,000 units
// of four kinds on two seats beside the same frame with none, with the model
// pass's time and its draw calls. The frames with and without units take turns
// in one loop (two worlds of the map, swapped under the Game each frame), so a
// busy machine slows both alike. Run it under an X server:
//
//   tests/with_xvfb.sh build/bench/bkn_model_bench [samples, default 30] [map, default Proving]
//
// main runs the sections in order; each opens with its title and prints its
// own table and goals.

#include "benches.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_game.h"
#include "bench_support.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "game/game.h"
#include "render/gl_api.h"
#include "render/gltf_model.h"
#include "render/renderer.h"
#include "render/tiny_gltf_setup.h"
#include "sim/match_world.h"
#include "world/world_build.h"

namespace model_bench {

using Clock = std::chrono::steady_clock;

struct Options {
    int         samples = 30;  // medians over this many samples
    std::string map = "Proving";
};

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::vector<std::string> shippedModelFiles() {
    std::vector<std::string> files;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(BKN_DATA_DIR) + "/models", failed)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".glb" || extension == ".gltf")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

//-----------------------------------------------------------------------------
// Section: model loading
//-----------------------------------------------------------------------------

// The baseline: what a program that wants only tinygltf's model would write.
// It reads the file, lets tinygltf read buffer files plainly, and decodes no
// picture; the renderer's own work on top (bound checks, vertices, normals,
// node walk) is what loadGltf adds.
bool plainReadFile(std::vector<unsigned char>* out, std::string* error, const std::string& path, void*) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    out->resize(size_t(file.tellg()));
    file.seekg(0);
    return bool(file.read(reinterpret_cast<char*>(out->data()), std::streamsize(out->size())));
}
bool plainFileExists(const std::string& path, void*) { return std::filesystem::exists(path); }
std::string plainExpand(const std::string& path, void*) { return path; }
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

bool bareParse(const std::string& path) {
    std::vector<unsigned char> bytes;
    std::string error, warning;
    if (!plainReadFile(&bytes, &error, path, nullptr) || bytes.size() < 4) return false;
    tinygltf::TinyGLTF parser;
    parser.SetImageLoader(skipImage, nullptr);
    parser.SetFsCallbacks({plainFileExists, plainExpand, plainReadFile, nullptr, nullptr});
    tinygltf::Model model;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (bytes[0] == 'g' && bytes[1] == 'l' && bytes[2] == 'T' && bytes[3] == 'F')
        return parser.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(), unsigned(bytes.size()), folder);
    return parser.LoadASCIIFromString(&model, &error, &warning, reinterpret_cast<const char*>(bytes.data()),
                                      unsigned(bytes.size()), folder);
}

// Loads in one sample: a cold load of a small file takes tens of microseconds.
constexpr int kLoadsPerSample = 20;

// Empties the renderer's model cache and its texture table, so the next
// modelFor loads the file and its textures again.
void forgetModels(bkn::Renderer& r) {
    for (auto& [path, model] : r.models) model->release();
    r.models.clear();
    for (auto& [name, texture] : r.texturesByName) bkn::deleteTexture(texture);
    r.texturesByName.clear();
}

bool modelLoadingSection(const Options& options) {
    std::printf("== Model loading: loadGltf beside a bare tinygltf parse (medians of %d samples of %d loads), "
                "and Renderer::modelFor with uploads (median of %d)\n\n",
                options.samples, kLoadsPerSample, options.samples);
    const std::vector<std::string> files = shippedModelFiles();
    if (files.empty()) {
        std::fprintf(stderr, "no model files in %s/models\n", BKN_DATA_DIR);
        return false;
    }
    std::printf("%-24s %9s %12s %12s %7s %14s\n", "file", "KiB", "bare ms", "loadGltf ms", "ratio", "modelFor ms");
    bkn::Renderer r;
    bool allWithinGoal = true;
    for (const std::string& path : files) {
        const std::string name = std::filesystem::path(path).filename().string();
        bkn::GltfAsset asset;
        std::string error;
        if (!bareParse(path) || !bkn::loadGltf(path, asset, error, false)) {
            std::printf("%-24s failed: %s\n", name.c_str(), error.c_str());
            allWithinGoal = false;
            continue;
        }
        // Side by side, in alternation, so that both meet the same machine.
        std::vector<double> bare, ours, cache;
        for (int s = 0; s < options.samples; ++s) {
            Clock::time_point start = Clock::now();
            for (int i = 0; i < kLoadsPerSample; ++i) bareParse(path);
            bare.push_back(msSince(start) / kLoadsPerSample);
            start = Clock::now();
            for (int i = 0; i < kLoadsPerSample; ++i) bkn::loadGltf(path, asset, error, false);
            ours.push_back(msSince(start) / kLoadsPerSample);
        }
        for (int s = 0; s < options.samples; ++s) {
            forgetModels(r);
            const Clock::time_point start = Clock::now();
            const bkn::GpuModel& model = r.modelFor(path);
            uint8_t pixel[4];
            bkn::glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);  // waits for the queued GL work
            cache.push_back(msSince(start));
            if (!model.loaded) allWithinGoal = false;
        }
        forgetModels(r);
        const double bareMs = median(bare), oursMs = median(ours), ratio = oursMs / bareMs;
        allWithinGoal = allWithinGoal && ratio <= 1.5;
        std::printf("%-24s %9.1f %12.4f %12.4f %6.2fx %14.3f\n", name.c_str(),
                    double(std::filesystem::file_size(path)) / 1024.0, bareMs, oursMs, ratio, median(cache));
    }
    std::printf("\nGoal: loadGltf within 1.5x the bare parse of every file: %s\n\n",
                allWithinGoal ? "met" : "missed");
    return true;
}


//-----------------------------------------------------------------------------
// Section: a Game frame with 2,000 units
//-----------------------------------------------------------------------------

constexpr int32_t kFrameWidth = 1280, kFrameHeight = 720;
constexpr int     kWarmFrames = 2, kMeasuredFrames = 6;
constexpr int32_t kUnitCount = 2000;

struct FrameResult {
    double  frameMs = 0.0;   // wall clock per finished frame
    double  modelsMs = 0.0;  // the model pass's GPU time
    int64_t drawCalls = 0;   // instanced draws of the category passes per frame
};

constexpr double kTimerSmoothing = 0.05;  // the pass timers move a twentieth of the way a frame

// One finished frame of the Game as the editor draws it. Returns the model pass's
// time of the frame before, which the timers read back as this one opens.
double drawOneFrame(bkn::Game& game, FrameResult* into) {
    bkn::Renderer& r = game.renderer;
    const int   models = static_cast<int>(bkn::GpuPass::Models);
    const float smoothedBefore = r.timers.passMs[models];
    r.modelDrawCalls = 0;
    const Clock::time_point start = Clock::now();
    game.window.pumpEvents(game.input);
    game.updateAndDraw(1.0f, 1.0f / 30.0f);
    uint8_t pixel[4];
    bkn::glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);  // waits for the frame
    game.window.swapBuffers();
    if (into != nullptr) {
        into->frameMs += msSince(start);
        into->drawCalls += r.modelDrawCalls;
    }
    // Each frame is finished before the next opens, so the one reading taken is the frame before's.
    return double(smoothedBefore) + double(r.timers.passMs[models] - smoothedBefore) / kTimerSmoothing;
}

// Frames with and without units in turns: the Game draws one world, then the
// other, so whatever else the machine does falls on both alike.
void measureInTurns(bkn::Game& game, std::unique_ptr<bkn::MatchWorld>& other, FrameResult& none,
                    FrameResult& many) {
    bool unitsShown = true;  // game.world holds the units, other the bare map
    FrameResult* previous = nullptr;  // where the frame before counts, if it counts
    const int frames = 2 * (kWarmFrames + kMeasuredFrames);
    // One frame more at the end, for the last measured frame's pass time.
    for (int f = 0; f <= frames; ++f) {
        const bool wantUnits = f % 2 == 1;
        if (wantUnits != unitsShown) {
            std::swap(game.world, other);
            unitsShown = wantUnits;
        }
        FrameResult* into = f < frames && f / 2 >= kWarmFrames ? (wantUnits ? &many : &none) : nullptr;
        const double modelsBefore = drawOneFrame(game, into);
        if (previous != nullptr) previous->modelsMs += modelsBefore;
        previous = into;
    }
    if (!unitsShown) std::swap(game.world, other);
    for (FrameResult* r : {&none, &many}) {
        r->frameMs /= kMeasuredFrames;
        r->modelsMs /= kMeasuredFrames;
        r->drawCalls /= kMeasuredFrames;
    }
}

bool unitFrameSection(const Options& options) {
    std::printf("== A Game frame of %s at the lowest preset, %d x %d: %d units of four kinds on two seats "
                "beside none (%d frames after %d)\n\n",
                options.map.c_str(), kFrameWidth, kFrameHeight, kUnitCount, kMeasuredFrames, kWarmFrames);
    std::string error;
    if (!bkn::Rules::loadAll(bkn::rules(), BKN_DATA_DIR, error)) {
        std::fprintf(stderr, "game data: %s\n", error.c_str());
        return false;
    }
    const bkn::MapDef* map = bkn::rules().findMap(options.map);
    const char* const  kinds[] = {"RifleInfantry", "M1A2", "T72B", "SupplyTruck"};
    std::vector<const bkn::UnitDef*> units;
    for (const char* id : kinds) {
        if (const bkn::UnitDef* def = bkn::rules().findUnit(id)) units.push_back(def);
    }
    if (map == nullptr || units.size() != std::size(kinds)) {
        std::fprintf(stderr, "no map %s or a unit kind missing\n", options.map.c_str());
        return false;
    }

    bkn::Game game;
    if (!bkn::bench::openMapAtLowestPreset(game, *map, "model bench", kFrameWidth, kFrameHeight)) return false;
    game.showRenderPanel = true;  // the pass timing is on while the render panel is asked for

    // The bare map a second time, for the frames without units.
    auto bare = std::make_unique<bkn::MatchWorld>(bkn::rules());
    bare->fogEnabled = false;
    bare->playerCount = 2;
    bkn::buildMatchWorld(*bare, map->seed, false, map->widthCells, map);

    // A block of 50 x 40 units 4 m apart round the focus, kinds and seats mixed.
    constexpr int32_t kColumns = 50;
    for (int32_t i = 0; i < kUnitCount; ++i) {
        const glm::vec2 at = game.camera.focus + glm::vec2(float(i % kColumns) - 24.5f,
                                                             float(i / kColumns) - 19.5f) * 4.0f;
        game.world->createUnit(*units[size_t(i) % units.size()], i % 2, at, float(i % 7) * 0.9f);
    }
    FrameResult none, many;
    measureInTurns(game, bare, none, many);

    std::printf("%-22s %10s %8s %12s %12s\n", "frame", "ms", "vs none", "models ms", "draw calls");
    std::printf("%-22s %10.2f %7.2fx %12.2f %12lld\n", "no units", none.frameMs, 1.0, none.modelsMs,
                static_cast<long long>(none.drawCalls));
    std::printf("%-22s %10.2f %7.2fx %12.2f %12lld\n", "2,000 units", many.frameMs, many.frameMs / none.frameMs,
                many.modelsMs, static_cast<long long>(many.drawCalls));
    const double ratio = many.frameMs / none.frameMs;
    std::printf("\nGoal: 2,000 units within 1.5x the frame with none: %.2fx, %s\n", ratio,
                ratio <= 1.5 ? "met" : "missed");
    std::printf("Goal: draw calls by mesh part, not by unit: %lld calls for %d units, %s\n\n",
                static_cast<long long>(many.drawCalls), kUnitCount, many.drawCalls < kUnitCount / 10 ? "met" : "missed");
    return true;
}

}  // namespace model_bench

int model_bench::run(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    if (argc > 1) options.samples = std::max(1, std::atoi(argv[1]));
    if (argc > 2) options.map = argv[2];

    // Model uploads need a GL context: a hidden window's, GL 3.3 core.
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("model bench", 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr || !bkn::loadGlFunctions(reinterpret_cast<bkn::GlGetter>(SDL_GL_GetProcAddress))) {
        std::fprintf(stderr, "no OpenGL context: %s\n", SDL_GetError());
        return 1;
    }
    // The cache logs every load; the tables are what this program prints.
    SDL_SetLogPriorities(SDL_LOG_PRIORITY_WARN);
    std::printf("OpenGL: %s, %s\n", reinterpret_cast<const char*>(bkn::glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(bkn::glGetString(GL_VERSION)));
    std::printf("Load average: %s\n\n", bkn::bench::loadAverageText().c_str());

    // Sections, in order; the Game opens a window of its own.
    bool ok = modelLoadingSection(options);
    SDL_GL_DestroyContext(context);
    SDL_DestroyWindow(window);
    ok = unitFrameSection(options) && ok;
    SDL_Quit();
    return ok ? 0 : 1;
}
