// Frames of a shipped map's ground at 1280 x 720: milliseconds per frame
// (wall clock, finished) and per pass (the renderer's own timers), with every
// feature on, with each feature off, and with the lowest preset's features,
// each beside an empty frame drawn the same way and beside a peer: a plain
// heightfield program of the same grid drawn in the same window and process.
// The window has no samples of its own: the lowest preset's rows and the peer's
// beside them draw single-sampled, the multisampled rows and their peer into
// 4-sample targets that each resolves into the window, so each row is set
// beside the peer row drawn the same way ("vs peer").
// Run it under an X server:
//
//   tests/with_xvfb.sh build/bench/bkn_render_bench [map id, default Proving] [frames] [--detail]
//       [--lowest] [--pictures folder | --pictures-only folder] [--high-picture w h]
//
// --lowest measures only the lowest preset's rows and their peer, and writes only its picture.
// --empty measures only the lowest preset's empty frame beside the peer's, for profiling it,
// and a frame of one flat pass over the window: the least a frame that fills it pays.
// --others measures only the multisampled frame without the terrain's own pass, whole and
// with each further feature off: what the passes besides the ground cost.
//
// --pictures writes one still frame of the High preset (320 x 180, or the size
// --high-picture w h gives: its anisotropic ground takes minutes a frame on a
// software rasteriser) and of the Lowest (1280 x 720) as "<map>-high.png" and
// "<map>-lowest.png", to compare pictures across changes.

#include "benches.h"

#include <SDL3/SDL.h>

#include <array>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "bench_support.h"
#include "data/rules.h"
#include "data/scenery_defs.h"
#include "frontend/screenshot.h"
#include "heightfield_peer.h"
#include "render/gl_api.h"
#include "render/gpu_timers.h"
#include "render/renderer.h"
#include "render/shader_program.h"
#include "terrain/erosion.h"
#include "terrain/ground_cover.h"
#include "terrain/ground_maps.h"
#include "terrain/nav_grid.h"
#include "terrain/relief.h"
#include "terrain/terrain_build.h"
#include "terrain/terrain_mesh.h"

namespace render_bench {

using Clock = std::chrono::steady_clock;
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
int gWarmFrames = 1;      // software rasterising is slow: few frames, argument 2 raises them
int gMeasuredFrames = 3;
// A picture of the High preset takes minutes at the full size on a software rasteriser.
int32_t gHighPictureWidth = 320, gHighPictureHeight = 180;

struct Scene {
    bkn::Terrain         terrain;
    std::vector<float>   relief;
    bkn::TerrainMesh     mesh;
    bkn::GroundMaps      maps;
    std::vector<uint8_t> minimap, grass;
};

bool buildScene(const std::string& id, Scene& s, const std::array<glm::vec3, 5>& colours) {
    const bkn::MapDef* map = bkn::rules().findMap(id);
    if (map == nullptr) {
        std::fprintf(stderr, "no map '%s'\n", id.c_str());
        return false;
    }
    bkn::Terrain& t = s.terrain;
    bkn::buildTerrainFromMap(t, *map);
    t.rebuildWaterLevels(map->rivers, map->lakes);
    bkn::NavGrid grid;
    grid.build(t, {});
    const std::vector<uint8_t>& blocked = grid.classes[0].terrainBlocked;
    const bkn::CliffSettings cliffs;
    s.relief = bkn::bakeReliefHeights(t, blocked, cliffs);
    const int32_t scale = bkn::erosionScaleFor(t);
    const std::vector<float> erosion = bkn::computeErosionMap(s.relief, t.width, t.depth, t.cellSize, scale,
                                                              bkn::kNoWaterLevel, bkn::erosionSeedFor(t), {});
    t.applyReliefDetail(blocked, s.relief, erosion, scale, {0, 0}, {-1, -1});
    const std::vector<bkn::CoverWeights> cover = bkn::bakeGroundCover(t, s.relief, cliffs);
    s.maps = bkn::bakeGroundMoisture(t, s.relief, cover);
    bkn::GroundColours ground;
    for (size_t i = 0; i < 5; ++i) ground[i] = colours[i];
    bkn::buildTerrainMesh(t, s.relief, cliffs, s.mesh, s.minimap, ground, &s.grass, &cover);
    return true;
}

// CPU time of the whole process (the software rasteriser's threads too), in
// milliseconds: on a busy machine it moves less than the wall clock.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The scene's world data handed to a renderer, as the world build hands it over.
void uploadScene(bkn::Renderer& r, Scene& scene, const glm::vec2& mapSize) {
    const bkn::Terrain& t = scene.terrain;
    const int32_t w = t.width + 1, h = t.depth + 1;
    r.mapSize = mapSize;
    r.setHeightTexture(scene.relief, w, h, t.cellSize);
    r.setGroundMaps(scene.maps.splat, scene.maps.landform, scene.maps.cover, w, h);
    r.setGrassMaskTexture(scene.grass, w, h);
    r.setMinimapTerrainTexture(scene.minimap, w, h);
    if (!t.waterLevels.empty()) r.setWaterLevelTexture(t.waterLevels, w, h);
    r.hasWater = true;
    r.seaLevel = 0.0f;
}

// The profile's floor: the ground drawn by a program as plain as the peer's (one
// texture, one light) while every other pass of the frame stays as it is.
const char* const kOneTextureGround = R"GLSL(#version 330 core
uniform sampler2DArray u_groundAlbedo;
in vec3 v_world;
in vec3 v_normal;
out vec4 o_color;
void main() {
    vec3 albedo = texture(u_groundAlbedo, vec3(v_world.xz / 7.0, 0.0)).rgb;
    o_color = vec4(albedo * (0.35 + 0.8 * max(dot(normalize(v_normal), u_sunDir), 0.0)), 1.0);
}
)GLSL";

struct Result {
    double frameMs = 0.0;
    double cpuMs   = 0.0;
    float  passMs[bkn::kGpuPassCount] = {};
};

// Frames drawn by draw, each read back at one pixel and swapped: the mean wall and CPU
// time of the measured ones, after the warm ones.
template <class Draw>
Result timeFrames(SDL_Window* window, Draw&& draw) {
    Result out;
    for (int f = 0; f < gWarmFrames + gMeasuredFrames; ++f) {
        const Clock::time_point start    = Clock::now();
        const double            cpuStart = processCpuMs();
        draw();
        uint8_t pixel[4];
        bkn::glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        SDL_GL_SwapWindow(window);
        if (f >= gWarmFrames) {
            out.frameMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            out.cpuMs += processCpuMs() - cpuStart;
        }
    }
    out.frameMs /= gMeasuredFrames;
    out.cpuMs /= gMeasuredFrames;
    return out;
}

// Frames from a typical play camera: 160 m from the map's middle, 55 degrees down.
Result run(bkn::Renderer& r, SDL_Window* window, bkn::TerrainMesh* mesh, const glm::vec2& mapSize, bool still,
           int32_t width = kWidth, int32_t height = kHeight) {
    const glm::vec3 focus(mapSize.x * 0.5f, 0.0f, mapSize.y * 0.5f);
    const float pitch = glm::radians(55.0f);
    const glm::vec3 eye = focus + 160.0f * glm::vec3(0.0f, std::sin(pitch), std::cos(pitch));
    const glm::mat4 vp = glm::perspective(glm::radians(45.0f), float(width) / float(height), 1.0f, 6000.0f) *
                         glm::lookAt(eye, focus, glm::vec3(0.0f, 1.0f, 0.0f));
    r.cameraFocus = focus;
    r.cameraDistance = 160.0f;
    r.grassCentre = {focus.x, focus.z};
    // An empty frame draws no map: no ground and no water.
    const bool water = r.hasWater;
    r.hasWater = water && mesh != nullptr;
    Result out;
    double total = 0.0, cpu = 0.0;
    // The timers smooth by a twentieth a frame from zero; each frame is read back
    // by the next one, so n frames leave 1 - 0.95^(n - 1) of the true time.
    for (float& ms : r.timers.passMs) ms = 0.0f;
    for (int f = 0; f < gWarmFrames + gMeasuredFrames; ++f) {
        const Clock::time_point start = Clock::now();
        const double            cpuStart = processCpuMs();
        r.time = still ? 0.0f : float(f) / 30.0f;
        r.beginFrame(width, height, vp, eye);
        r.terrainMesh = mesh;
        r.drawWorld();
        r.endFrame();
        // Reading a pixel back waits until the frame is finished.
        uint8_t pixel[4];
        bkn::glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        if (!still) SDL_GL_SwapWindow(window);
        if (f >= gWarmFrames) {
            total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            cpu += processCpuMs() - cpuStart;
        }
    }
    out.frameMs = total / gMeasuredFrames;
    out.cpuMs = cpu / gMeasuredFrames;
    r.hasWater = water;
    const double settled = 1.0 - std::pow(0.95, gWarmFrames + gMeasuredFrames - 1);
    for (int p = 0; p < bkn::kGpuPassCount; ++p) out.passMs[p] = float(r.timers.passMs[p] / settled);
    return out;
}

// The least a frame pays that fills the window with a program: the window cleared,
// one flat full-screen triangle, the pixel read back. The lowest preset's frame
// must fill the window from its half-size picture, with at least this pass.
Result runFlatWindow(SDL_Window* window) {
    bkn::ShaderProgram flat;
    const char* vertex = "#version 330 core\n"
                         "void main() {\n"
                         "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;\n"
                         "    gl_Position = vec4(p, 0.0, 1.0);\n"
                         "}\n";
    const char* fragment = "#version 330 core\nout vec4 o_color;\nvoid main() { o_color = vec4(0.5, 0.6, 0.7, 1.0); }\n";
    if (!bkn::compileProgram(flat, vertex, fragment, "flat window")) return Result{};
    uint32_t vao = 0;
    bkn::glGenVertexArrays(1, &vao);
    bkn::glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bkn::glViewport(0, 0, kWidth, kHeight);
    bkn::glDisable(GL_DEPTH_TEST);
    bkn::glDisable(GL_BLEND);
    const Result out = timeFrames(window, [&] {
        bkn::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        flat.use();
        bkn::glBindVertexArray(vao);
        bkn::glDrawArrays(GL_TRIANGLES, 0, 3);
    });
    bkn::glBindVertexArray(0);
    bkn::glDeleteVertexArrays(1, &vao);
    bkn::glEnable(GL_DEPTH_TEST);
    flat.release();
    return out;
}

void printHeader() {
    std::printf("%-34s %9s %9s %9s %9s %7s", "frame", "ms", "cpu ms", "vs empty", "vs peer", "fps");
    for (int p = 0; p < bkn::kGpuPassCount; ++p) std::printf(" %8.8s", bkn::gpuPassName(uint32_t(p)));
    std::printf("\n");
}

// A row of ours beside the empty frame and the peer's frame drawn the same way.
void printRow(const char* name, const Result& r, const Result& empty, const Result& peer) {
    std::printf("%-34s %9.2f %9.2f %8.2fx %8.2fx %7.1f", name, r.frameMs, r.cpuMs, r.frameMs / empty.frameMs,
                r.frameMs / peer.frameMs, 1000.0 / r.frameMs);
    for (int p = 0; p < bkn::kGpuPassCount; ++p) std::printf(" %8.2f", double(r.passMs[p]));
    std::printf("\n");
}


// The peer's frames, into the window with no samples or through a target of the given samples.
struct PeerResult {
    Result empty, grid, inView;
    int    chunksInView = 0;
};

PeerResult runPeer(bkn::bench::HeightfieldPeer& peer, SDL_Window* window, const glm::vec2& mapSize, int32_t samples) {
    const glm::vec3 focus(mapSize.x * 0.5f, 0.0f, mapSize.y * 0.5f);
    const float pitch = glm::radians(55.0f);
    const glm::vec3 eye = focus + 160.0f * glm::vec3(0.0f, std::sin(pitch), std::cos(pitch));
    const glm::mat4 vp = glm::perspective(glm::radians(45.0f), float(kWidth) / float(kHeight), 1.0f, 6000.0f) *
                         glm::lookAt(eye, focus, glm::vec3(0.0f, 1.0f, 0.0f));
    PeerResult out;
    if (!peer.useSamples(samples, kWidth, kHeight)) {
        std::fprintf(stderr, "the peer's %d-sample target is incomplete\n", samples);
        return out;
    }
    bkn::glEnable(GL_MULTISAMPLE);
    const auto measure = [&](bool grid, bool cull) {
        return timeFrames(window, [&] { peer.drawFrame(kWidth, kHeight, vp, grid, cull); });
    };
    out.empty = measure(false, false);
    out.grid = measure(true, false);
    out.inView = measure(true, true);
    out.chunksInView = peer.chunksDrawn();
    peer.useSamples(0, kWidth, kHeight);
    return out;
}

void printPeer(const PeerResult& peer, int multisample) {
    const auto line = [](const char* name, const Result& r) {
        std::printf("%-34s %9.2f %9.2f %9s %9s %7.1f\n", name, r.frameMs, r.cpuMs, "", "", 1000.0 / r.frameMs);
    };
    line(multisample ? "  peer, 4x target: empty frame" : "  peer, no samples: empty frame", peer.empty);
    line("  peer: whole grid", peer.grid);
    char name[64];
    std::snprintf(name, sizeof(name), "  peer: %d chunks in view", peer.chunksInView);
    line(name, peer.inView);
}

void printGoal(const char* what, const Result& ours, const Result& peer, double limit) {
    const double ratio = ours.frameMs / peer.frameMs;
    std::printf("Goal %-50s %8.2f ms / %7.2f ms = %6.2fx, cpu %6.2fx (at most %.0fx): %s\n", what, ours.frameMs,
                peer.frameMs, ratio, ours.cpuMs / peer.cpuMs, limit, ratio <= limit ? "met" : "not met");
}

// The presets' frame settings, as the game hands them to the renderer.
void applyPreset(bkn::Renderer& r, bool high) {
    r.detail = high;
    r.renderScale = high ? 1.0f : 0.5f;
    r.msaaSamples = high ? 4 : 0;
    r.setShadowMapSize(high ? 4096 : 0);
    r.grassOn = high;
}

// One still frame of the preset (time 0) written as a PNG, for comparing pictures across changes.
bool writePicture(bkn::Renderer& r, SDL_Window* window, bkn::TerrainMesh* mesh, const glm::vec2& mapSize,
                  const std::string& path, int32_t width, int32_t height) {
    const int saved = gMeasuredFrames, warm = gWarmFrames;
    gWarmFrames = 0;
    gMeasuredFrames = 1;
    run(r, window, mesh, mapSize, true, width, height);
    gMeasuredFrames = saved;
    gWarmFrames = warm;
    const bool ok = bkn::saveScreenshotPng(width, height, path);
    SDL_GL_SwapWindow(window);
    std::printf("Picture %s: %s\n", path.c_str(), ok ? "saved" : "FAILED");
    return ok;
}

}  // namespace render_bench

int render_bench::run(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // rows show as they are measured
    std::string id = "Proving", pictures;
    bool detail = false, picturesOnly = false, lowestOnly = false, othersOnly = false, emptyOnly = false;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--detail") detail = true;
        else if (word == "--lowest") lowestOnly = true;
        else if (word == "--others") othersOnly = true;
        else if (word == "--empty") emptyOnly = true;
        else if (word == "--high-picture" && i + 2 < argc) {
            gHighPictureWidth = std::clamp(std::atoi(argv[i + 1]), 16, int(kWidth));
            gHighPictureHeight = std::clamp(std::atoi(argv[i + 2]), 16, int(kHeight));
            i += 2;
        }
        else if (word == "--pictures" && i + 1 < argc) pictures = argv[++i];
        else if (word == "--pictures-only" && i + 1 < argc) {
            pictures = argv[++i];
            picturesOnly = true;
        } else if (positional++ == 0) id = word;
        else gMeasuredFrames = std::max(1, std::atoi(word.c_str()));
    }
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // No samples in the window: a frame pays only for the samples it asks for.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_Window* window = SDL_CreateWindow("render bench", kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr || !bkn::loadGlFunctions(reinterpret_cast<bkn::GlGetter>(SDL_GL_GetProcAddress))) {
        std::fprintf(stderr, "no OpenGL context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    std::printf("OpenGL: %s, %s\n", reinterpret_cast<const char*>(bkn::glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(bkn::glGetString(GL_VERSION)));
    std::printf("Load average: %s\n", bkn::bench::loadAverageText().c_str());

    bkn::Renderer r;
    if (!r.init()) return 1;
    std::string error;
    if (!bkn::Rules::loadAll(bkn::rules(), BKN_DATA_DIR, error)) {
        std::fprintf(stderr, "data: %s\n", error.c_str());
        return 1;
    }
    const auto& rules = bkn::rules();
    std::array<glm::vec3, 5> colours{};
    Scene scene;
    std::vector<bkn::GroundVariantDef> variants(rules.groundVariants.begin(), rules.groundVariants.end());
    r.loadGroundLooks(rules.groundLayers, variants, colours, rules.pavingLayers);
    const Clock::time_point built = Clock::now();
    if (!buildScene(id, scene, colours)) return 1;
    const bkn::Terrain& t = scene.terrain;
    const int32_t w = t.width + 1, h = t.depth + 1;
    const glm::vec2 mapSize(float(t.width) * t.cellSize, float(t.depth) * t.cellSize);
    std::printf("Map %s: %.0f x %.0f m, %zu vertices, %zu chunks, built in %.1f s\n\n", id.c_str(), mapSize.x,
                mapSize.y, scene.mesh.vertices.size(), scene.mesh.chunks.size(),
                std::chrono::duration<double>(Clock::now() - built).count());
    r.uploadTerrainMesh(scene.mesh);
    uploadScene(r, scene, mapSize);

    if (!pictures.empty()) {
        const std::string base = pictures + "/" + id;
        bool ok = true;
        if (!lowestOnly) {
            applyPreset(r, true);
            ok = writePicture(r, window, &scene.mesh, mapSize, base + "-high.png", gHighPictureWidth,
                              gHighPictureHeight);
        }
        applyPreset(r, false);
        ok = writePicture(r, window, &scene.mesh, mapSize, base + "-lowest.png", kWidth, kHeight) && ok;
        if (picturesOnly) return ok ? 0 : 1;
    }
    r.timers.enabled = true;

    bkn::bench::HeightfieldPeer peer;
    if (!peer.build(scene.relief, w, h, t.cellSize)) {
        std::fprintf(stderr, "the peer heightfield did not build\n");
        return 1;
    }
    std::printf("Peer: a plain heightfield of %d vertices, one texture, one light, 32 x 32-cell chunks\n\n",
                peer.vertexCount());

    PeerResult peer4;
    Result     all, empty4, allButTerrain;
    if (emptyOnly) {
        applyPreset(r, false);
        const PeerResult peer0 = runPeer(peer, window, mapSize, 0);
        const Result     lowestEmpty = run(r, window, nullptr, mapSize, false);
        printHeader();
        printPeer(peer0, 0);
        printRow("lowest preset: empty frame", lowestEmpty, lowestEmpty, peer0.empty);
        // What is left as the frame's pieces are taken away one by one.
        r.featureOff = 1u << bkn::kFeatureSkyDome;
        printRow("  no sky", run(r, window, nullptr, mapSize, false), lowestEmpty, peer0.empty);
        r.bloomAmount = 0.0f;
        printRow("  no sky, no bloom", run(r, window, nullptr, mapSize, false), lowestEmpty, peer0.empty);
        r.featureOff |= 1u << bkn::kFeatureSharpening;
        printRow("  no sky, bloom or sharpening", run(r, window, nullptr, mapSize, false), lowestEmpty, peer0.empty);
        r.renderScale = 1.0f;
        printRow("  and full scale: no target", run(r, window, nullptr, mapSize, false), lowestEmpty, peer0.empty);
        r.timers.enabled = false;
        printRow("  and no pass timers", run(r, window, nullptr, mapSize, false), lowestEmpty, peer0.empty);
        // The game times its passes only for the render panel and its benchmark run.
        applyPreset(r, false);
        r.featureOff = 0;
        r.bloomAmount = 0.35f;
        printRow("lowest preset, no pass timers", run(r, window, nullptr, mapSize, false), lowestEmpty, peer0.empty);
        printRow("window filled by one flat pass", runFlatWindow(window), lowestEmpty, peer0.empty);
        printGoal("lowest preset's empty frame / peer's empty frame", lowestEmpty, peer0.empty, 2.0);
        return 0;
    }
    // Every feature on at 4x: the peer's 4x rows and our empty frame head the table.
    // Detail off (no anisotropic ground, normal maps, occlusion or tessellation) unless
    // --detail asks for it: on a software rasteriser a detailed frame takes long.
    const auto beginFourSampleTable = [&](const char* title) {
        r.detail = detail;
        r.renderScale = 1.0f;
        r.msaaSamples = 4;
        r.grassOn = true;
        r.setShadowMapSize(2048);
        std::printf("%s, detail %s, shadows 2048, 4x MSAA, %d frames each after %d\n\n", title,
                    r.detail ? "on" : "off", gMeasuredFrames, gWarmFrames);
        printHeader();
        peer4 = runPeer(peer, window, mapSize, 4);
        printPeer(peer4, 4);
        empty4 = run(r, window, nullptr, mapSize, false);
        printRow("empty frame", empty4, empty4, peer4.empty);
    };
    if (!lowestOnly && !othersOnly) {
        beginFourSampleTable("Features table");
        all = run(r, window, &scene.mesh, mapSize, false);
        printRow("every feature on", all, empty4, peer4.grid);
        // The features that draw something of a bare ground (no models, effects or AA here).
        for (const uint32_t f : {bkn::kFeatureShadows, bkn::kFeatureAmbientOcclusion, bkn::kFeatureSkyDome,
                                 bkn::kFeatureTerrain, bkn::kFeatureOuterTerrain, bkn::kFeatureGrass, bkn::kFeatureWater,
                                 bkn::kFeatureHaze, bkn::kFeatureCloudShadows}) {
            r.featureOff = 1u << f;
            const std::string name = std::string("off: ") + bkn::renderFeatureName(f);
            const Result row = run(r, window, &scene.mesh, mapSize, false);
            printRow(name.c_str(), row, empty4, peer4.grid);
            if (f == bkn::kFeatureTerrain) allButTerrain = row;
        }
        r.featureOff = 0;
    }
    if (othersOnly) {
        beginFourSampleTable("The passes besides the terrain's own");
        const uint32_t noTerrain = 1u << bkn::kFeatureTerrain;
        r.featureOff = noTerrain;
        allButTerrain = run(r, window, &scene.mesh, mapSize, false);
        printRow("every feature but the terrain", allButTerrain, empty4, peer4.grid);
        for (const uint32_t f : {bkn::kFeatureShadows, bkn::kFeatureSkyDome, bkn::kFeatureOuterTerrain,
                                 bkn::kFeatureGrass, bkn::kFeatureWater, bkn::kFeatureHaze, bkn::kFeatureCloudShadows,
                                 bkn::kFeatureSharpening}) {
            r.featureOff = noTerrain | (1u << f);
            const std::string name = std::string("  and off: ") + bkn::renderFeatureName(f);
            printRow(name.c_str(), run(r, window, &scene.mesh, mapSize, false), empty4, peer4.grid);
        }
        r.featureOff = noTerrain;
        r.bloomAmount = 0.0f;
        printRow("  and no bloom", run(r, window, &scene.mesh, mapSize, false), empty4, peer4.grid);
        r.bloomAmount = 0.35f;
        r.featureOff = 0;
        std::printf("\n");
        printGoal("every feature, terrain off / peer's whole grid (4x)", allButTerrain, peer4.grid, 10.0);
        printGoal("empty frame (4x) / peer's empty frame (4x target)", empty4, peer4.empty, 2.0);
        return 0;
    }

    // The lowest preset: detail off, half render scale, no multisampling, no shadows, no grass.
    std::printf("\n");
    applyPreset(r, false);
    const PeerResult peer0 = runPeer(peer, window, mapSize, 0);
    printPeer(peer0, 0);
    const Result lowestEmpty = run(r, window, nullptr, mapSize, false);
    printRow("lowest preset: empty frame", lowestEmpty, lowestEmpty, peer0.empty);
    const Result lowest = run(r, window, &scene.mesh, mapSize, false);
    printRow("lowest preset: ground", lowest, lowestEmpty, peer0.grid);
    // The same frame with the peer's plain ground program: what the rest of the frame costs.
    Result floorFrame;
    {
        bkn::Renderer plain;
        plain.shaderTexts.terrainFragment = kOneTextureGround;
        if (plain.init()) {
            plain.loadGroundLooks(rules.groundLayers, variants, colours, rules.pavingLayers);
            uploadScene(plain, scene, mapSize);
            applyPreset(plain, false);
            plain.timers.enabled = true;
            floorFrame = run(plain, window, &scene.mesh, mapSize, false);
            printRow("lowest, plain ground program", floorFrame, lowestEmpty, peer0.grid);
            plain.releaseWorld();
        }
    }

    std::printf("\n");
    printGoal("lowest preset's ground / peer's whole grid", lowest, peer0.grid, 2.0);
    printGoal("lowest preset's empty frame / peer's empty frame", lowestEmpty, peer0.empty, 2.0);
    if (floorFrame.frameMs > 0.0) printGoal("lowest, plain ground program / peer's whole grid", floorFrame, peer0.grid, 2.0);
    if (!lowestOnly) {
        printGoal("every feature on / peer's whole grid (4x target)", all, peer4.grid, 10.0);
        printGoal("every feature, terrain off / peer's whole grid (4x)", allButTerrain, peer4.grid, 10.0);
        printGoal("empty frame (4x) / peer's empty frame (4x target)", empty4, peer4.empty, 2.0);
    }

    peer.release();
    scene.mesh.gpu.release();
    r.releaseWorld();
    SDL_GL_DestroyContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
