/*
 * Builds small flat maps with default rules and checks the supply caches that come out, by amount,
 * number and place. The tests share two helpers: one makes a flat square map, the other reads the
 * piles back from the finished world, sorted by amount. The player count and the map's starts and
 * caches have to be set before the build, since the caches are laid out during it. The last test
 * skips the world and asks the search for level ground directly on a bare terrain.
 */
#include "sim/match_world.h"
#include "world/supply_caches.h"
#include "world/world_build.h"

#include "data/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bkn {
namespace {

std::vector<CacheSpot> cachesOf(MatchWorld& world) {
    std::vector<CacheSpot> out;
    world.registry.view<Transform, SupplyPile>().each([&](Entity, Transform& t, SupplyPile& p) {
        // A freshly built world has had nothing taken from its piles yet.
        EXPECT_EQ(p.amount, p.initialAmount);
        out.push_back({t.x, t.z, p.amount});
    });
    // Sorting by amount lets a test name a cache by its index without knowing the order of the
    // registry. Equal amounts stay in the order the view gave them.
    std::stable_sort(out.begin(), out.end(), [](const CacheSpot& a, const CacheSpot& b) { return a.amount < b.amount; });
    return out;
}

MapDef plainMap(int32_t widthCells) {
    MapDef map;
    map.widthCells = widthCells;
    map.players    = 2;
    // Heights sit on the corners of the cells, one more than the cells each way: 150 cells need
    // 151 x 151 = 22801 heights.
    map.heights.assign(static_cast<size_t>(widthCells + 1) * static_cast<size_t>(widthCells + 1), 2.0f);
    return map;
}

TEST(SupplyCaches, PatternAmountsAndCountsFollowTheMapSizeAndSeats) {
    struct Case {
        const char* name;
        int32_t     widthCells;
        int32_t     players;
        int32_t     home, middle, forward;  // counts
        int32_t     homeAmount, middleAmount;
    };
    // A cell is 2 m wide, so 150 cells make 300 m. Each seat has two home caches. The fifth seat
    // raises the middle caches from two to four, and the small map has no forward caches at all.
    const Case cases[] = {
        {"300 m, two seats", 150, 2, 4, 2, 0, 18000, 30000},
        {"800 m, four seats", 400, 4, 8, 2, 8, 30000, 50000},
        {"800 m, five seats", 400, 5, 10, 4, 10, 30000, 50000},
    };
    for (const Case& c : cases) {
        Rules      rules;
        MapDef     map = plainMap(c.widthCells);
        MatchWorld world(rules);
        world.playerCount = c.players;
        buildMatchWorld(world, 3u, false, map.widthCells, &map);
        int32_t home = 0, middle = 0, forward = 0;
        for (const CacheSpot& s : cachesOf(world)) {
            // Each comparison adds 0 or 1. The amounts must be the case's own: 30000 is a middle
            // cache on the small map and a home cache on the large ones.
            home += s.amount == c.homeAmount;
            middle += s.amount == c.middleAmount;
            forward += s.amount == 25000;
            EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.z)) << c.name;
        }
        EXPECT_EQ(home, c.home) << c.name;
        EXPECT_EQ(middle, c.middle) << c.name;
        EXPECT_EQ(forward, c.forward) << c.name;
    }
}

TEST(SupplyCaches, TheMapsOwnCachesOnlyWhenItGivesItsStarts) {
    Rules  rules;
    MapDef map = plainMap(200);
    map.caches = {{.x = 100.0f, .z = 120.0f, .amount = 777}, {.x = 300.0f, .z = 280.0f, .amount = 888}};
    {
        MatchWorld world(rules);
        buildMatchWorld(world, 3u, false, map.widthCells, &map);  // no Start lines: the pattern
        for (const CacheSpot& s : cachesOf(world)) EXPECT_TRUE(s.amount != 777 && s.amount != 888);
    }
    map.starts = {{60.0f, 60.0f}, {340.0f, 340.0f}};
    MatchWorld world(rules);
    buildMatchWorld(world, 3u, false, map.widthCells, &map);
    // Sorted by amount, so the cache of 777 comes first.
    const std::vector<CacheSpot> got = cachesOf(world);
    ASSERT_EQ(got.size(), 2u);
    // Flat open ground: the last snap to passable ground leaves them where the map put them.
    EXPECT_NEAR(got[0].x, 100.0f, 1.5f);
    EXPECT_NEAR(got[0].z, 120.0f, 1.5f);
    EXPECT_EQ(got[0].amount, 777);
    EXPECT_NEAR(got[1].x, 300.0f, 1.5f);
    EXPECT_EQ(got[1].amount, 888);
}

TEST(SupplyCaches, AStartAtTheMapCentreGetsHomeCachesBesideIt) {
    Rules  rules;
    MapDef map = plainMap(200);
    // 200 cells make 400 m, so the first start is exactly the centre. The direction from it to the
    // centre has no length, and a NaN coming from that would show in the finite checks below.
    map.starts = {{200.0f, 200.0f}, {60.0f, 60.0f}};
    MatchWorld world(rules);
    buildMatchWorld(world, 3u, false, map.widthCells, &map);
    int32_t beside = 0;
    for (const CacheSpot& s : cachesOf(world)) {
        ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.z));
        const float d = std::hypot(s.x - 200.0f, s.z - 200.0f);
        // 30000 is the home amount at this size. The other start is about 198 m away, so its own
        // home caches do not fall in the ring.
        beside += s.amount == 30000 && d > 20.0f && d < 60.0f;
    }
    EXPECT_EQ(beside, 2);
    for (float h : world.terrain.heights) ASSERT_TRUE(std::isfinite(h));
}

TEST(SupplyCaches, LevelSpotsKeepOffWaterEdgesAndAvoidDiscs) {
    Terrain flat;
    flat.build({.widthCells = 100, .depthCells = 100, .heightImage = {}});
    std::fill(flat.heights.begin(), flat.heights.end(), 2.0f);
    struct Case {
        const char*            name;
        glm::vec2              centre;
        std::vector<AvoidDisc> avoid;
        bool                   flooded;
        glm::vec2              first;
    };
    // The terrain is 200 m wide with its centre at 100, 100. The disc of 10 m pushes the first
    // spot 24 m along x, and the margin moves x from 20 to 40.
    const Case cases[] = {
        {"open flat ground: the centre itself", {100.0f, 100.0f}, {}, false, {100.0f, 100.0f}},
        {"an avoid disc over the centre pushes it out", {100.0f, 100.0f}, {{100.0f, 100.0f, 10.0f}}, false, {124.0f, 100.0f}},
        {"near the edge: pulled inside the 40 m margin", {20.0f, 100.0f}, {}, false, {40.0f, 100.0f}},
        {"all water: the centre alone", {100.0f, 100.0f}, {}, true, {100.0f, 100.0f}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so the flooding of one does not reach the next.
        Terrain t = flat;
        if (c.flooded) t.waterLevels.assign(static_cast<size_t>(t.vertexCount()), 3.0f);
        const std::vector<glm::vec2> spots = findLevelSpots(t, c.centre, c.avoid);
        ASSERT_FALSE(spots.empty()) << c.name;
        EXPECT_NEAR(spots[0].x, c.first.x, 0.01f) << c.name;
        // The spot is a flat point: its y is the map's z.
        EXPECT_NEAR(spots[0].y, c.first.y, 0.01f) << c.name;
        if (c.flooded) {
            EXPECT_EQ(spots.size(), 1u) << c.name;
        }
    }
}

}  // namespace
}  // namespace bkn
