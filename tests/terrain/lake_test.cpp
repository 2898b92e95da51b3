#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "terrain/lakes.h"
#include "terrain/rivers.h"
#include "terrain/terrain.h"

namespace bkn {
namespace {

Terrain groundOf(int32_t width, int32_t depth, const std::function<float(int32_t, int32_t)>& height) {
    Terrain t;
    t.width = width;
    t.depth = depth;
    t.cellSize = 2.0f;
    t.heights.resize(static_cast<size_t>(t.vertexCount()));
    for (int32_t row = 0; row <= depth; ++row) {
        for (int32_t col = 0; col <= width; ++col) t.heights[static_cast<size_t>(t.vertexIndex(col, row))] = height(col, row);
    }
    return t;
}

// Flat floor at 0 inside columns and rows 40..60, a wall at 8 around it with
// an optional notch at (50, 39), and ground at 2 outside.
Terrain bowl(float notch) {
    return groundOf(100, 100, [notch](int32_t col, int32_t row) {
        const int32_t ring = std::max(std::abs(col - 50), std::abs(row - 50));
        if (ring <= 10) return 0.0f;
        if (ring == 11) return col == 50 && row == 39 ? notch : 8.0f;
        return 2.0f;
    });
}

TEST(FillLake, RisesToTheLowestGapInTheRim) {
    struct Case {
        std::string name;
        float       notch;
        MapPoint    seed;
        float       spill;
    };
    const Case cases[] = {
        {"closed rim", 8.0f, {100.0f, 100.0f}, 8.0f},
        {"notched rim", 5.0f, {100.0f, 100.0f}, 5.0f},
        {"seed on the rim slides in", 5.0f, {100.0f, 78.0f}, 5.0f},
        {"seed outside", 8.0f, {20.0f, 20.0f}, 2.0f},
        {"seed off the map", 8.0f, {-1e9f, 1e9f}, 2.0f},
        {"NaN seed", 8.0f, {std::nanf(""), std::nanf("")}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fillLake(bowl(c.notch), c.seed), c.spill);
    }
}

TEST(FillLake, StopsAtTheMapEdgeAndAtStandingWater) {
    // A pit at 0 with a channel at 1.5 running to the west edge, in ground at 3.
    Terrain t = groundOf(100, 100, [](int32_t col, int32_t row) {
        if (row == 50 && col >= 50 && col <= 52) return 0.0f;
        if (row == 50 && col < 50) return 1.5f;
        return 3.0f;
    });
    EXPECT_EQ(fillLake(t, {102.0f, 100.0f}), 1.5f);
    // Water standing in the channel ends the search there too.
    t.setVertexWaterLevel(30, 50, 2.0f);
    EXPECT_EQ(fillLake(t, {102.0f, 100.0f}), 1.5f);
    // Ground below the sea's surface is no standing water: a pit dug below it fills to its rim.
    Terrain deep = groundOf(100, 100, [](int32_t col, int32_t row) {
        return std::max(std::abs(col - 50), std::abs(row - 50)) <= 5 ? -17.0f : 1.0f;
    });
    EXPECT_EQ(fillLake(deep, {100.0f, 100.0f}), 1.0f);
    deep.waterLevels.assign(static_cast<size_t>(deep.vertexCount()), kNoWaterLevel);
    EXPECT_EQ(fillLake(deep, {100.0f, 100.0f}), 1.0f);
    // A pit whose floor lies on the edge spills at once.
    const Terrain edge = groundOf(20, 20, [](int32_t col, int32_t) { return static_cast<float>(col); });
    EXPECT_EQ(fillLake(edge, {20.0f, 20.0f}), 0.0f);
}

TEST(FillLake, SearchIsCappedAtTwoMillionVertices) {
    // A square cone 800 cells from the centre to every edge: the edge lies
    // beyond 2,000,000 vertices of flood, so the search ends short of it.
    const Terrain cone = groundOf(1600, 1600, [](int32_t col, int32_t row) {
        return static_cast<float>(std::max(std::abs(col - 800), std::abs(row - 800)));
    });
    const float level = fillLake(cone, {1600.0f, 1600.0f});
    EXPECT_GE(level, 700.0f);
    EXPECT_LE(level, 710.0f);
}

TEST(LakeVertices, FloodsConnectedGroundBelowTheLevel) {
    const Terrain t = bowl(5.0f);
    const std::vector<VertexCoord> inside = lakeVertices(t, {100.0f, 100.0f, 4.0f});
    ASSERT_EQ(inside.size(), 21u * 21u);
    // Breadth first from the seed: +x, -x, +z, -z.
    const VertexCoord first[] = {{50, 50}, {51, 50}, {49, 50}, {50, 51}, {50, 49}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(inside[i].col, first[i].col);
        EXPECT_EQ(inside[i].row, first[i].row);
    }
    // Above the notch the water runs out over the whole outside ground.
    EXPECT_EQ(lakeVertices(t, {100.0f, 100.0f, 6.0f}).size(), 101u * 101u - 11u * 8u + 1u);
    // Dry seeds flood nothing: on the wall, and exactly at the level.
    EXPECT_TRUE(lakeVertices(t, {102.0f, 78.0f, 7.0f}).empty());
    EXPECT_TRUE(lakeVertices(t, {100.0f, 100.0f, 0.0f}).empty());
    // A seed off the map is clamped to the nearest vertex.
    EXPECT_EQ(lakeVertices(t, {-500.0f, -500.0f, 3.0f}).size(), 101u * 101u - 21u * 21u - 11u * 8u);
    EXPECT_TRUE(lakeVertices(Terrain{}, {0.0f, 0.0f, 3.0f}).empty());
}

TEST(RebuildWaterLevels, LakesThenRiversHigherWaterWins) {
    Terrain t = bowl(8.0f);
    t.setVertexWaterLevel(5, 5, 3.0f);  // stale water from before

    t.rebuildWaterLevels({}, {});
    for (int32_t row = 0; row <= t.depth; ++row) {
        for (int32_t col = 0; col <= t.width; ++col) ASSERT_EQ(t.vertexWaterLevel(col, row), kNoWaterLevel);
    }

    RiverDef river;
    river.width = 4.0f;  // reach 6 m
    river.points = {{100.0f, 6.0f, 60.0f}, {100.0f, 3.0f, 140.0f}};
    t.rebuildWaterLevels({river}, {{100.0f, 100.0f, 4.0f}});
    struct Case {
        int32_t col, row;
        float   level;
    };
    const Case cases[] = {
        {45, 45, 4.0f},               // flooded floor
        {39, 45, 4.0f},               // the wall: one vertex over the shore
        {38, 45, kNoWaterLevel},      // beyond it
        {50, 35, 5.625f},             // river above the lake: z = 70
        {50, 50, 4.5f},               // river level 4.5 beats the lake's 4
        {50, 60, 4.0f},               // lake beats the river's 3.75 at z = 120
        {53, 35, 5.625f},             // 6 m off the river
        {54, 35, kNoWaterLevel},      // 8 m off
        {5, 5, kNoWaterLevel},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(t.vertexWaterLevel(c.col, c.row), c.level, 1e-5f) << c.col << ", " << c.row;
    }
}

}  // namespace
}  // namespace bkn
