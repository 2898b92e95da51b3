/*
 * Checks how a field's box is replaced: setBox takes the new centre, half sizes and angle, and
 * carries the shape points along so that they keep their relative place in the box. The points can
 * only be converted relative to the old box, so the tests set that up first, through a helper, and
 * then call setBox once.
 */
#include "defs/map_def.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace bkn {
namespace {

constexpr float kFieldBoxQuarterTurn = 1.5707964f;

MapField fieldBoxOf(float x, float z, float halfLength, float halfWidth, float angle) {
    MapField field;
    field.x = x;
    field.z = z;
    field.halfLength = halfLength;
    field.halfWidth = halfWidth;
    field.angle = angle;
    return field;
}

void expectNear(const MapPoint& got, const MapPoint& want, const char* name) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << name;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << name;
}

TEST(MapFieldBox, ARectangleTakesTheNewBoxOnly) {
    MapField field = fieldBoxOf(10.0f, 20.0f, 30.0f, 15.0f, 0.25f);
    field.setBox({40.0f, 50.0f}, 12.0f, 6.0f, 1.0f);
    // The values are stored as passed, not computed, so exact comparison holds here.
    EXPECT_EQ(field.x, 40.0f);
    EXPECT_EQ(field.z, 50.0f);
    EXPECT_EQ(field.halfLength, 12.0f);
    EXPECT_EQ(field.halfWidth, 6.0f);
    EXPECT_EQ(field.angle, 1.0f);
    EXPECT_TRUE(field.shape.empty());
}

TEST(MapFieldBox, ShapePointsKeepTheirPlaceInTheBox) {
    struct Case {
        const char* name;
        MapPoint    centre;
        float       halfLength, halfWidth, angle;
        MapPoint    corner, side;  // where (+L, -W) and (0, +W) of the old box land
    };
    const Case cases[] = {
        {"moved", {200.0f, 100.0f}, 20.0f, 10.0f, 0.0f, {220.0f, 90.0f}, {200.0f, 110.0f}},
        {"stretched", {100.0f, 100.0f}, 40.0f, 5.0f, 0.0f, {140.0f, 95.0f}, {100.0f, 105.0f}},
        {"turned a quarter", {100.0f, 100.0f}, 20.0f, 10.0f, kFieldBoxQuarterTurn, {110.0f, 120.0f}, {90.0f, 100.0f}},
    };
    // In the quarter turn the corner's offset (20, -10) from the centre becomes (10, 20), so it
    // lands at (110, 120): a positive angle turns +x towards +z.
    for (const Case& c : cases) {
        MapField field = fieldBoxOf(100.0f, 100.0f, 20.0f, 10.0f, 0.0f);
        field.shape = {{120.0f, 90.0f}, {100.0f, 110.0f}, {80.0f, 90.0f}};
        field.setBox(c.centre, c.halfLength, c.halfWidth, c.angle);
        ASSERT_EQ(field.shape.size(), 3u) << c.name;
        expectNear(field.shape[0], c.corner, c.name);
        expectNear(field.shape[1], c.side, c.name);
        EXPECT_EQ(field.halfLength, c.halfLength) << c.name;
        EXPECT_EQ(field.angle, c.angle) << c.name;
    }
}

TEST(MapFieldBox, AFieldOfNoSizeStretchesFromAHundredthOfAMetre) {
    MapField field = fieldBoxOf(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // A zero half size counts as 0.01, which keeps the division finite: 0.005 / 0.01 = 0.5 of the
    // new half length 4 gives 10 + 2 = 12, and -0.01 / 0.01 = -1 of 2 gives 8.
    field.shape = {{0.005f, 0.0f}, {0.0f, -0.01f}, {0.0f, 0.0f}};
    field.setBox({10.0f, 10.0f}, 4.0f, 2.0f, 0.0f);
    expectNear(field.shape[0], {12.0f, 10.0f}, "along");
    expectNear(field.shape[1], {10.0f, 8.0f}, "across");
    for (const MapPoint& p : field.shape) {
        EXPECT_TRUE(std::isfinite(p.x));
        EXPECT_TRUE(std::isfinite(p.z));
    }
}

}  // namespace
}  // namespace bkn
