// Capture of the map from a hand-made live world.

#include "world/map_capture.h"

#include "data/rules.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn {
namespace {

// A model on a road object's spot goes back as that Road line; moved 0.01 m off it
// is decor, like every other placed model.
TEST(MapCapture, PlacedModelsOnARoadObjectsSpotAreRoadLinesAndTheRestDecor) {
    Rules      rules;
    MatchWorld world(rules);
    world.terrain.build({.widthCells = 64, .depthCells = 64, .flat = true});
    world.decorClearances = {{60.0f, 64.0f, 6.0f, 6.0f}, {100.0f, 64.0f, 6.0f, 6.0f}};
    world.decorProps      = {{.id = "RoadTileJunction", .x = 60.0f, .z = 64.0f},
                             {.id = "RoadTileStraight", .x = 100.0f, .z = 64.01f},
                             {.id = "TreeOak", .x = 20.0f, .z = 90.0f, .tag = "Lone"}};

    MapDef out;
    captureMapDef(out, world, MapDef{});
    std::vector<std::string> roads, decor;
    for (const MapObject& o : out.roads) roads.push_back(o.id);
    for (const MapObject& o : out.decor) decor.push_back(o.id);
    EXPECT_EQ(roads, std::vector<std::string>({"RoadTileJunction"}));
    EXPECT_EQ(decor, std::vector<std::string>({"RoadTileStraight", "TreeOak"}));
    for (const MapObject& o : out.decor) EXPECT_TRUE(o.tag.empty()) << o.id;
}

}  // namespace
}  // namespace bkn
