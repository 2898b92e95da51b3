// The town build a Game runs without a window: its state, its log line, its
// style, its tile rebuilds and every shipped map's tiles the same at every
// build, held by golden hashes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "byte_hash.h"
#include "document_load.h"
#include "log_lines.h"
#include "road_map.h"
#include "sim/town_records.h"

namespace bkn {
namespace {

// FNV-1a over a tile's vertices, indices, main count, bounds and quantisation.
uint64_t townTileHash(const std::vector<TownTileMesh>& tiles) {
    // One running hash takes in all the tiles in list order, so the same tiles in another order
    // give another value. The tests compare two builds by this single number.
    test::ByteHash h;
    for (const TownTileMesh& tile : tiles) {
        // The counts go in ahead of the data, so a vertex or an index that moves from one tile to
        // the next changes the hash even if the joined bytes stay the same. A tile with no
        // geometry still leaves its two zeros here.
        const uint64_t counts[2] = {tile.vertices.size(), tile.indices.size()};
        h.add(counts);
        if (!tile.vertices.empty()) h.bytes(tile.vertices.data(), tile.vertices.size() * sizeof(TownVertex));
        if (!tile.indices.empty()) h.bytes(tile.indices.data(), tile.indices.size() * sizeof(uint32_t));
        // Gathered into one array of floats and hashed by their bits: a difference in the last bit
        // of a bound is a different hash, with no tolerance.
        const float numbers[8] = {tile.boundsMin.x, tile.boundsMin.y, tile.boundsMin.z, tile.boundsMax.x,
                                  tile.boundsMax.y, tile.boundsMax.z, tile.scale,       float(tile.mainCount)};
        h.add(numbers);
        h.add(tile.centre);
    }
    return h.value;
}

// Hashes the props' fields one by one, not the structs as raw memory, so padding bytes cannot
// enter. Used alone to compare two builds, and as one step of wholeBuildHash.
uint64_t propHash(const std::vector<ClutterInstance>& props, const std::vector<int32_t>& owners) {
    test::ByteHash h;
    for (const ClutterInstance& p : props) {
        const float numbers[7] = {p.x, p.y, p.z, p.yaw, p.scale, p.tilt, p.range};
        h.add(numbers);
        h.add(p.kind);
    }
    // The owners follow after all the props, so the two lists may differ in length without an
    // index running past either.
    for (const int32_t owner : owners) h.add(owner);
    return h.value;
}

// The whole build: the tiles' hash, then the props, the ground-cover mask and
// the barriers field by field.
uint64_t wholeBuildHash(uint64_t tiles, const TownTileExtras& extras) {
    // Takes the tiles as a finished hash, so the caller can compare that number between two builds
    // first and then fold it in here without walking the vertices again.
    test::ByteHash h;
    h.add(tiles);
    h.add(propHash(extras.props, extras.propOwners));
    if (!extras.mask.empty()) h.bytes(extras.mask.data(), extras.mask.size());
    for (const BarrierSegment& b : extras.barriers) {
        const float numbers[5] = {b.height, b.x0, b.z0, b.x1, b.z1};
        h.add(b.building);
        h.add(b.kind);
        h.add(numbers);
    }
    return h.value;
}

TEST(TownMeshes, MapWithoutTownsLeavesTheStateEmpty) {
    ASSERT_TRUE(test::loadShippedRules());
    Game game;
    test::loadDocument(game, test::litRoadMap());
    ASSERT_TRUE(game.world->townBuildings.empty());
    EXPECT_TRUE(game.townBuildingMeshes.empty());
    EXPECT_TRUE(game.townProps.empty());
    EXPECT_TRUE(game.townBuild.townPropGrid.empty());
    EXPECT_TRUE(game.townBuild.townCoverMask.empty());
    EXPECT_EQ(game.townBuild.easterEggFacing, glm::vec3(0.0f));
}

TEST(TownMeshes, StyleIsTheMapsNamedExactly) {
    ASSERT_TRUE(test::loadShippedRules());
    // Makes sure the rules hold this style, so that the null expected further down can come from
    // the letter case alone.
    ASSERT_NE(rules().findTownStyle("Northern"), nullptr);
    Game    game;
    MapDef  map = test::litRoadMap();
    map.townStyle = "Northern";
    test::loadDocument(game, map);
    ASSERT_NE(game.townStyle(), nullptr);
    EXPECT_EQ(game.townStyle()->id, "Northern");
    // Changes the open document without loading it again: townStyle() looks the name up when it is
    // called and holds no earlier answer.
    game.editor.doc.townStyle = "northern";
    EXPECT_EQ(game.townStyle(), nullptr) << "another letter case is another name";
    // The variable wins over the document, whose name matches no style at this point. It belongs
    // to the whole process, so it is removed before the result is checked: a failed check then
    // cannot leave it set for later tests.
    ASSERT_EQ(setenv("BKN_TOWNSTYLE", "Eastern", 1), 0);
    const TownStyleDef* forced = game.townStyle();
    ASSERT_EQ(unsetenv("BKN_TOWNSTYLE"), 0);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->id, "Eastern");
}

TEST(TownMeshes, FullBuildsLogTheirLineAndRebuildsKeepTheRest) {
    ASSERT_TRUE(test::loadShippedRules());
    const MapDef* proving = rules().findMap("Proving");
    ASSERT_NE(proving, nullptr);
    Game game;
    {
        // Listening starts before the document is loaded, because loading runs the first full
        // build. The explicit call with -1 for both building and tile is the second, which makes
        // two lines.
        test::LogLines log("Town: ");
        test::loadDocument(game, *proving);
        game.buildTownMeshes(-1, -1);
        // regex_match must cover the whole line, so missing or added text drops the line from the
        // count. The figures stay open, as the time differs from run to run.
        const std::regex line(
            "Town: [0-9]+ buildings, [0-9]+ triangles \\([0-9]+ far\\), [0-9]+\\.[0-9] MB, [0-9]+ props; [0-9]+ churches, "
            "[0-9]+ schools, [0-9]+ hospitals, [0-9]+ fire and [0-9]+ police stations, [0-9]+ petrol stations; [0-9]+ ms");
        std::vector<std::string> full;
        for (const std::string& l : log.lines)
            if (std::regex_match(l, line)) full.push_back(l);
        EXPECT_EQ(full.size(), 2u) << "one line at every full build";
    }
    const std::vector<TownBuilding>& buildings = game.world->townBuildings;
    ASSERT_FALSE(buildings.empty());
    ASSERT_EQ(game.townBuildingMeshes.size(), 25u) << "1024 m: 5 x 5 tiles of 256 m";
    EXPECT_EQ(game.townBuild.civicPlan.kinds.size(), buildings.size());
    EXPECT_EQ(game.townBuild.townPropGridSide, 32);

    // Indices past the lists rebuild nothing; a partial build keeps the props and the other tiles.
    const std::vector<TownBuildingMesh> before = game.townBuildingMeshes;
    const size_t                        props = game.townProps.size();
    // Compares two fields of each mesh with the copy taken before. No tile has the index -1, so
    // passing -1 leaves none out.
    const auto                          sameTiles = [&](int32_t except) {
        for (size_t t = 0; t < before.size(); ++t) {
            if (int32_t(t) == except) continue;
            EXPECT_EQ(game.townBuildingMeshes[t].boxMin, before[t].boxMin) << "tile " << t;
            EXPECT_EQ(game.townBuildingMeshes[t].farIndexCount, before[t].farIndexCount) << "tile " << t;
        }
    };
    // A building index past the list, then the first tile index past 0..24, then one far beyond it
    // that still fits an int32_t.
    game.buildTownMeshes(int32_t(buildings.size()) + 5, -1);
    game.buildTownMeshes(-1, 25);
    game.buildTownMeshes(-1, 1 << 30);
    sameTiles(-1);
    const int32_t tile = townTileOf(buildings[0].x, buildings[0].z, 5);
    // Nothing about building 0 has changed, so even the tile that is rebuilt must come out as it
    // was, and none is left out of the comparison.
    game.buildTownMeshes(0, -1);
    sameTiles(-1);
    EXPECT_EQ(game.townProps.size(), props);

    // A list of another size (as after a new map size) turns the next tile build into a full one.
    game.townBuildingMeshes.resize(3);
    game.buildTownMeshes(-1, tile);
    EXPECT_EQ(game.townBuildingMeshes.size(), 25u);
    sameTiles(-1);
}

TEST(TownMeshes, AFallenBuildingIsRubbleAfterItsTilesRebuild) {
    ASSERT_TRUE(test::loadShippedRules());
    Game game;
    test::loadDocument(game, *rules().findMap("Proving"));
    CityState* city = game.world->registry.ctx().find<CityState>();
    ASSERT_NE(city, nullptr);
    ASSERT_FALSE(city->hitPoints.empty());
    const TownBuilding& building = game.world->townBuildings[0];
    const int32_t       tile = townTileOf(building.x, building.z, 5);
    const uint64_t      standing = townTileHash(game.buildTownTiles(tile, nullptr));
    // Hit points share their index with townBuildings. No tick runs between the builds, so the
    // tile build itself must read this value.
    city->hitPoints[0] = 0.0f;
    const std::vector<TownTileMesh> fallen = game.buildTownTiles(tile, nullptr);
    EXPECT_NE(townTileHash(fallen), standing);
    EXPECT_EQ(townTileHash(game.buildTownTiles(tile, nullptr)), townTileHash(fallen)) << "the same heap every time";
}

TEST(TownMeshes, ShippedMapsGiveTheSameTilesAtEveryBuild) {
    ASSERT_TRUE(test::loadShippedRules());
    // The whole build with its lots, props, mask and barriers.
    const test::GoldenHash withLots[] = {
        {"Proving", 16379305285639068282ull},
        {"Sandbox", 10327772359218587516ull},
        {"Hamlet", 9145253292920285820ull},
        {"Kessel", 4442285757397967782ull},
    };
    // The tiles with the lots switch off: the buildings alone.
    const test::GoldenHash golden[] = {
        {"Proving", 2605289244470323418ull},
        {"Sandbox", 4815597561676122965ull},
        {"Hamlet", 2165943547783130876ull},
        {"Kessel", 10344863350194871423ull},
    };
    // With no maps the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(rules().mapOrder.empty());
    for (const MapDef* map : rules().mapOrder) {
        Game game;
        test::loadDocument(game, *map);
        TownTileExtras first, second;
        // Two builds of the same Game are compared part by part, so a failure names the part that
        // differs. The golden hash then holds the first build against a fixed number from run to
        // run.
        const uint64_t whole = townTileHash(game.buildTownTiles(-1, &first));
        EXPECT_EQ(townTileHash(game.buildTownTiles(-1, &second)), whole) << map->id;
        EXPECT_EQ(propHash(first.props, first.propOwners), propHash(second.props, second.propOwners)) << map->id;
        EXPECT_EQ(first.mask, second.mask) << map->id;
        EXPECT_EQ(first.barriers, second.barriers) << map->id;
        test::expectGoldenHash(withLots, map->id, wholeBuildHash(whole, first));

        // Switched off after the whole build has been hashed, as the switch changes what
        // buildTownTiles returns. The Game ends with this pass of the loop, so it is not switched
        // back.
        game.townBuild.furnishTownLots = false;
        const uint64_t hash = townTileHash(game.buildTownTiles(-1, nullptr));
        test::expectGoldenHash(golden, map->id, hash);
    }
}

}  // namespace
}  // namespace bkn
