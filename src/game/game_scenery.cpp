// The scenery build: relief, ground maps, woods, fields, streets, the
// outskirts ring and the water, handed to the renderer (the road meshes are
// in game_roads.cpp).
//
// Index
//   [SECTION] Helpers
//   [SECTION] Full build
//   [SECTION] Partial rebuild after an editor edit
//   [SECTION] Water

#include "game/game.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/file_read.h"
#include "base/numbers.h"
#include "data/rules.h"
#include "game/aerial_cache.h"
#include "game/ground_bake_cache.h"
#include "terrain/erosion.h"
#include "terrain/ground_maps.h"
#include "terrain/relief.h"
#include "world/lake_surfaces.h"
#include "world/outside_band.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace scenery_walks {

// Walks kept for a small map: the reliefs of a full undo history (30 snapshots),
// the live one and a redo, so that an undo never walks ground it walked before.
// 32 walks of an 1100 m map, the largest kept, take 185 MiB.
constexpr size_t kKeptWalks = 32;

}  // namespace scenery_walks

namespace {

// Maps up to this size get the finer erosion and are always rebuilt whole.
constexpr float kWholeRebuildSide = 1100.0f;
// An edit this close to the edge touches the band and the ring: rebuild whole.
constexpr float kEdgeKeepOff = 110.0f;
// Town tiles and props this far from an edited box may have changed with it.
constexpr float kTownReach = 80.0f;
// Blend width, in vertices, of an erosion window redone after an edit.
constexpr int32_t kErosionBlend = 12;

// The renderer is handed data only with a context: a headless Game still builds.
bool hasContext(const Game& game) { return game.window.glContext != nullptr; }

// The place among the kept walks of this very relief and grid: the same bits, so a
// NaN height matches only itself; -1 when none is kept.
ptrdiff_t keptErosionOf(const SceneryBakeCache& cache, const std::vector<float>& relief, int32_t w, int32_t h,
                        float cellSize, int32_t factor) {
    for (size_t i = 0; i < cache.keptErosion.size(); ++i) {
        const KeptErosion& kept = cache.keptErosion[i];
        if (!kept.relief.empty() && kept.width == w && kept.depth == h && kept.cellSize == cellSize &&
            kept.factor == factor && kept.relief.size() == relief.size() &&
            std::memcmp(kept.relief.data(), relief.data(), relief.size() * sizeof(float)) == 0)
            return ptrdiff_t(i);
    }
    return -1;
}

// Notes the walk of a small map's relief, the newest first; past the count kept,
// the least lately used goes.
void keepWalk(SceneryBakeCache& cache, const GroundBakes& bakes, const Terrain& t) {
    std::vector<KeptErosion>& list = cache.keptErosion;
    list.insert(list.begin(), KeptErosion{.relief = bakes.baseRelief, .erosion = bakes.erosion, .width = t.width,
                                          .depth = t.depth, .factor = bakes.erosionFactor, .cellSize = t.cellSize});
    while (list.size() > scenery_walks::kKeptWalks) list.pop_back();
}

// The five bakes of the lie of the land. Each is a loading step of its own, so
// that the watchdog hears from the load at least once a bake.
void bakeGround(Game& game, const std::vector<uint8_t>& blocked, const std::vector<uint8_t>& reachable,
                bool keepWalks, GroundBakes& out) {
    const Rules&   data = rules();
    const Terrain& t = game.world->terrain;
    out.baseRelief = bakeReliefHeights(t, blocked, data.cliffs);
    out.relief = out.baseRelief;

    game.drawLoadingProgress(0.665f, "The lie of the land");
    out.erosionFactor = erosionScaleFor(t);
    const ptrdiff_t kept =
        keepWalks ? keptErosionOf(game.bakeCache, out.baseRelief, t.width, t.depth, t.cellSize, out.erosionFactor)
                  : -1;
    if (kept >= 0) {
        // The walk just used goes first, so that new walks push out the ones least lately
        // used: an edit undone again and again keeps the relief it goes back to.
        std::vector<KeptErosion>& list = game.bakeCache.keptErosion;
        std::rotate(list.begin(), list.begin() + kept, list.begin() + kept + 1);
        out.erosion = list.front().erosion;
    } else {
        out.erosion = computeErosionMap(out.baseRelief, t.width, t.depth, t.cellSize, out.erosionFactor,
                                        kNoWaterLevel, erosionSeedFor(t));
        if (keepWalks) keepWalk(game.bakeCache, out, t);
    }
    t.applyReliefDetail(blocked, out.relief, out.erosion, out.erosionFactor, {0, 0}, {-1, -1});

    game.drawLoadingProgress(0.67f, "The lie of the land");
    out.band = markOutsideBand(t, reachable, out.relief);

    game.drawLoadingProgress(0.675f, "The lie of the land");
    out.cover = bakeGroundCover(t, out.relief, data.cliffs);
    if (out.band.size() == out.cover.size()) {
        for (size_t i = 0; i < out.cover.size(); ++i) {
            CoverWeights& c = out.cover[i];
            const float   outside = out.band[i];
            const float   e = 0.9f * outside;  // the band leans towards plain grass
            c.ledge *= 1.0f - outside;
            c.grass = (1.0f - e) * c.grass + 0.8f * e;
            c.dirt = (1.0f - e) * c.dirt + 0.2f * e;
            c.rock *= 1.0f - e;
            c.mud *= 1.0f - e;
        }
    }
    game.drawLoadingProgress(0.68f, "The lie of the land");
    buildTerrainMesh(t, out.relief, data.cliffs, out.mesh, out.minimap, game.groundColours, &out.grassMask,
                     &out.cover, &out.band);
}

GroundBakeKey groundKeyOf(const Game& game, const std::vector<uint8_t>& blocked,
                          const std::vector<uint8_t>& reachable) {
    return groundBakeKeyOf({.terrain = &game.world->terrain, .blocked = &blocked, .reachable = &reachable,
                            .cliffs = &rules().cliffs, .colours = &game.groundColours},
                           kGroundCacheFormat);
}

// An edit's ground is seldom seen twice, so only an open looks in the cache.
bool looksInGroundCache(const Game& game) { return game.editor.showsProgress && !game.groundCache.folder.empty(); }

// An open's ground from the cache when its file holds this very ground. A read
// takes a fraction of a loading frame, so the stage draws no frame before it;
// on a miss the bakes' own frames show the stage. With a context the mesh's
// buffers are mapped once the file's sizes are known and filled by the read's
// threads: `upload` holds them after a hit, nothing after a miss.
bool groundBakesFromCache(Game& game, const std::vector<uint8_t>& blocked, const std::vector<uint8_t>& reachable,
                          bool keepWalks, GpuMesh* upload, GroundBakeKey& key, GroundBakes& bakes) {
    if (!looksInGroundCache(game)) return false;
    const Terrain& t = game.world->terrain;
    key = groundKeyOf(game, blocked, reachable);
    GroundMeshSink sink;
    if (upload != nullptr)
        sink = [upload](size_t vertexCount, size_t indexCount, Vertex*& vertices, uint32_t*& indices) {
            upload->mapForUpload(vertexCount, indexCount, vertices, indices);
        };
    const GroundCacheRead outcome = readGroundBakes(game.groundCache, key, t.width, t.depth, bakes, sink);
    if (upload != nullptr && upload->holdsGlObjects()) {
        if (outcome != GroundCacheRead::Used || !upload->finishMappedUpload(bakes.mesh.vertices.data(),
                                                                            bakes.mesh.vertices.size()))
            upload->release();
    }
    SDL_Log("%s", groundCacheReadText(outcome));
    if (outcome != GroundCacheRead::Used) return false;
    if (keepWalks && keptErosionOf(game.bakeCache, bakes.baseRelief, t.width, t.depth, t.cellSize,
                                   bakes.erosionFactor) < 0)
        keepWalk(game.bakeCache, bakes, t);
    return true;
}

// The map's aerial picture; on an open from the cache when it holds this picture's
// levels for this driver, else decoded and mipmapped, and kept for the next open.
void loadAerialPicture(Game& game, const std::string& path, float metresAcross, float metresDown) {
    std::string bytes, error;
    if (!looksInGroundCache(game) || path.empty() || !readRegularFile(path, bytes, error)) {
        game.renderer.loadAerialImage(path, metresAcross, metresDown);
        return;
    }
    const GroundBakeKey key = aerialKeyOf(bytes, game.gpuRenderer + "\n" + game.gpuVersion);
    AerialLevels        levels;
    if (readAerialLevels(game.groundCache, key, levels) == GroundCacheRead::Used &&
        game.renderer.loadAerialLevels(path, levels, metresAcross, metresDown))
        return;
    game.renderer.loadAerialImage(path, metresAcross, metresDown, &levels);
    if (!levels.levels.empty() && !writeAerialLevels(game.groundCache, key, levels, error))
        SDL_Log("Aerial %s: the levels were not kept: %s", path.c_str(), error.c_str());
}

// Keeps an open's fresh bakes for the next open of the same ground.
void keepGroundBakes(const Game& game, const GroundBakeKey& key, const GroundBakes& bakes) {
    if (!looksInGroundCache(game)) return;
    std::string error;
    if (writeGroundBakes(game.groundCache, key, bakes, error))
        SDL_Log("Ground: the ground bakes were kept in the cache");
    else
        SDL_Log("Ground: the ground bakes were not kept: %s", error.c_str());
}

}  // namespace

const MapDef* Game::sceneryMap() const { return editor.active ? &editor.doc : matchMap; }

//-----------------------------------------------------------------------------
// [SECTION] Full build
//-----------------------------------------------------------------------------

void Game::buildScenery() {
    if (!world) return;
    const Rules&    data = rules();
    const Terrain&  t = world->terrain;
    const int32_t   w = t.width, h = t.depth;
    const float     sizeX = float(w) * t.cellSize, sizeZ = float(h) * t.cellSize;
    const int32_t   columns = w + 1, rows = h + 1;
    const bool      gl = hasContext(*this);
    const MapDef*   map = sceneryMap();
    const std::vector<uint8_t>& blocked = world->navGrid.classes[0].terrainBlocked;

    drawLoadingProgress(0.66f, "The lie of the land", !looksInGroundCache(*this));
    std::vector<uint8_t> reachable;
    world->navGrid.findCutOffPockets(reachable, world->startSpots());
    const bool  keepWalks = editor.active && std::max(sizeX, sizeZ) <= kWholeRebuildSide;
    // The old mesh goes before the new one is made: a large map's two would not fit together.
    if (gl) terrainMesh.gpu.release();
    terrainMesh.clear();
    GroundBakeKey key;
    GroundBakes   bakes;
    GpuMesh       uploaded;  // a hit's buffers, filled as the file is read
    if (!groundBakesFromCache(*this, blocked, reachable, keepWalks, gl ? &uploaded : nullptr, key, bakes)) {
        bakeGround(*this, blocked, reachable, keepWalks, bakes);
        keepGroundBakes(*this, key, bakes);
    }
    reliefLayer = std::move(bakes.relief);
    const int32_t      factor = bakes.erosionFactor;
    std::vector<float> erosion = std::move(bakes.erosion);
    if (gl) renderer.setErosionTexture(erosion, w * factor + 1, h * factor + 1, sizeX, sizeZ);

    if (gl) {
        if (map != nullptr)
            loadAerialPicture(*this, map->aerial, sizeX * map->aerialCover, sizeZ * map->aerialCover);
        else
            renderer.loadAerialImage("", 0.0f, 0.0f);
    }
    // The outskirts settings (OuterSetup) are gathered here with the outskirts ring.

    const std::vector<float>  band = std::move(bakes.band);
    std::vector<CoverWeights> cover = std::move(bakes.cover);
    std::vector<uint8_t>      minimap = std::move(bakes.minimap);
    terrainMesh = std::move(bakes.mesh);
    grassMask = std::move(bakes.grassMask);
    if (gl && uploaded.holdsGlObjects()) {
        terrainMesh.gpu = uploaded;
        renderer.takeUploadedTerrainMesh(terrainMesh);
    } else if (gl) {
        renderer.uploadTerrainMesh(terrainMesh);
    }

    drawLoadingProgress(0.69f, "Ground textures");
    GroundMaps maps = bakeGroundMoisture(t, reliefLayer, cover);
    // The wear of the last map goes; the new grid goes up whole.
    wearMap.init(std::max(static_cast<float>(t.width), static_cast<float>(t.depth)) * t.cellSize, kWearMinCell);
    if (gl) {
        renderer.setGroundMaps(maps.splat, maps.landform, maps.cover, columns, rows);
        // The terrain's paving map comes with the town ground surfaces; until then there is none.
        renderer.setPavingTexture({}, columns, rows);
        const CellRect whole = wearMap.takeDirtyRect();
        renderer.updateWearTexture(wearMap.size, wearMap.cellSize, wearMap.cells, whole.x0, whole.z0, whole.x1,
                                   whole.z1);
        renderer.setOutsideMaskTexture(data.outskirts.Dim, band, columns, rows);
        renderer.setHeightTexture(reliefLayer, columns, rows, t.cellSize);
    }
    scenerySeed = scenerySeedOf(t);
    clutterKeepOut = world->townSquares();
    constexpr float kKeepClearMargin = 1.5f;  // metres round a placed road object
    for (const std::array<float, 4>& r : world->decorClearances)
        clutterKeepOut.push_back({.minX = r[0] - r[2] - kKeepClearMargin, .minZ = r[1] - r[3] - kKeepClearMargin,
                                  .maxX = r[0] + r[2] + kKeepClearMargin, .maxZ = r[1] + r[3] + kKeepClearMargin});

    drawLoadingProgress(0.71f, "Woods and undergrowth");
    woods = scatterClutter(t, reliefLayer, cover, data.clutter,
                           {.keepOut = clutterKeepOut, .scenerySeed = scenerySeed, .landform = maps.landform});
    groundCover = std::move(cover);
    landformMap = maps.landform;
    coverMap = maps.cover;
    minimapBase = std::move(minimap);
    grassMaskBase = grassMask;
    farmlandCache.valid = false;

    drawLoadingProgress(0.73f, "Fields");
    buildFarmland();
    buildWildlife();

    drawLoadingProgress(0.75f, "Streets and buildings");
    buildRoadMeshes();
    buildTownMeshes(-1, -1);
    buildOutskirts();

    if (editor.active) {
        bakeCache.erosion = std::move(erosion);
        bakeCache.erosionFactor = factor;
        bakeCache.bandMask = band;
        bakeCache.splat = std::move(maps.splat);
        bakeCache.landform = std::move(maps.landform);
        bakeCache.cover = std::move(maps.cover);
    } else {
        bakeCache = {};
        groundCover.clear();
        landformMap.clear();
        coverMap.clear();
        grassMaskBase.clear();
        minimapBase.clear();
        woods.clear();
        farmlandCache = {};
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Partial rebuild after an editor edit
//-----------------------------------------------------------------------------

bool Game::rebuildSceneryForEditor(glm::ivec2 a, glm::ivec2 b) {
    if (!world) return false;
    const Rules&   data = rules();
    const Terrain& t = world->terrain;
    const int32_t  w = t.width, h = t.depth;
    const float    sizeX = float(w) * t.cellSize, sizeZ = float(h) * t.cellSize;
    const int32_t  columns = w + 1, rows = h + 1;
    const size_t   count = size_t(t.vertexCount());
    if (std::max(sizeX, sizeZ) <= kWholeRebuildSide) return false;
    if (reliefLayer.size() != count || bakeCache.erosion.size() != count || bakeCache.bandMask.size() != count ||
        groundCover.size() != count || bakeCache.splat.size() != count * 4)
        return false;
    const int32_t m = int32_t(std::ceil(kEdgeKeepOff / t.cellSize));
    if (a.x < m || a.y < m || b.x > w - m || b.y > h - m) return false;

    const bool gl = hasContext(*this);
    const std::vector<uint8_t>& blocked = world->navGrid.classes[0].terrainBlocked;
    const VertexCoord first{a.x, a.y}, last{b.x, b.y};

    t.roughenSteepGround(blocked, data.cliffs, first, last, reliefLayer);
    erodeRegion(reliefLayer, w, h, t.cellSize, kNoWaterLevel, erosionSeedFor(t), first, last, kErosionBlend,
                bakeCache.erosion);
    t.applyReliefDetail(blocked, reliefLayer, bakeCache.erosion, 1, first, last);
    if (gl) renderer.setErosionTexture(bakeCache.erosion, columns, rows, sizeX, sizeZ);

    t.groundCoverWeights(reliefLayer, data.cliffs, first, last, groundCover, {0, 0}, 0);
    rewriteTerrainVertices(t, reliefLayer, groundCover, bakeCache.bandMask, {first.col - 1, first.row - 1},
                           {last.col + 1, last.row + 1}, terrainMesh, minimapBase, grassMask, groundColours);
    if (gl) renderer.writeTerrainVertices(terrainMesh);
    GroundMaps maps{.splat = std::move(bakeCache.splat), .landform = std::move(bakeCache.landform),
                    .cover = std::move(bakeCache.cover)};
    updateGroundMoisture(t, reliefLayer, groundCover, first, last, maps);
    bakeCache.splat = std::move(maps.splat);
    bakeCache.landform = std::move(maps.landform);
    bakeCache.cover = std::move(maps.cover);
    landformMap = bakeCache.landform;
    coverMap = bakeCache.cover;
    if (gl) {
        renderer.setGroundMaps(bakeCache.splat, bakeCache.landform, bakeCache.cover, columns, rows);
        renderer.setPavingTexture({}, columns, rows);
        renderer.setHeightTexture(reliefLayer, columns, rows, t.cellSize);
    }

    const WorldRect box{.minX = float(a.x) * t.cellSize, .minZ = float(a.y) * t.cellSize,
                        .maxX = float(b.x) * t.cellSize, .maxZ = float(b.y) * t.cellSize};
    const auto inBox = [&box](const ClutterInstance& c) {
        return box.minX <= c.x && c.x < box.maxX && box.minZ <= c.z && c.z < box.maxZ;
    };
    woods.erase(std::remove_if(woods.begin(), woods.end(), inBox), woods.end());
    const std::vector<ClutterInstance> fresh =
        scatterClutter(t, reliefLayer, groundCover, data.clutter,
                       {.keepOut = clutterKeepOut, .scenerySeed = scenerySeed, .landform = landformMap, .limit = box});
    woods.insert(woods.end(), fresh.begin(), fresh.end());

    farmlandCache.dirtyMinX = box.minX;
    farmlandCache.dirtyMinZ = box.minZ;
    farmlandCache.dirtyMaxX = box.maxX;
    farmlandCache.dirtyMaxZ = box.maxZ;
    farmlandCache.groundOnly = true;
    buildFarmland();
    farmlandCache.groundOnly = false;
    const FarmlandCache emptyBox;
    farmlandCache.dirtyMinX = emptyBox.dirtyMinX;
    farmlandCache.dirtyMinZ = emptyBox.dirtyMinZ;
    farmlandCache.dirtyMaxX = emptyBox.dirtyMaxX;
    farmlandCache.dirtyMaxZ = emptyBox.dirtyMaxZ;

    buildRoadMeshes();
    // The town tiles within 80 m of the box that hold a mesh.
    const int32_t tiles = townTilesPerSide(float(std::max(t.width, t.depth)) * t.cellSize);
    if (!townBuildingMeshes.empty()) {
        const auto tileRange = [&](float lo, float hi, int32_t& first, int32_t& last) {
            first = std::max(0, truncateToInt((lo - kTownReach) / kTownTileSide));
            last = std::min(tiles - 1, truncateToInt((hi + kTownReach) / kTownTileSide));
        };
        int32_t row0 = 0, row1 = 0, col0 = 0, col1 = 0;
        tileRange(box.minZ, box.maxZ, row0, row1);
        tileRange(box.minX, box.maxX, col0, col1);
        for (int32_t row = row0; row <= row1; ++row)
            for (int32_t col = col0; col <= col1; ++col)
                if (const size_t at = size_t(row) * size_t(tiles) + size_t(col);
                    at < townBuildingMeshes.size() && townBuildingMeshes[at].mesh != nullptr)
                    buildTownMeshes(-1, row * tiles + col);
    }

    for (ClutterInstance& prop : townProps)
        if (prop.x >= box.minX - kTownReach && prop.z >= box.minZ - kTownReach && prop.x < box.maxX + kTownReach &&
            prop.z < box.maxZ + kTownReach)
            prop.y = t.reliefHeightAt(reliefLayer, prop.x, prop.z);

    grassMaskVersion = -1;
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Water
//-----------------------------------------------------------------------------

void Game::rebuildWater() {
    if (!world) return;
    const Terrain& t = world->terrain;
    renderer.hasWater = true;
    renderer.seaLevel = kNoWaterLevel;
    std::vector<Vertex>   vertices;
    std::vector<uint32_t> indices;
    buildLakeSurfaces(t, world->rivers, world->lakes, vertices, indices);
    if (hasContext(*this)) {
        renderer.setWaterLevelTexture(t.waterLevels, t.width + 1, t.depth + 1);
        renderer.setLakeMesh(vertices, indices);
    }
    waterfalls.clear();
    for (const RiverDef& river : world->rivers) {
        const std::vector<Waterfall> falls = findWaterfalls(river);
        waterfalls.insert(waterfalls.end(), falls.begin(), falls.end());
    }
    waterfallTimers.assign(waterfalls.size(), 0.0);
}

}  // namespace bkn
