// What follows the ground after an edit: navigation, scenery, water and the
// heights of what stands on it; the quick form keeps only the drawn ground up
// to date while a stroke is held.
//
// [SECTION] Region
// [SECTION] Standing on the ground
// [SECTION] Quick form
// [SECTION] Final form

#include "editor/tools/rebuild_region.h"

#include "data/rules.h"
#include "game/game.h"
#include "sim/footprint.h"
#include "sim/town_records.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bkn {

namespace {

// Larger map sides up to this many metres are always rebuilt whole: quick enough.
constexpr float kRegionMapSide = 1100.0f;
// What the final form rebuilds around the edited box, metres.
constexpr float kRegionMargin = 100.0f;
// What the quick form rewrites around the brushed box, metres.
constexpr float kQuickMargin = 4.0f;
// A turned civilian or free-turning structure blocks a little beyond its footprint.
constexpr float kTurnedFootprintPad = 0.5f;
constexpr float kOffGridSine = 0.001f;

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Region
// ---------------------------------------------------------------------------

VertexRect vertexRectAround(const WorldRect& box, float margin, int32_t cellsX, int32_t cellsZ, float cellSize) {
    // Clamped as floats first: an empty box holds 1e30, far beyond any int.
    const auto toVertex = [cellSize](float metres, bool up, int32_t cells) {
        const float v = up ? std::ceil(metres / cellSize) : std::floor(metres / cellSize);
        return static_cast<int32_t>(std::clamp(v, 0.0f, static_cast<float>(cells)));
    };
    VertexRect r;
    r.first.col = toVertex(box.minX - margin, false, cellsX);
    r.first.row = toVertex(box.minZ - margin, false, cellsZ);
    r.last.col  = toVertex(box.maxX + margin, true, cellsX);
    r.last.row  = toVertex(box.maxZ + margin, true, cellsZ);
    return r;
}

bool rebuildsRegionAlone(const WorldRect& box, const VertexRect& region, int32_t cellsX, int32_t cellsZ,
                         float cellSize, bool wholeAsked) {
    const float largerSide = static_cast<float>(std::max(cellsX, cellsZ)) * cellSize;
    return !box.empty() && largerSide > kRegionMapSide && region.last.col - region.first.col < (cellsX + 1) / 2 &&
           region.last.row - region.first.row < (cellsZ + 1) / 2 && !wholeAsked;
}

// ---------------------------------------------------------------------------
// [SECTION] Standing on the ground
// ---------------------------------------------------------------------------

void Game::settleOnGround() {
    MatchWorld&    w       = *world;
    const Terrain& terrain = w.terrain;
    // Five samples a side at these shares of the half footprint, not turned with the heading.
    constexpr float kSamples[5] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
    w.registry.view<Transform, Building>().each([&](Entity, Transform& t, const Building& building) {
        if (!building.def) return;
        const glm::vec2 half = building.def->Size * 0.5f;
        float           top  = -1e30f;
        for (const float sx : kSamples)
            for (const float sz : kSamples) top = std::max(top, terrain.groundHeightAt(t.x + sx * half.x, t.z + sz * half.y));
        t.y = top;
    });
    w.registry.view<Transform, SupplyPile>().each(
        [&](Entity, Transform& t, const SupplyPile&) { t.y = terrain.groundHeightAt(t.x, t.z); });
    w.registry.view<Transform, PrevTransform>().each([](Entity, const Transform& t, PrevTransform& prev) {
        prev = {t.x, t.y, t.z, t.yaw};
    });
}

// ---------------------------------------------------------------------------
// [SECTION] Quick form
// ---------------------------------------------------------------------------

namespace {

// Only the drawn ground follows: on large maps the vertices under the brush,
// else the whole mesh with the minimap picture.
void refreshDrawnGround(Game& game) {
    Terrain&      terrain = game.world->terrain;
    const float   cell    = terrain.cellSize;
    const bool    gl      = game.window.glContext != nullptr;
    const int32_t columns = terrain.width + 1, rows = terrain.depth + 1;
    const WorldRect quick = game.editor.strokeBox[1];
    game.editor.strokeBox[1]   = {};
    const VertexRect rect = vertexRectAround(quick, kQuickMargin, terrain.width, terrain.depth, cell);
    const size_t     count = static_cast<size_t>(terrain.vertexCount());
    const bool copiesFit   = game.reliefLayer.size() == count && game.groundCover.size() == count;
    const float largerSide = static_cast<float>(std::max(terrain.width, terrain.depth)) * cell;
    if (!quick.empty() && largerSide > kRegionMapSide && copiesFit) {
        for (int32_t row = rect.first.row; row <= rect.last.row; ++row)
            for (int32_t col = rect.first.col; col <= rect.last.col; ++col) {
                const size_t i = static_cast<size_t>(terrain.vertexIndex(col, row));
                game.reliefLayer[i] = terrain.heights[i];
            }
        rewriteTerrainVertices(terrain, game.reliefLayer, game.groundCover, game.bakeCache.bandMask, rect.first, rect.last,
                               game.terrainMesh, game.minimapBase, game.grassMask, game.groundColours);
    } else {
        game.reliefLayer = terrain.heights;
        const bool outsideFits = game.bakeCache.bandMask.size() == count;
        buildTerrainMesh(terrain, game.reliefLayer, game.world->rules.cliffs, game.terrainMesh, game.minimapBase, game.groundColours, &game.grassMask,
                         game.groundCover.size() == count ? &game.groundCover : nullptr,
                         outsideFits ? &game.bakeCache.bandMask : nullptr);
        if (gl) game.renderer.setMinimapTerrainTexture(game.minimapBase, columns, rows);
    }
    game.grassMaskStructures = -1;
    if (gl) game.renderer.setHeightTexture(game.reliefLayer, columns, rows, cell);
    game.rebuildWater();
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Final form
// ---------------------------------------------------------------------------

namespace {

bool wholeRebuildAsked() { return std::getenv("BKN_EDITOR_FULL") != nullptr; }

void resetFog(MatchWorld& world) {
    const Terrain& t = world.terrain;
    world.fog.reset({static_cast<float>(t.width) * t.cellSize, static_cast<float>(t.depth) * t.cellSize},
                    world.rules.game.FogOfWar && world.fogEnabled);
}

// The town buildings' cells and every structure's footprint as navigation occupancy.
void occupyStandingThings(MatchWorld& world) {
    NavGrid&     grid  = world.navGrid;
    const size_t cells = static_cast<size_t>(std::max(0, grid.width)) * static_cast<size_t>(std::max(0, grid.depth));
    if (const CityState* city = world.registry.ctx().find<CityState>(); city && !city->cells.empty()) {
        std::vector<uint8_t> mask(cells, 0);
        for (const uint32_t cell : city->cells)
            if (cell < cells) mask[cell] = 1;
        grid.addOccupancyMask(mask);
    }
    world.registry.view<Transform, Building>().each([&](Entity, const Transform& t, const Building& building) {
        if (!building.def) return;
        const BuildingDef& def = *building.def;
        const bool offGrid = (def.Civilian || def.FreeTurn) && std::fabs(std::sin(2.0f * t.yaw)) > kOffGridSine;
        if (offGrid)
            grid.addOccupancyRotated({t.x, t.z}, def.Size, t.yaw, 1, kTurnedFootprintPad);
        else
            grid.addOccupancyRect({t.x, t.z}, footprintSizeAtHeading(def, t.yaw), 1);
    });
}

}  // namespace

void Game::rebuildAfterEdit(bool finalForm, const WorldRect* box) {
    if (!finalForm) {
        refreshDrawnGround(*this);
        return;
    }
    MatchWorld&     w       = *world;
    Terrain&        terrain = w.terrain;
    const float     cell    = terrain.cellSize;
    const WorldRect edited  = box ? *box : WorldRect{};
    editor.strokeBox        = {};

    // Held: the decks, what stands on them and the fog's size follow at once (the next edit
    // reads the ground's height, a new map's fog picture its size); the rest once, let go.
    const float largerSide = static_cast<float>(std::max(terrain.width, terrain.depth)) * cell;
    if (editor.holdRebuilds && largerSide <= kRegionMapSide) {
        terrain.clearDecks();
        terrain.layRoadDecks(w.roads);
        settleOnGround();
        resetFog(w);
        editor.rebuildHeld = true;
        return;
    }
    editor.rebuildHeld = false;
    const VertexRect region = vertexRectAround(edited, kRegionMargin, terrain.width, terrain.depth, cell);
    if (rebuildsRegionAlone(edited, region, terrain.width, terrain.depth, cell, wholeRebuildAsked())) {
        terrain.clearDecks();
        terrain.layRoadDecks(w.roads);
        w.navGrid.rebuildRect(terrain, {region.first.col - 1, region.first.row - 1}, {region.last.col, region.last.row});
        if (rebuildSceneryForEditor({region.first.col, region.first.row}, {region.last.col, region.last.row})) {
            settleOnGround();
            resetFog(w);
            rebuildScenery();
            rebuildWater();
            return;
        }
    }

    terrain.clearDecks();
    terrain.layRoadDecks(w.roads);
    drawLoadingProgress(0.55f, "Where units can go");
    w.navGrid.build(terrain, {.groundClearance    = w.rules.maxLandUnitClearance,
                              .deepWaterClearance = w.rules.maxDeepWaterClearance,
                              .fordDepth          = w.rules.game.FordDepth});
    occupyStandingThings(w);
    settleOnGround();
    resetFog(w);
    drawLoadingProgress(0.65f, "Fields, woods and roads");
    buildScenery();
    drawLoadingProgress(0.95f, "Scenery");
    rebuildScenery();
    grassMaskStructures = -1;
    if (window.glContext) {
        const std::vector<float>& drawn =
            reliefLayer.size() == static_cast<size_t>(terrain.vertexCount()) ? reliefLayer : terrain.heights;
        renderer.setHeightTexture(drawn, terrain.width + 1, terrain.depth + 1, cell);
    }
    rebuildWater();
}

}  // namespace bkn
