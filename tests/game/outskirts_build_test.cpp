// The outskirts ring in the scenery build of a Game without a window: its
// settings from the map and the world, and the two log lines with the
// counts of the ring that was built.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document_load.h"
#include "log_lines.h"
#include "world/outer_setup.h"

namespace bkn {
namespace {

class OutskirtsBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::loadShippedRules()); }
};

std::string ringLine(const OuterRing& ring, float extent) {
    char text[160];
    std::snprintf(text, sizeof text, "Outskirts: %zu triangles, %zu trees, %.0f m out", ring.indices.size() / 3,
                  ring.trees.size(), double(extent));
    return text;
}

TEST_F(OutskirtsBuild, SetupFromTheMapAndTheWorld) {
    const MapDef* proving = rules().findMap("Proving");
    ASSERT_NE(proving, nullptr);
    Game game;
    test::loadDocument(game, *proving);
    const OuterSetup setup = makeOuterSetup(rules().outskirts, proving, *game.world);
    EXPECT_EQ(setup.reach, rules().outskirts.Reach);
    EXPECT_EQ(setup.treeSpacing, rules().outskirts.TreeSpacing);
    EXPECT_EQ(setup.seed, 1962);
    EXPECT_FALSE(setup.noHeightmap);
    EXPECT_EQ(setup.countryFile, proving->outer);
    EXPECT_NE(setup.countryFile.find("maps/proving/outer.ini"), std::string::npos);
    EXPECT_EQ(setup.roads, &game.world->roads);
    EXPECT_EQ(setup.farmFields, &game.world->fields);
    ASSERT_EQ(setup.buildings.size(), game.world->townBuildings.size());
    EXPECT_FALSE(setup.buildings.empty());
    EXPECT_EQ(setup.buildings[0], glm::vec2(game.world->townBuildings[0].x, game.world->townBuildings[0].z));

    const OuterSetup none = makeOuterSetup(rules().outskirts, nullptr, *game.world);
    EXPECT_EQ(none.seed, 1962);
    EXPECT_TRUE(none.noHeightmap);
    EXPECT_TRUE(none.countryFile.empty());
}

// Each shipped map logs the ring it built; Proving's is the real-world ring.
TEST_F(OutskirtsBuild, LogLinesCarryTheBuiltCounts) {
    struct Case {
        const char* map;
        bool        real;
        float       extent;
    };
    const Case cases[] = {{"Proving", true, 1500.0f}, {"Kessel", false, 1500.0f}, {"Hamlet", false, 768.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        const MapDef* map = rules().findMap(c.map);
        ASSERT_NE(map, nullptr);
        Game           game;
        test::LogLines log("Outskirts:");
        test::loadDocument(game, *map);
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_EQ(game.outerExtent, c.extent);

        // The same ring again from the same settings: the lines carry its counts.
        const OuterSetup setup = makeOuterSetup(rules().outskirts, map, *game.world);
        test::LogLines   again("Outskirts:");
        const OuterRing  ring = buildOuterRing(game.world->terrain, game.reliefLayer, setup);
        ASSERT_EQ(again.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], again.lines[0]);
        EXPECT_EQ(log.lines[1], ringLine(ring, c.extent));
        EXPECT_EQ(ring.realWorld, c.real);
        EXPECT_FALSE(ring.trees.empty());
        const std::string suffix = " (the real-world ring)";
        const bool        endsReal = log.lines[0].size() > suffix.size() &&
                              log.lines[0].compare(log.lines[0].size() - suffix.size(), suffix.size(), suffix) == 0;
        EXPECT_EQ(endsReal, c.real) << log.lines[0];
        if (c.real) { EXPECT_EQ(log.lines[0].rfind("Outskirts: 0 seas, 0 rivers and 7 roads run on", 0), 0u); }
    }
}

// Without a window nothing is uploaded or queued, and the extent still reads.
TEST_F(OutskirtsBuild, HeadlessBuildQueuesNoTrees) {
    Game game;
    test::loadBlank(game, 300);
    EXPECT_EQ(game.outerExtent, 900.0f);
    EXPECT_TRUE(game.renderer.staticInstances.empty());
    EXPECT_FALSE(game.outerRingMesh.holdsGlObjects());
}

}  // namespace
}  // namespace bkn
