// The town build: facade arrays, the civic plan, the tiles built and
// uploaded, the town props with their grid and the easter-egg window.
//
// Index
//   [SECTION] Style and footprints
//   [SECTION] Tiles
//   [SECTION] Full and partial builds
//   [SECTION] Release

#include "game/game.h"

#include "data/rules.h"
#include "base/det_math.h"
#include "base/numbers.h"
#include "render/gpu_primitive.h"
#include "render/texture_loading.h"
#include "town/civic_buildings.h"
#include "town/easter_egg.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include <SDL3/SDL_log.h>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Style and footprints
//-----------------------------------------------------------------------------

const TownStyleDef* Game::townStyle() const {
    std::string name;
    // The environment variable wins over the map as soon as it is set. Set but empty it still
    // counts, and then the town has no style, whatever the map names.
    if (const char* forced = std::getenv("BKN_TOWNSTYLE"); forced != nullptr) name = forced;
    else if (const MapDef* map = sceneryMap(); map != nullptr) name = map->townStyle;
    if (name.empty()) return nullptr;
    return rules().findTownStyle(name);
}

// Turns each building's rectangle by its yaw and takes the axis-aligned box around it. A 4 by 6
// building at yaw 0 gives half sizes 2 and 3; after a quarter turn they swap to 3 and 2; at 45
// degrees both are about 3.54. The absolute sine and cosine keep the half sizes positive in every
// quadrant.
std::vector<WorldRect> Game::buildingFootprints() const {
    std::vector<WorldRect> boxes;
    if (!world) return boxes;
    world->registry.view<Transform, Building>().each([&](Entity, const Transform& t, const Building& building) {
        if (building.def == nullptr) return;
        const float w = building.def->Size.x, d = building.def->Size.y;
        const float s = std::fabs(detSin(t.yaw)), c = std::fabs(detCos(t.yaw));
        const float hx = (d * s + w * c) / 2.0f, hz = (w * s + d * c) / 2.0f;
        boxes.push_back({.minX = t.x - hx, .minZ = t.z - hz, .maxX = t.x + hx, .maxZ = t.z + hz});
    });
    // Lexicographic, so that two lists of the same boxes compare equal whatever the registry's order.
    std::stable_sort(boxes.begin(), boxes.end(), [](const WorldRect& a, const WorldRect& b) {
        return std::tie(a.minX, a.minZ, a.maxX, a.maxZ) < std::tie(b.minX, b.minZ, b.maxX, b.maxZ);
    });
    return boxes;
}

//-----------------------------------------------------------------------------
// [SECTION] Tiles
//-----------------------------------------------------------------------------

namespace {

// The town's tiles and the prop grid are square, so both are laid out over the longer side. A
// terrain of 200 by 100 cells of 2 units gives 400.
float largerMapSide(const Terrain& terrain) {
    return float(std::max(terrain.width, terrain.depth)) * terrain.cellSize;
}

// The lots, areas and boundaries the town build lays: the editor edits the
// live world's lists, a match keeps its map's.
struct LotLists {
    // References only, nothing is copied: they point into the world, the map or the static empty
    // lists. Use them within one build and do not keep them across a change of map or world.
    const std::vector<MapLot>&      lots;
    const std::vector<MapArea>&     areas;
    const std::vector<MapBoundary>& boundaries;
};

LotLists lotListsOf(const Game& game) {
    // Static, because the returned references must outlive this call when there is neither an
    // edited world nor a map.
    static const std::vector<MapLot>      noLots;
    static const std::vector<MapArea>     noAreas;
    static const std::vector<MapBoundary> noBoundaries;
    if (game.editor.active && game.world) return {game.world->lots, game.world->areas, game.world->boundaries};
    if (const MapDef* map = game.sceneryMap()) return {map->lots, map->areas, map->boundaries};
    return {noLots, noAreas, noBoundaries};
}

}  // namespace

// Makes the meshes in memory without touching the GPU. A negative tile asks for all of them. The
// caller matches the result with townBuildingMeshes by position, so a tile's number is also its
// index in the returned list.
std::vector<TownTileMesh> Game::buildTownTiles(int32_t tile, TownTileExtras* extras) {
    std::vector<TownTileMesh> tiles;
    if (!world) return tiles;
    const MatchWorld&             w = *world;
    const Terrain&                terrain = w.terrain;
    const TownSettings&           settings = w.rules.town;
    // Heights sit on the cell corners, hence one more sample than cells each way: 128 cells have
    // 129 samples.
    const TownHeightSampler       heights{terrain.heights, terrain.width + 1, terrain.depth + 1, terrain.cellSize};
    const std::vector<TownBuilding>& buildings = w.townBuildings;
    // The plan holds one kind per building, so another count means it was made for another list.
    // An equal count is taken as current; buildTownMeshes therefore places the plan anew in every
    // whole build.
    if (townBuild.civicPlan.kinds.size() != buildings.size())
        townBuild.civicPlan = placeCivicBuildings(terrain, heights, buildings, settings, {});

    // A building stands while its hit points are above 0.
    std::vector<uint8_t> standing(buildings.size(), 1);
    // Without a city state every building stands, and so does a building past the end of a shorter
    // hit point list.
    if (const CityState* city = w.registry.ctx().find<CityState>())
        for (size_t i = 0; i < standing.size() && i < city->hitPoints.size(); ++i)
            standing[i] = city->hitPoints[i] > 0.0f ? 1 : 0;

    const LotLists        lotLists = lotListsOf(*this);
    // The footprints and the civic plan are the stored ones, so a tile rebuilt alone uses the same
    // input as its neighbours. The tile count comes from the same formula as in buildTownMeshes,
    // which keeps the tile numbers in step.
    const TownTileSources sources{.terrain = terrain,
                                  .heights = heights,
                                  .buildings = buildings,
                                  .standing = standing,
                                  .settings = settings,
                                  .plan = townBuild.civicPlan,
                                  .lots = lotLists.lots,
                                  .areas = lotLists.areas,
                                  .boundaries = lotLists.boundaries,
                                  .style = townStyle(),
                                  .footprints = townBuild.townFootprints,
                                  .tilesPerSide = townTilesPerSide(largerMapSide(terrain)),
                                  .tile = tile,
                                  .layered = townBuild.facadeAlbedo != 0,
                                  .furnishLots = townBuild.furnishTownLots};
    // The extras cover the whole town, so a single tile never fills them, even if the caller
    // passes some.
    buildTownTileMeshes(sources, tiles, tile < 0 ? extras : nullptr);
    return tiles;
}

//-----------------------------------------------------------------------------
// [SECTION] Full and partial builds
//-----------------------------------------------------------------------------

namespace {

// The facade texture arrays, loaded again only when the facade list changes.
void loadFacadeArrays(Game& game) {
    const RecordList<FacadeDef>& facades = game.world->rules.town.facades;
    // The three lists are filled in facade order, so the same position in each belongs to the same
    // facade.
    std::vector<std::string>     colours, normals, surfaces;
    for (const FacadeDef& facade : facades) {
        colours.push_back(facade.texture);
        normals.push_back(facade.normalMap);
        surfaces.push_back(facade.surfaceMap);
    }
    if (colours == game.townBuild.facadeTexturePaths) return;
    // Remembered before loading, so that a list that fails to load is not tried again at every
    // build.
    game.townBuild.facadeTexturePaths = colours;
    // Set to 0 after deletion: 0 means "no array" to the code that reads these, and it stays so if
    // a load below fails or is skipped.
    for (uint32_t* array : {&game.townBuild.facadeAlbedo, &game.townBuild.facadeNormal, &game.townBuild.facadeArm}) {
        deleteTexture(*array);
        *array = 0;
    }
    if (colours.empty() || game.window.glContext == nullptr) return;
    std::string error;
    game.townBuild.facadeAlbedo = game.renderer.loadTextureArray(colours, error, TextureKind::Colour);
    // Without colours the normal and surface maps are not loaded either, and buildTownTiles sees 0
    // and builds unlayered tiles.
    if (game.townBuild.facadeAlbedo == 0) {
        SDL_Log("Town facades: %s (drawing them in plain colours)", error.c_str());
        return;
    }
    // All or nothing: a gap would shift the later layers against the colours. If one facade of
    // five lacks a normal map, the normal array is left out for all five.
    const auto allSet = [](const std::vector<std::string>& paths) {
        return std::none_of(paths.begin(), paths.end(), [](const std::string& p) { return p.empty(); });
    };
    if (allSet(normals)) {
        game.townBuild.facadeNormal = game.renderer.loadTextureArray(normals, error, TextureKind::Normal);
        if (game.townBuild.facadeNormal == 0) SDL_Log("Town facade normal maps: %s", error.c_str());
    }
    if (allSet(surfaces)) {
        game.townBuild.facadeArm = game.renderer.loadTextureArray(surfaces, error, TextureKind::Data);
        if (game.townBuild.facadeArm == 0) SDL_Log("Town facade ARM maps: %s", error.c_str());
    }
}

void releaseTownTile(TownBuildingMesh& record) {
    // The record owns its primitive, so the buffers are released before the delete. The facade
    // arrays it names are shared by all tiles and are left alone. The reset to an empty record
    // makes a second call harmless.
    if (record.mesh != nullptr) {
        record.mesh->mesh.release();
        delete record.mesh;
    }
    record = TownBuildingMesh{};
}

// The props' 32 m cells over the map.
void rebuildTownPropGrid(Game& game) {
    constexpr float kCell = 32.0f;
    const Terrain&  terrain = game.world->terrain;
    // Rounded up so the last strip is covered: 400 / 32 = 12.5 gives 13 cells a side. At least one
    // cell exists even for an empty terrain.
    const int32_t   m = std::max(1, int32_t(std::ceil(largerMapSide(terrain) / kCell)));
    game.townBuild.townPropGridSide = m;
    game.townBuild.townPropGrid.assign(size_t(m) * size_t(m), {});
    for (size_t i = 0; i < game.townProps.size(); ++i) {
        const ClutterInstance& prop = game.townProps[i];
        // The clamp takes in props on or beyond the edge: on a side of 384, 12 cells, a prop at x
        // = 384 would fall in column 12 and goes into column 11.
        const int32_t          col = std::clamp(truncateToInt(prop.x / kCell), 0, m - 1);
        const int32_t          row = std::clamp(truncateToInt(prop.z / kCell), 0, m - 1);
        // Cells lie row by row: column 3, row 2 of a 13-wide grid is cell 29. They hold indices
        // into townProps, so reordering or removing props calls for a new grid.
        game.townBuild.townPropGrid[size_t(col) + size_t(row) * size_t(m)].push_back(uint32_t(i));
    }
}

}  // namespace

// With both indices negative the whole town is rebuilt; otherwise only the tile under the given
// building, or the given tile. If both are given, the building decides.
void Game::buildTownMeshes(int32_t buildingIndex, int32_t tileIndex) {
    const bool full = buildingIndex < 0 && tileIndex < 0;
    // Done before the early returns below, so that a world without a town keeps nothing of the
    // previous one.
    if (full) {
        releaseTownMeshes();
        townProps.clear();
        townBuild.lotPropOwners.clear();
        townBuild.townPropGrid.clear();
        townBuild.townPropGridSide = 0;
        townBuild.townCoverMask.clear();
        grassMaskStructures = -1;  // the cover mask goes: the next frame makes the grass mask again
    }
    if (!world) return;
    const MatchWorld& w = *world;
    const LotLists    lotLists = lotListsOf(*this);
    const bool        anyAreas = !lotLists.areas.empty() || !lotLists.boundaries.empty();
    // Areas or boundaries are enough for a build, even with no building on the map.
    if (w.townBuildings.empty() && !anyAreas) return;

    const auto started = std::chrono::steady_clock::now();
    // An index from an event or the editor can lie past the lists after a new layout: nothing to rebuild.
    const int32_t n = townTilesPerSide(largerMapSide(w.terrain));
    int32_t       tile = -1;
    if (buildingIndex >= 0) {
        if (size_t(buildingIndex) >= w.townBuildings.size()) return;
        const TownBuilding& building = w.townBuildings[size_t(buildingIndex)];
        tile = townTileOf(building.x, building.z, n);
    } else if (tileIndex >= 0) {
        // Multiplied in 64 bits so that n * n cannot overflow; valid tiles run from 0 to n * n -
        // 1.
        if (int64_t(tileIndex) >= int64_t(n) * n) return;
        tile = tileIndex;
    }
    // The record list does not fit this map's tiling, as after a release or a change of size. The
    // other tiles would then stay empty, so even a request for one tile becomes a whole build.
    if (townBuildingMeshes.size() != size_t(n) * size_t(n)) {
        releaseTownMeshes();
        townBuildingMeshes.resize(size_t(n) * size_t(n));
        tile = -1;
    }
    // What is really built, as opposed to "full", which is what was asked for.
    const bool whole = tile < 0;
    if (whole) {
        townBuild.townFootprints = buildingFootprints();
        townBuild.lastFootprints = townBuild.townFootprints;
    }
    // Must come before the tiles: buildTownTiles reads facadeAlbedo to choose layered meshes, and
    // the primitives below copy the array names.
    if (window.glContext != nullptr) loadFacadeArrays(*this);
    if (whole || townBuild.civicPlan.kinds.size() != w.townBuildings.size()) {
        const Terrain&          terrain = w.terrain;
        const TownHeightSampler heights{terrain.heights, terrain.width + 1, terrain.depth + 1, terrain.cellSize};
        townBuild.civicPlan = placeCivicBuildings(terrain, heights, w.townBuildings, w.rules.town, lotLists.lots);
    }

    TownTileExtras                  extras;
    const std::vector<TownTileMesh> tiles = buildTownTiles(tile, whole ? &extras : nullptr);

    if (whole) {
        // Reads the props while extras still holds them; they are moved out further down.
        const EasterEggWindow egg = pickEasterEgg(w.townBuildings, townBuild.civicPlan, extras.props);
        townBuild.easterEggPosition = egg.position;
        townBuild.easterEggFacing = egg.normal;
        renderer.setEasterEgg(egg.position, egg.normal);
        if (egg.found && std::getenv("BKN_TOWNLOG") != nullptr) SDL_Log("%s", easterEggLogLine(egg).c_str());
    }

    size_t triangles = 0, farTriangles = 0, bytes = 0;
    const bool gl = window.glContext != nullptr;
    for (size_t t = 0; t < tiles.size(); ++t) {
        if (!whole && int32_t(t) != tile) continue;
        const TownTileMesh& built = tiles[t];
        TownBuildingMesh&   record = townBuildingMeshes[t];
        // Released before the test for emptiness, so a tile that has lost all its geometry also
        // loses its old mesh.
        releaseTownTile(record);
        if (built.indices.empty()) continue;
        // Without a GL context the record still gets its bounds, counts and matrix, only no mesh.
        if (gl) {
            auto* primitive = new GpuPrimitive;
            primitive->mesh.uploadPacked(built.vertices.data(), built.vertices.size(), built.indices.data(),
                                         built.indices.size());
            primitive->layerAlbedo = townBuild.facadeAlbedo;
            primitive->layerNormal = townBuild.facadeNormal;
            primitive->layerArm = townBuild.facadeArm;
            record.mesh = primitive;
        }
        record.boxMin = built.boundsMin;
        record.boxMax = built.boundsMax;
        record.farIndexCount = built.mainCount;
        // The constructor puts the scale on all four diagonal entries; replacing the last column
        // sets the centre and brings w back to 1. With scale 2 and centre (10, 0, 10), the stored
        // point (1, 0, 0) lands at (12, 0, 10).
        glm::mat4 matrix(built.scale);
        matrix[3] = glm::vec4(built.centre, 1.0f);
        record.matrix = matrix;
        triangles += built.indices.size() / 3;
        farTriangles += size_t(built.mainCount) / 3;
        bytes += built.indices.size() * 4 + built.vertices.size() * sizeof(TownVertex);
    }

    // A single tile ends here: props, their owners, the cover mask and the barriers stay those of
    // the last whole build.
    if (!whole) return;
    townProps = std::move(extras.props);
    townBuild.lotPropOwners = std::move(extras.propOwners);
    townBuild.townCoverMask = std::move(extras.mask);
    townBuild.lotBoundarySegments = std::move(extras.barriers);
    // After the move above, since the grid is made from townProps.
    rebuildTownPropGrid(*this);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    const std::array<int32_t, 7>& counts = townBuild.civicPlan.counts;
    SDL_Log("Town: %zu buildings, %zu triangles (%zu far), %.1f MB, %zu props; %d churches, %d schools, %d hospitals, "
            "%d fire and %d police stations, %d petrol stations; %llu ms",
            w.townBuildings.size(), triangles, farTriangles, double(bytes) / 1048576.0, townProps.size(), counts[1],
            counts[2], counts[3], counts[4], counts[5], counts[6], static_cast<unsigned long long>(ms.count()));
}

//-----------------------------------------------------------------------------
// [SECTION] Release
//-----------------------------------------------------------------------------

void Game::releaseTownMeshes() {
    // Clearing the list also makes the next build a whole one, because its size no longer matches
    // the tile count.
    for (TownBuildingMesh& record : townBuildingMeshes) releaseTownTile(record);
    townBuildingMeshes.clear();
}

}  // namespace bkn
