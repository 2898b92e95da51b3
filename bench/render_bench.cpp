// Frames of a shipped map's ground at 1280 x 720: milliseconds per frame
// (wall clock, finished) and per pass (the renderer's own timers), with every
// feature on, with each feature off, and with the lowest preset's features,
// each beside an empty frame drawn the same way. Run it under an X server:
//
//   tests/with_xvfb.sh build/bench/bkn_render_bench [map id, default Proving]

#include <SDL3/SDL.h>

#include <array>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "data/rules.h"
#include "data/scenery_defs.h"
#include "render/gl_api.h"
#include "render/gpu_timers.h"
#include "render/renderer.h"
#include "terrain/erosion.h"
#include "terrain/ground_cover.h"
#include "terrain/ground_maps.h"
#include "terrain/nav_grid.h"
#include "terrain/relief.h"
#include "terrain/terrain_build.h"
#include "terrain/terrain_mesh.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
int gWarmFrames = 1;      // software rasterising is slow: few frames, argument 2 raises them
int gMeasuredFrames = 3;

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

struct Result {
    double frameMs = 0.0;
    float  passMs[bkn::kGpuPassCount] = {};
};

// Frames from a typical play camera: 160 m from the map's middle, 55 degrees down.
Result run(bkn::Renderer& r, SDL_Window* window, bkn::TerrainMesh* mesh, const glm::vec2& mapSize) {
    const glm::vec3 focus(mapSize.x * 0.5f, 0.0f, mapSize.y * 0.5f);
    const float pitch = glm::radians(55.0f);
    const glm::vec3 eye = focus + 160.0f * glm::vec3(0.0f, std::sin(pitch), std::cos(pitch));
    const glm::mat4 vp = glm::perspective(glm::radians(45.0f), float(kWidth) / float(kHeight), 1.0f, 6000.0f) *
                         glm::lookAt(eye, focus, glm::vec3(0.0f, 1.0f, 0.0f));
    r.cameraFocus = focus;
    r.cameraDistance = 160.0f;
    r.grassCentre = {focus.x, focus.z};
    Result out;
    double total = 0.0;
    // The timers smooth by a twentieth a frame from zero; each frame is read back
    // by the next one, so n frames leave 1 - 0.95^(n - 1) of the true time.
    for (float& ms : r.timers.passMs) ms = 0.0f;
    for (int f = 0; f < gWarmFrames + gMeasuredFrames; ++f) {
        const Clock::time_point start = Clock::now();
        r.time = float(f) / 30.0f;
        r.beginFrame(kWidth, kHeight, vp, eye);
        r.terrainMesh = mesh;
        r.drawWorld();
        r.endFrame();
        // Reading a pixel back waits until the frame is finished.
        uint8_t pixel[4];
        bkn::glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        SDL_GL_SwapWindow(window);
        if (f >= gWarmFrames) total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    out.frameMs = total / gMeasuredFrames;
    const double settled = 1.0 - std::pow(0.95, gWarmFrames + gMeasuredFrames - 1);
    for (int p = 0; p < bkn::kGpuPassCount; ++p) out.passMs[p] = float(r.timers.passMs[p] / settled);
    return out;
}

void printHeader() {
    std::printf("%-34s %9s %9s %7s", "frame", "ms", "vs empty", "fps");
    for (int p = 0; p < bkn::kGpuPassCount; ++p) std::printf(" %8.8s", bkn::gpuPassName(uint32_t(p)));
    std::printf("\n");
}

void printRow(const char* name, const Result& r, const Result& empty) {
    std::printf("%-34s %9.2f %8.2fx %7.1f", name, r.frameMs, r.frameMs / empty.frameMs, 1000.0 / r.frameMs);
    for (int p = 0; p < bkn::kGpuPassCount; ++p) std::printf(" %8.2f", double(r.passMs[p]));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // rows show as they are measured
    const std::string id = argc > 1 ? argv[1] : "Proving";
    if (argc > 2) gMeasuredFrames = std::max(1, std::atoi(argv[2]));
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
    SDL_Window* window = SDL_CreateWindow("render bench", kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr || !bkn::loadGlFunctions(reinterpret_cast<bkn::GlGetter>(SDL_GL_GetProcAddress))) {
        std::fprintf(stderr, "no OpenGL context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    std::printf("OpenGL: %s, %s\n", reinterpret_cast<const char*>(bkn::glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(bkn::glGetString(GL_VERSION)));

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
    r.mapSize = mapSize;
    r.uploadTerrainMesh(scene.mesh);
    r.setHeightTexture(scene.relief, w, h, t.cellSize);
    r.setGroundMaps(scene.maps.splat, scene.maps.landform, scene.maps.cover, w, h);
    r.setGrassMaskTexture(scene.grass, w, h);
    r.setMinimapTerrainTexture(scene.minimap, w, h);
    if (!t.waterLevels.empty()) r.setWaterLevelTexture(t.waterLevels, w, h);
    r.hasWater = true;
    r.seaLevel = 0.0f;
    r.timers.enabled = true;

    // Detail off (no anisotropic ground, normal maps, occlusion or tessellation) unless a
    // third argument asks for it: on a software rasteriser a detailed frame takes minutes.
    r.detail = argc > 3;
    r.setShadowMapSize(2048);
    std::printf("Features table with detail %s, shadows 2048, %d frames each after %d\n\n", r.detail ? "on" : "off",
                gMeasuredFrames, gWarmFrames);
    printHeader();
    const Result empty = run(r, window, nullptr, mapSize);
    printRow("empty frame", empty, empty);
    const Result all = run(r, window, &scene.mesh, mapSize);
    printRow("every feature on", all, empty);
    // The features that draw something of a bare ground (no models, effects or AA here).
    for (const uint32_t f : {bkn::kFeatureShadows, bkn::kFeatureAmbientOcclusion, bkn::kFeatureSkyDome,
                             bkn::kFeatureTerrain, bkn::kFeatureOuterTerrain, bkn::kFeatureGrass, bkn::kFeatureWater,
                             bkn::kFeatureHaze, bkn::kFeatureCloudShadows}) {
        r.featureOff = 1u << f;
        const std::string name = std::string("off: ") + bkn::renderFeatureName(f);
        printRow(name.c_str(), run(r, window, &scene.mesh, mapSize), empty);
    }
    r.featureOff = 0;

    // The lowest preset: detail off, half render scale, no multisampling, no shadows, no grass.
    r.detail = false;
    r.renderScale = 0.5f;
    r.msaaSamples = 0;
    r.setShadowMapSize(0);
    r.grassOn = false;
    const Result lowestEmpty = run(r, window, nullptr, mapSize);
    printRow("lowest preset: empty frame", lowestEmpty, lowestEmpty);
    const Result lowest = run(r, window, &scene.mesh, mapSize);
    printRow("lowest preset: ground", lowest, lowestEmpty);
    std::printf("\nGoal 20 fps (50 ms) with the lowest preset: %s\n", lowest.frameMs <= 50.0 ? "met" : "not met");

    scene.mesh.gpu.release();
    r.releaseWorld();
    SDL_GL_DestroyContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
