// The checks the self-test's ground and map steps make, apart from the game:
// a river running downhill, the mirrored ground and starts, and a refitted
// field holding its shape points.

#include "editor/app/selftest_ground_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "defs/map_def.h"
#include "terrain/terrain.h"

namespace bkn::selftest_ground_test {

RiverDef riverOf(const std::vector<float>& levels) {
    RiverDef river;
    // The points stand 10 apart along x and differ otherwise in level alone.
    for (size_t i = 0; i < levels.size(); ++i)
        river.points.push_back({.x = 10.0f * static_cast<float>(i), .level = levels[i], .z = 0.0f});
    return river;
}

TEST(SelftestGroundChecks, RiverRunsDownhill) {
    struct Case {
        std::vector<float> levels;
        bool               downhill;
    };
    // Fewer than two points have nothing to compare and pass, and equal levels count as downhill.
    // A rise of 0.00005 is let through, one of 0.001 is not. The river 3, 2, 2.5 fails although it
    // ends below its start, so comparing the two ends would not be enough.
    const Case cases[] = {
        {{}, true},
        {{3.0f}, true},
        {{3.0f, 2.0f, 2.0f, 1.0f}, true},
        {{3.0f, 3.00005f, 2.0f}, true},  // float noise below 0.1 mm
        {{3.0f, 3.001f, 2.0f}, false},
        {{3.0f, 2.0f, 2.5f}, false},
        {{1.0f, 2.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels.size());
        EXPECT_EQ(selftest_ground::runsDownhill(riverOf(c.levels)), c.downhill);
    }
}

// A 14 by 14 cell map whose heights come from f(col, row).
template <typename F>
Terrain terrainOf(F f) {
    Terrain terrain;
    terrain.width = 14;
    terrain.depth = 14;
    // There is one vertex more than cells each way, so 15 by 15 gives 225 heights. They go in row
    // by row with the column running fastest, the order the terrain's heights are laid out in
    // here.
    for (int32_t row = 0; row <= terrain.depth; ++row)
        for (int32_t col = 0; col <= terrain.width; ++col) terrain.heights.push_back(f(col, row));
    return terrain;
}

TEST(SelftestGroundChecks, MirrorDifferenceComparesEachVertexWithItsMirror) {
    struct Case {
        const char* name;
        Terrain     terrain;
        float       difference;
    };
    // The mirror swaps column c with 14 - c and keeps the row: in the symmetric case columns 0 and
    // 14 both hold 7 + row. The result is the largest difference found, not a sum, since the slope
    // is off by 14 on every sampled row and still gives 14.
    const Case cases[] = {
        {"flat", terrainOf([](int32_t, int32_t) { return 5.0f; }), 0.0f},
        {"symmetric", terrainOf([](int32_t col, int32_t row) { return std::fabs(col - 7.0f) + row; }), 0.0f},
        // Columns 0, 7 and 14 are sampled: 0 against 14 differ by 14.
        {"slope", terrainOf([](int32_t col, int32_t) { return static_cast<float>(col); }), 14.0f},
        // A bump at an unsampled column is not seen.
        {"bump off the samples", terrainOf([](int32_t col, int32_t) { return col == 3 ? 9.0f : 0.0f; }), 0.0f},
        {"bump on a sampled row", terrainOf([](int32_t col, int32_t row) {
             // Vertex (0, 7) holds 2.5 and its mirror (14, 7) holds 0.
             return col == 0 && row == 7 ? 2.5f : 0.0f;
         }), 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(selftest_ground::mirrorDifference(c.terrain), c.difference);
    }
}

TEST(SelftestGroundChecks, StartsComeInMirroredPairs) {
    struct Case {
        const char*            name;
        std::vector<glm::vec2> starts;
        bool                   paired;
    };
    // On a map 512 wide a start at x has its partner at 512 - x with the same second coordinate:
    // 100 pairs with 412, and 256 with itself. The distance allowed is strictly below 31, so 30.9
    // passes and 31 fails. In the last case (50, 50) would need a start near (462, 50).
    const Case cases[] = {
        {"none", {}, true},
        {"mirrored pair", {{100.0f, 200.0f}, {412.0f, 200.0f}}, true},
        {"on the middle line pairs with itself", {{256.0f, 100.0f}}, true},
        {"just within 31 m", {{100.0f, 200.0f}, {412.0f, 230.9f}}, true},
        {"31 m away", {{100.0f, 200.0f}, {412.0f, 231.0f}}, false},
        {"one of three unpaired", {{100.0f, 200.0f}, {412.0f, 200.0f}, {50.0f, 50.0f}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selftest_ground::startsInPairs(c.starts, 512.0f), c.paired);
    }
}

TEST(SelftestGroundChecks, ShapeInsideTheTurnedBox) {
    // A quarter turn lays the long side along z, so the box reaches from 90 to 110 in x and from
    // 20 to 80 in z. The point (111, 50) is then outside, though the unturned box, 70 to 130 in x,
    // would hold it.
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    struct Case {
        const char*           name;
        float                 angle;
        std::vector<MapPoint> shape;
        bool                  inside;
    };
    // Centre (100, 50), half length 30 along the angle, half width 10 across it.
    const Case cases[] = {
        {"corners", 0.0f, {{70.0f, 40.0f}, {130.0f, 40.0f}, {130.0f, 60.0f}, {70.0f, 60.0f}}, true},
        {"past the end", 0.0f, {{70.0f, 40.0f}, {130.1f, 40.0f}, {130.0f, 60.0f}}, false},
        {"past the side", 0.0f, {{70.0f, 40.0f}, {130.0f, 60.1f}, {70.0f, 60.0f}}, false},
        {"within the slack", 0.0f, {{129.995f, 40.0f}, {130.005f, 60.0f}, {70.0f, 60.0f}}, true},
        {"turned a quarter", quarter, {{110.0f, 20.0f}, {90.0f, 80.0f}, {100.0f, 50.0f}}, true},
        {"turned, along x too far", quarter, {{111.0f, 50.0f}, {100.0f, 50.0f}, {90.0f, 50.0f}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The slack is small: 130.005 is 0.005 past the end and still counts as inside, 130.1 does
        // not.
        MapField field;
        field.x = 100.0f;
        field.z = 50.0f;
        field.halfLength = 30.0f;
        field.halfWidth = 10.0f;
        field.angle = c.angle;
        field.shape = c.shape;
        EXPECT_EQ(selftest_ground::shapeInsideBox(field), c.inside);
    }
}

}  // namespace bkn::selftest_ground_test
