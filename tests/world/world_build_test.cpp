/*
 * Runs buildMatchWorld on small hand-made maps and checks what it leaves in the MatchWorld: stage
 * captions, start spots, map units and towns. Each case gets its own Rules and MatchWorld, so
 * nothing carries over between builds. Settings such as the callback, player count and seat
 * choices go in before the build, and the results are read from the world afterwards.
 */
#include "sim/match_world.h"
#include "world/world_build.h"

#include "data/rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn {
namespace {

// A 256 m map with four Start lines and nothing else.
MapDef fourStartMap() {
    // 128 cells over 256 m makes a cell 2 m wide. The tests refer to starts by index, so
    // reordering the list changes what they expect.
    MapDef map;
    map.widthCells = 128;
    map.players    = 4;
    map.starts     = {{40.0f, 40.0f}, {210.0f, 210.0f}, {210.0f, 40.0f}, {40.0f, 210.0f}};
    return map;
}

TEST(WorldBuild, CaptionsArriveInOrderAndOnlyWhereTheyBelong) {
    const std::vector<std::string> base = {"Ground", "Where units can go", "Supply caches"};
    struct Case {
        const char*              name;
        bool                     blank;
        bool                     withMap;
        std::vector<std::string> extra;
    };
    // The blank flag outweighs a supplied map: both blank rows expect just the base captions.
    // Without blank, "Towns" comes even with no map, while "Town districts" needs one.
    const Case cases[] = {
        {"blank without a map", true, false, {}},
        {"blank with a map", true, true, {}},
        {"no map", false, false, {"Towns"}},
        {"a map", false, true, {"Towns", "Town districts"}},
    };
    const MapDef map = fourStartMap();
    for (const Case& c : cases) {
        Rules                    rules;
        MatchWorld               world(rules);
        std::vector<std::string> captions;
        // Must be set before the build, since the captions are reported while it runs.
        world.stageCallback = [&](const char* caption) { captions.emplace_back(caption); };
        buildMatchWorld(world, 7u, c.blank, 128, c.withMap ? &map : nullptr);
        std::vector<std::string> expected = base;
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(captions, expected) << c.name;
    }
}

TEST(WorldBuild, SeatsTakeTheirChosenSpotThenTheirOwnThenTheLowestFree) {
    struct Case {
        const char*            name;
        int32_t                players;
        std::array<int32_t, 8> choices;
        std::vector<int32_t>   spotOfEntry;  // which map start each of the first entries holds
    };
    // In the first row seat 0 takes spot 2, seat 1 finds it gone and falls back to its own spot 1,
    // and the entries beyond the seats get 0 and 3. In the second, 4 and 7 lie outside 0..3 and
    // count as no choice. In the third, entry 3 finds its own spot taken and gets 0.
    const Case cases[] = {
        {"two seats choosing the same spot", 2, {2, 2, -1, -1, -1, -1, -1, -1}, {2, 1, 0, 3}},
        {"choices past the start count", 2, {4, 7, -1, -1, -1, -1, -1, -1}, {0, 1, 2, 3}},
        {"three seats on a four-start map", 3, {3, -1, -1, -1, -1, -1, -1, -1}, {3, 1, 2, 0}},
    };
    const MapDef map = fourStartMap();
    for (const Case& c : cases) {
        Rules      rules;
        MatchWorld world(rules);
        world.playerCount = c.players;
        world.seatStart   = c.choices;
        buildMatchWorld(world, 7u, false, map.widthCells, &map);
        for (size_t i = 0; i < c.spotOfEntry.size(); ++i) {
            const MapPoint& want = map.starts[static_cast<size_t>(c.spotOfEntry[i])];
            EXPECT_EQ(world.starts[i], glm::vec2(want.x, want.z)) << c.name << ", entry " << i;
        }
    }
}

TEST(WorldBuild, HostileLinesPlayOnlyWhenASeatIsFree) {
    struct Case {
        int32_t players;
        size_t  fromMap;
    };
    const Case cases[] = {{2, 3}, {7, 3}, {8, 3}};
    for (const Case& c : cases) {
        Rules rules;
        // These Rules start without loaded data, so the id used by the map lines has to be
        // registered first.
        rules.units.findOrAdd("Tank");
        MapDef map = fourStartMap();
        const auto tank = [](int32_t player, float x, float z) {
            MapUnit line;
            line.player = player;
            line.id     = "Tank";
            line.x      = x;
            line.z      = z;
            return line;
        };
        map.units = {tank(-1, 120.0f, 120.0f), tank(0, 60.0f, 60.0f), tank(1, 190.0f, 190.0f), tank(7, 128.0f, 60.0f)};
        MatchWorld world(rules);
        world.playerCount = c.players;
        buildMatchWorld(world, 7u, false, map.widthCells, &map);
        size_t count = 0, hostile = 0;
        world.registry.view<FromMap>().each([&](Entity, FromMap& f) {
            ++count;
            hostile += f.hostile;
        });
        EXPECT_EQ(count, c.fromMap) << c.players << " players";
        EXPECT_EQ(hostile, c.players < 8 ? 1u : 0u) << c.players << " players";
    }
}

TEST(WorldBuild, MapTownsGetTheirLinesAndOffshoreFlag) {
    Rules  rules;
    MapDef map = fourStartMap();
    // Heights are row by row, with one more sample per side than cells: 128 + 1 = 129.
    map.heights.assign(static_cast<size_t>(129 * 129), 3.0f);
    // Column 90 is at 180 m, so Reef, spanning x 210 to 250, lies wholly over the low ground, and
    // Dry, ending at x 100, stays clear of it.
    for (int32_t row = 0; row <= 128; ++row)
        for (int32_t col = 90; col <= 128; ++col) map.heights[static_cast<size_t>(row * 129 + col)] = -6.0f;
    map.towns = {{.name = "Dry", .x = 60.0f, .z = 120.0f, .radius = 40.0f, .income = 120},
                 {.name = "Reef", .x = 230.0f, .z = 120.0f, .radius = 20.0f, .income = 80}};
    MatchWorld world(rules);
    buildMatchWorld(world, 7u, false, map.widthCells, &map);
    // Asserted rather than expected, because the lines below index both towns.
    ASSERT_EQ(world.towns.size(), 2u);
    EXPECT_EQ(world.towns[0].name, "Dry");
    EXPECT_FALSE(world.towns[0].atSea);
    EXPECT_EQ(world.towns[0].income, 120);
    EXPECT_EQ(world.towns[0].baseIncome, 120);
    EXPECT_EQ(world.towns[1].name, "Reef");
    EXPECT_TRUE(world.towns[1].atSea);
}

}  // namespace
}  // namespace bkn
