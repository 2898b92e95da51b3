// The town tile build: tiles of 256 m, styled plots and kit, buildings
// without plots, and one tile rebuilt without touching the others.

#include <gtest/gtest.h>

#include "data/town_defs.h"
#include "terrain/terrain.h"
#include "town/civic_buildings.h"
#include "town/town_tiles.h"
#include "town_fixture.h"

namespace bkn {
namespace {

TEST(TownTiles, TilesOf256Metres) {
    // The count is one more than the whole 256 m tiles that fit, so a point exactly on the far
    // edge still has a tile: 1024 / 256 = 4 gives 5, 1023.9 gives 3 + 1 = 4.
    EXPECT_EQ(townTilesPerSide(1024.0f), 5);
    EXPECT_EQ(townTilesPerSide(1023.9f), 4);
    EXPECT_EQ(townTilesPerSide(0.0f), 1);
    EXPECT_EQ(townTileOf(10.0f, 10.0f, 5), 0);
    // Tiles are numbered row by row, as column + row x tiles per side: 300 m is in column 1 and
    // 600 m in row 2, so the tile is 11.
    EXPECT_EQ(townTileOf(300.0f, 600.0f, 5), 1 + 2 * 5);
    EXPECT_EQ(townTileOf(-40.0f, 5000.0f, 5), 0 + 4 * 5) << "held to the grid";
    // NaN ends in column 0 and 1e30 in the last row, 0 + 4 x 5 = 20. Converting either to an
    // integer is undefined in C++, so the limits must apply while the value is still a float.
    EXPECT_EQ(townTileOf(NAN, 1e30f, 5), 20);
}

TEST(TownTiles, StylesChangeOnlyWhatTheySet) {
    TownSettings settings;
    PlotDef&     house = test::addPlot(settings, "House", 1);
    house.Pitch = 1.2f;
    house.Chimneys = 0.5f;
    house.Porches = 0.25f;
    house.Bays = {0.3f, 0.5f};
    house.facades = {{0, 1}};
    test::addPlot(settings, "Shop", 1);
    settings.Church = 4;
    settings.PoliceSign = {1, 0};
    settings.CopperSpires = 0.4f;

    TownStyleDef style;
    PlotStyleDef change;
    // A change finds its plot by index, here House, the first one added. Shop has no change and
    // must still come through, so the result keeps both plots.
    change.plot = 0;
    change.Pitch = 0.0f;       // not above 0: the plot's
    change.Chimneys = -1.0f;   // negative: the plot's
    change.Porches = 0.0f;     // 0 or more: replaces
    change.Bays = {0.0f, 1.0f};
    change.facades = {{2, 3}};
    style.plotStyles = {change};
    style.Church = 7;
    style.Wall = -1;
    style.PoliceSign = {3, 2};
    style.FireSign = {-1, 2};

    const std::vector<PlotDef> plots = styledPlots(settings, &style);
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].Pitch, 1.2f);
    EXPECT_EQ(plots[0].Chimneys, 0.5f);
    EXPECT_EQ(plots[0].Porches, 0.0f);
    EXPECT_EQ(plots[0].Bays, glm::vec2(0.0f, 1.0f));
    EXPECT_EQ(plots[0].facades.size(), 1u);
    EXPECT_EQ(plots[0].facades[0].upper, 2);
    EXPECT_EQ(plots[1].id, "Shop");
    EXPECT_EQ(house.Porches, 0.25f) << "the settings keep their own";

    const TownKitDef kit = styledKit(settings, &style);
    EXPECT_EQ(kit.Church, 7);
    EXPECT_EQ(kit.Wall, -1);
    EXPECT_EQ(kit.PoliceSign.column, 3);
    EXPECT_EQ(kit.FireSign.column, 5) << "a sign without a column is the kit's";
    EXPECT_EQ(kit.CopperSpires, 0.4f);
    EXPECT_EQ(styledKit(settings, nullptr).Church, 4);
}

// A 600 m square with a building in tile (0, 0) and one in tile (1, 1).
struct TileScene {
    Terrain                   terrain = test::townGround(300, 300);
    TownSettings              settings;
    std::vector<TownBuilding> buildings;
    CivicPlan                 plan;
    TownHeightSampler         heights;

    TileScene() {
        PlotDef& plot = test::addPlot(settings, "House", 1);
        plot.Height = {6.0f, 6.0f};
        heights = {terrain.heights, terrain.width + 1, terrain.depth + 1, terrain.cellSize};
        // On a grid of 3 tiles a side, 100 m gives tile 0 and 400 m gives 1 + 1 x 3 = 4. The
        // buildings point to a plot in this scene's own settings, so a copied scene would still
        // point to the original's.
        for (const float at : {100.0f, 400.0f}) {
            TownBuilding b;
            b.x = at, b.z = at, b.width = 10.0f, b.depth = 8.0f, b.eaves = 6.0f, b.base = 1.0f, b.plot = &plot;
            buildings.push_back(b);
        }
        plan.clearances.resize(2);
        plan.kinds.assign(2, kCivicOrdinary);
        plan.lotLine.assign(2, -1);
    }

    TownTileSources sources(int32_t tile) const {
        return {.terrain = terrain,
                .heights = heights,
                .buildings = buildings,
                .standing = {},
                .settings = settings,
                .plan = plan,
                .lots = {},
                .areas = {},
                .boundaries = {},
                .style = nullptr,
                .footprints = {},
                .tilesPerSide = townTilesPerSide(600.0f),
                .tile = tile};
    }
};

TEST(TownTiles, OneTileRebuildsAloneAndBuildingsWithoutPlotsGiveNothing) {
    TileScene                 scene;
    std::vector<TownTileMesh> tiles;
    TownTileExtras            extras;
    // Tile -1 builds the whole grid. The mask has one value per ground vertex, and 300 cells have
    // 301 vertices a side.
    buildTownTileMeshes(scene.sources(-1), tiles, &extras);
    ASSERT_EQ(tiles.size(), 9u);
    EXPECT_EQ(extras.mask.size(), 301u * 301u);
    EXPECT_FALSE(tiles[0].indices.empty());
    EXPECT_FALSE(tiles[4].indices.empty());
    for (const size_t empty : {1u, 2u, 3u, 5u, 8u}) {
        EXPECT_TRUE(tiles[empty].vertices.empty());
        EXPECT_EQ(tiles[empty].boundsMin, glm::vec3(1e30f));
        EXPECT_EQ(tiles[empty].scale, 1.0f);
    }
    // This must be a copy: the second build writes into the same vector, and a reference would
    // compare the tile with itself.
    const TownTileMesh other = tiles[4];

    // The first building loses its plot: its tile empties, the other tile and the extras stay.
    extras.props.resize(3);
    scene.buildings[0].plot = nullptr;
    // The vector goes in with its earlier contents, and only entry 0 may change. No extras are
    // passed, so the three props set above must survive.
    buildTownTileMeshes(scene.sources(0), tiles, nullptr);
    EXPECT_TRUE(tiles[0].vertices.empty());
    EXPECT_TRUE(tiles[0].indices.empty());
    EXPECT_EQ(tiles[4].vertices.size(), other.vertices.size());
    EXPECT_EQ(tiles[4].indices, other.indices);
    EXPECT_EQ(tiles[4].centre, other.centre);
    EXPECT_EQ(extras.props.size(), 3u);
}

}  // namespace
}  // namespace bkn
