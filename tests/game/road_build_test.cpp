// The road build of a Game without a window: the roadside props and wires it
// places, replaced at every build, and the night-light stamp.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document_load.h"
#include "road_map.h"

namespace bkn {
namespace {

size_t roadsideCountOf(const std::vector<SceneryProp>& props, const ModelDef* model) {
    size_t n = 0;
    for (const SceneryProp& p : props) n += p.model == model ? 1 : 0;
    return n;
}

TEST(RoadBuild, PropsAndWiresReplacedAtEveryBuild) {
    ASSERT_TRUE(test::loadShippedRules());
    const ModelDef* lamp = rules().findStreetLight("Town")->model;
    const ModelDef* pole = rules().findPowerLine("WoodPole")->model;
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(pole, nullptr);

    Game game;
    test::loadDocument(game, test::litRoadMap());  // the scenery build runs the road build
    ASSERT_EQ(game.roadsideProps.size(), 6u);
    EXPECT_EQ(roadsideCountOf(game.roadsideProps, lamp), 3u);
    EXPECT_EQ(roadsideCountOf(game.roadsideProps, pole), 3u);
    EXPECT_EQ(game.nightLightStamp, ~uint64_t(0));
    EXPECT_TRUE(game.roadMeshes.empty());  // nothing is uploaded without a window

    const std::vector<SceneryProp> first = game.roadsideProps;
    game.nightLightStamp = 7;
    game.buildRoadMeshes();
    ASSERT_EQ(game.roadsideProps.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(game.roadsideProps[i].model, first[i].model);
        EXPECT_EQ(game.roadsideProps[i].matrix, first[i].matrix);
    }
    EXPECT_EQ(game.nightLightStamp, ~uint64_t(0));

    // Two spans of two wires; the wires hang from the poles' tops.
    const std::vector<OverheadWire> wires = game.buildRoadsideProps();
    ASSERT_EQ(wires.size(), 4u);
    EXPECT_GT(wires[0].from.y, 8.0f);
    EXPECT_NEAR(wires[0].sag, 0.03f * 50.0f, 1e-4f);

    // The props follow the roads at the next build.
    game.world->roads[0].lights.clear();
    game.buildRoadMeshes();
    EXPECT_EQ(game.roadsideProps.size(), 3u);
    EXPECT_EQ(roadsideCountOf(game.roadsideProps, lamp), 0u);
}

}  // namespace
}  // namespace bkn
