// The road meshes a Game builds: the junction log when BKN_ROADLOG is set, and
// every shipped map's road meshes the same at every build, held by golden hashes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "byte_hash.h"
#include "document_load.h"
#include "log_lines.h"
#include "road_map.h"

namespace bkn {
namespace {

RoadPath roadLogRoad(RoadKind kind, std::vector<MapPoint> points) {
    RoadPath road;
    road.kind = kind;
    road.points = std::move(points);
    return road;
}

TEST(RoadMeshes, JunctionsAreLoggedWhenAsked) {
    ASSERT_TRUE(test::loadShippedRules());
    MapDef map = test::litRoadMap();
    using K = RoadKind;
    // Road 3 ends on road 5's middle; road 6 carries on from road 5's end.
    map.roadPaths = {
        map.roadPaths[0],
        roadLogRoad(K::Track, {{20.0f, 20.0f}, {60.0f, 20.0f}}),
        roadLogRoad(K::Rail, {{20.0f, 240.0f}, {236.0f, 240.0f}}),
        roadLogRoad(K::Country, {{200.0f, 40.0f}, {200.0f, 100.0f}}),
        roadLogRoad(K::Country, {{20.0f, 60.0f}, {20.0f, 100.0f}}),
        roadLogRoad(K::Country, {{150.0f, 100.0f}, {230.0f, 100.0f}}),
        roadLogRoad(K::Country, {{230.0f, 100.0f}, {230.0f, 160.0f}}),
    };
    const std::vector<std::string> expected = {
        "Road node tee at 200 100: 3e@-90 5p@0 5p@180 (major 1 2)",
        // Road 5's curve runs a hair below z = 100 at its end: its leg reads -180 and sorts first.
        "Road node join at 230 100: 5e@-180 6s@90 (major 0 1) seamless",
    };

    Game game;
    {
        test::LogLines log("Road node");
        ASSERT_EQ(setenv("BKN_ROADLOG", "1", 1), 0);
        test::loadDocument(game, map);  // the scenery build runs the road build
        game.buildRoadMeshes();
        ASSERT_EQ(unsetenv("BKN_ROADLOG"), 0);
        EXPECT_EQ(log.lines.size(), 2 * expected.size());
        for (size_t i = 0; i < log.lines.size(); ++i) EXPECT_EQ(log.lines[i], expected[i % expected.size()]);
    }
    test::LogLines quiet("Road node");
    game.buildRoadMeshes();
    EXPECT_TRUE(quiet.lines.empty());
}

// FNV-1a over every kind's vertex and index bytes with their counts.
uint64_t roadMeshHash(const RoadMeshSet& set) {
    test::ByteHash h;
    for (int32_t k = 0; k < kRoadMeshKinds; ++k) {
        const std::vector<MeshVertex>& vertices = set.vertices[size_t(k)];
        const std::vector<uint32_t>&   indices = set.indices[size_t(k)];
        const uint64_t                 counts[2] = {vertices.size(), indices.size()};
        h.add(counts);
        h.bytes(vertices.data(), vertices.size() * sizeof(MeshVertex));
        h.bytes(indices.data(), indices.size() * sizeof(uint32_t));
    }
    return h.value;
}

TEST(RoadMeshes, ShippedMapsGiveTheSameRoadMeshesAtEveryBuild) {
    ASSERT_TRUE(test::loadShippedRules());
    const test::GoldenHash golden[] = {
        {"Proving", 15183674171804590415ull},
        {"Sandbox", 12820045184218878821ull},
        {"Hamlet", 2451203519235341586ull},  // its ground authored, on dry land
        {"Kessel", 7675035525457750450ull},
    };
    ASSERT_FALSE(rules().mapOrder.empty());
    for (const MapDef* map : rules().mapOrder) {
        Game game;
        test::loadDocument(game, *map);
        const RoadMeshSet first = game.buildRoadMeshSet();
        const RoadMeshSet second = game.buildRoadMeshSet();
        size_t            vertices = 0;
        for (int32_t k = 0; k < kRoadMeshKinds; ++k) {
            const size_t kind = size_t(k);
            vertices += first.vertices[kind].size();
            ASSERT_EQ(first.vertices[kind].size(), second.vertices[kind].size()) << map->id << " kind " << k;
            // An empty list may have no storage at all, which memcmp must not be given.
            if (!first.vertices[kind].empty()) {
                EXPECT_EQ(std::memcmp(first.vertices[kind].data(), second.vertices[kind].data(),
                                      first.vertices[kind].size() * sizeof(MeshVertex)),
                          0)
                    << map->id << " kind " << k;
            }
            EXPECT_EQ(first.indices[kind], second.indices[kind]) << map->id << " kind " << k;
        }
        EXPECT_EQ(vertices > 0, !map->roadPaths.empty() || !map->powerLines.empty()) << map->id;
        const uint64_t hash = roadMeshHash(first);
        test::expectGoldenHash(golden, map->id, hash);
    }
}

}  // namespace
}  // namespace bkn
