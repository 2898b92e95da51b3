/*
 * Pins down the geometry by which structures are placed: snapping to the 2 m grid, overlap of
 * boxes, wrapping of angles, distances, door aprons and offsets that turn with the structure. Bare
 * definitions with a size and a turn mode feed these checks, and rotationToYaw supplies the
 * heading where a rotation number is given. The last test loads the shipped rules and stamps their
 * footprints into a navigation grid, where stamps and releases must cancel out.
 */
#include "sim/footprint.h"

#include "base/numbers.h"
#include "data/rules.h"
#include "sim/components.h"
#include "sim_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace bkn {
namespace {

// freeTurn decides how rotationToYaw reads a rotation number: as quarter turns when false, as
// degrees when true.
BuildingDef footprint(float width, float depth, bool freeTurn = false) {
    BuildingDef def;
    def.Size     = {width, depth};
    def.FreeTurn = freeTurn;
    return def;
}

TEST(Footprint, SnapsToCellCentresOrCornersByCellParity) {
    struct Case {
        glm::vec2 size;
        int32_t   rotation;
        bool      freeTurn;
        glm::vec2 point;
        glm::vec2 expected;
    };
    // An odd number of 2 m cells puts the centre in mid-cell, at odd metres; an even number puts
    // it on a grid line, at even metres. So 5.3 goes to 5 for 3 cells and to 6 for 2. Cells are
    // found by rounding down: -0.5 lies in the cell from -2 to 0 and gives -1, where cutting off
    // the fraction would give 1.
    const Case cases[] = {
        {{6.0f, 4.0f}, 0, false, {5.3f, 7.9f}, {5.0f, 8.0f}},   // 3 cells odd, 2 cells even
        {{6.0f, 4.0f}, 1, false, {5.3f, 7.9f}, {6.0f, 7.0f}},   // turned: 2 along x, 3 along z
        {{8.0f, 8.0f}, 0, false, {-0.9f, 3.1f}, {0.0f, 4.0f}},
        {{6.0f, 6.0f}, 0, false, {-0.5f, 1.99f}, {-1.0f, 1.0f}},
        {{12.0f, 8.0f}, 45, true, {5.3f, 6.9f}, {6.0f, 6.0f}},  // off the grid: nearest multiple of 2 m
        {{6.0f, 4.0f}, 90, true, {5.3f, 7.9f}, {6.0f, 7.0f}},   // 90 degrees reads as a quarter turn
    };
    for (const Case& c : cases) {
        const BuildingDef def = footprint(c.size.x, c.size.y, c.freeTurn);
        const glm::vec2   got = snapStructurePosition(def, c.point, rotationToYaw(def, c.rotation), 2.0f);
        EXPECT_EQ(got, c.expected) << c.size.x << "x" << c.size.y << " rotation " << c.rotation;
    }
}

TEST(Footprint, BoxesOverlapOnlyWithinTheGap) {
    struct Case {
        float distance;
        float gap;
        bool  overlap;
    };
    // The boxes are 4 m wide, so the space between them is distance - 4, and they overlap when it
    // is strictly below the gap: 6 - 4 = 2 passes, 5.9 - 4 = 1.9 does not. Boxes that just touch
    // at gap 0 count as apart.
    const Case cases[] = {{6.0f, 2.0f, false}, {5.9f, 2.0f, true}, {4.0f, 0.0f, false}, {3.99f, 0.0f, true},
                          {8.0f, 2.0f, false}, {0.0f, 0.0f, true}};
    const BuildingDef def = footprint(4.0f, 4.0f);
    for (const Case& c : cases) {
        const OrientedBox a = orientedBoxOf(def, {10.0f, 10.0f}, 0.0f);
        const OrientedBox b = orientedBoxOf(def, {10.0f + c.distance, 10.0f}, 0.0f);
        EXPECT_EQ(boxesOverlap(a, b, c.gap), c.overlap) << c.distance << " gap " << c.gap;
    }
}

TEST(Footprint, WrapAngleKeepsAnglesInMinusPiToPi) {
    struct Case {
        float angle;
        float expected;
    };
    // The range is half open, so pi itself comes out as -pi. The angle 7 loses one full turn: 7 -
    // 6.2831853 = 0.7168147.
    const Case cases[] = {{3.0f * kPi / 2.0f, -kPi / 2.0f}, {-kPi, -kPi}, {kPi, -kPi}, {0.0f, 0.0f},
                          {-3.0f * kPi / 2.0f, kPi / 2.0f}, {7.0f, 0.71681452f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        const float got = wrapAngle(c.angle);
        EXPECT_NEAR(got, c.expected, 2e-6f) << c.angle;
        // The tolerance above would accept a value just outside the range, so both ends are tested
        // without one.
        EXPECT_GE(got, -kPi) << c.angle;
        EXPECT_LT(got, kPi) << c.angle;
    }
    EXPECT_EQ(wrapAngle(-kPi), -kPi);
}

TEST(Footprint, ExtentsDistancesAndAprons) {
    const BuildingDef turned = footprint(12.0f, 8.0f, true);
    const float       yaw45  = rotationToYaw(turned, 45);
    EXPECT_TRUE(turnsOffGrid(turned, yaw45));
    EXPECT_FALSE(turnsOffGrid(turned, rotationToYaw(turned, 90)));
    // These are the half sizes of the axis-aligned box round the turned footprint: 6 * 0.7071 + 4
    // * 0.7071 = 7.07 m on both axes.
    const glm::vec2 ext = footprintHalfExtents(turned, yaw45);
    EXPECT_NEAR(ext.x, 10.0f * std::sqrt(2.0f) / 2.0f, 1e-4f);
    EXPECT_NEAR(ext.y, 10.0f * std::sqrt(2.0f) / 2.0f, 1e-4f);
    const FootprintBox box(turned, {0.0f, 0.0f}, yaw45, 0.0f);
    EXPECT_TRUE(box.rotated);
    // The rotated box keeps the half sizes along its own axes, not the larger enclosing extents
    // above.
    EXPECT_EQ(box.hx, 6.0f);
    EXPECT_EQ(box.hz, 4.0f);
    EXPECT_EQ(sinCosSnapped(yaw45), glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(footprintSizeAtHeading(turned, rotationToYaw(turned, 90)), glm::vec2(8.0f, 12.0f));

    const BuildingDef plain = footprint(10.0f, 6.0f);
    // The fields are x, height, z and heading. With half sizes 5 and 3, the point at x 28 is 8 - 5
    // = 3 m outside and the one at z 36 is 6 - 3 = 3 m outside; a point inside has distance 0.
    const Transform   at{20.0f, 0.0f, 30.0f, 0.0f};
    EXPECT_EQ(footprintDistance(at, plain, {20.0f, 30.0f}), 0.0f);
    EXPECT_FLOAT_EQ(footprintDistance(at, plain, {28.0f, 30.0f}), 3.0f);
    EXPECT_FLOAT_EQ(footprintDistance(at, plain, {20.0f, 36.0f}), 3.0f);

    struct ApronCase {
        glm::vec2 size;
        float     width;  // across the door
    };
    // The rows fit a width of 0.6 of the door side with a floor of 8 m: 6 and 7.8 are raised to 8,
    // while 20 gives 12.
    const ApronCase aprons[] = {{{10.0f, 6.0f}, 8.0f}, {{13.0f, 6.0f}, 8.0f}, {{20.0f, 6.0f}, 12.0f}};
    for (const ApronCase& c : aprons) {
        const ApronRect apron = doorApronRect(8.0f, {0.0f, 0.0f}, c.size * 0.5f, {0.0f, 1.0f});
        EXPECT_FLOAT_EQ(2.0f * apron.hx, c.width) << c.size.x;
        EXPECT_FLOAT_EQ(2.0f * apron.hz, 8.0f);
        // The apron is 8 m long and starts at the wall, so its centre lies half the depth plus 4 m
        // out.
        EXPECT_FLOAT_EQ(apron.centre.y, c.size.y / 2.0f + 4.0f);
    }
    EXPECT_EQ(rotateByYaw({1.0f, 0.0f}, 1.5707963f), glm::vec2(0.0f, -1.0f));  // quarter turns are exact
    BuildingDef pad  = footprint(8.0f, 8.0f);
    pad.RepairSpot   = {2.0f, 3.0f, 5.0f};  // x, height, z in the structure's frame
    // The quarter turn takes the offset x 2, z 5 to x 5, z -2, giving 10 + 5 = 15 and 20 - 2 = 18.
    // Heights simply add: 1 + 3 = 4.
    EXPECT_EQ(defOffsetPoint({10.0f, 1.0f, 20.0f, 1.5707963f}, pad), glm::vec3(15.0f, 4.0f, 18.0f));
}

// Stamping then releasing every shipped structure leaves the grid as it was.
TEST(Footprint, StampAndReleaseOfEveryShippedStructureRestoreOccupancy) {
    Rules       rules;
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules, test::shippedDataDir(), error)) << error;
    ASSERT_GT(rules.buildings.size(), 10u);
    NavGrid grid;
    grid.build(test::buildFlatTerrain(96, 80), {});
    const std::vector<int16_t> before = grid.occupancy;
    // The seed must not be 0, because the shift and xor steps below would then yield 0 forever.
    uint32_t                   roll   = 12345u;
    // Yields values from 0 up to but not including 1, so next() * 4 truncates to 0..3 and next() *
    // 360 to 0..359.
    auto next = [&roll] {
        roll ^= roll << 13;
        roll ^= roll >> 17;
        roll ^= roll << 5;
        return static_cast<float>(roll % 100000u) / 100000.0f;
    };
    struct Placed {
        // Points into rules.buildings, which must stay unchanged until the releases are done.
        const BuildingDef* def;
        glm::vec2          at;
        float              yaw;
    };
    std::vector<Placed> placed;
    for (const BuildingDef& def : rules.buildings) {
        for (int pose = 0; pose < 4; ++pose) {
            // Some poses hang over the map's edge on purpose.
            const int32_t rotation = def.FreeTurn ? static_cast<int32_t>(next() * 360.0f) : static_cast<int32_t>(next() * 4.0f);
            const float   yaw      = def.Civilian ? next() * kTwoPi : rotationToYaw(def, rotation);
            const glm::vec2 at(next() * 200.0f - 4.0f, next() * 170.0f - 4.0f);
            grid.stampFootprint(def, at, yaw, +1);
            placed.push_back({&def, at, yaw});
        }
    }
    // Without this the final comparison would also pass if stamping did nothing.
    EXPECT_NE(grid.occupancy, before);
    // A release has to repeat the definition, place and heading of its stamp exactly, which is why
    // the poses were stored.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) grid.stampFootprint(*it->def, it->at, it->yaw, -1);
    EXPECT_EQ(grid.occupancy, before);
}

}  // namespace
}  // namespace bkn
