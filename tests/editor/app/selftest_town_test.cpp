// The town and road steps' own checks: the street the lamps go on, the look a
// moved town building keeps, and its navigation cells following it.

#include "editor/app/selftest_town_local.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn::selftest_town_test {

using selftest_town::cellsFollow;
using selftest_town::longestStreet;
using selftest_town::positionStyleHash;

// The road runs level along x from x = 100, so its length is the given one up to float rounding.
// The length check below allows 0.05 for that.
RoadPath straight(const RoadKind kind, const float length) {
    RoadPath road;
    road.kind = kind;
    road.points = {{100.0f, 50.0f}, {100.0f + length, 50.0f}};
    return road;
}

// A road of one point has no length and counts as no street. Railways are passed over by kind,
// however long: 60 m of country road wins against 500 m and 400 m of track.
TEST(SelftestTown, LongestStreetSkipsRailwaysAndTakesTheFirstOfEqualOnes) {
    RoadPath dot;
    dot.points = {{10.0f, 10.0f}};
    struct Case {
        std::string           name;
        std::vector<RoadPath> roads;
        bool                  found;
        size_t                index;
        float                 length;
    };
    const std::vector<Case> cases = {
        {"no roads", {}, false, 0, 0.0f},
        {"a railway only", {straight(RoadKind::Rail, 300.0f)}, false, 0, 0.0f},
        {"a road of one point", {dot}, false, 0, 0.0f},
        {"the longer second", {straight(RoadKind::Country, 80.0f), straight(RoadKind::Track, 120.0f)}, true, 1, 120.0f},
        {"equal: the first", {straight(RoadKind::Country, 90.0f), straight(RoadKind::Country, 90.0f)}, true, 0, 90.0f},
        {"a longer railway passed over",
         {straight(RoadKind::RailDouble, 500.0f), straight(RoadKind::Country, 60.0f),
          straight(RoadKind::RailElectric, 400.0f)},
         true, 1, 60.0f},
    };
    for (const Case& c : cases) {
        // No case expects 99 or -1, so a true result that leaves either output unwritten fails
        // below. After a false result the outputs are not looked at.
        size_t index = 99;
        float  length = -1.0f;
        EXPECT_EQ(longestStreet(c.roads, index, length), c.found) << c.name;
        if (!c.found) continue;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_NEAR(length, c.length, 0.05f) << c.name;
    }
}

TEST(SelftestTown, PositionStyleHashIsTheQuarterMetreHashOrOne) {
    struct Case {
        glm::vec2 point;
        uint32_t  expected;
    };
    // Each coordinate is multiplied by 4 and cut toward zero before hashing: -0.3 gives -1.2 and
    // then -1, where rounding down would give -2. A hash of 0 is replaced by 1.
    const std::vector<Case> cases = {
        {{0.0f, 0.0f}, 1u},                  // both products 0: equal, so 1
        {{1.0f, 0.25f}, 280793579u},         // 4 x 73856093 xor 1 x 19349663
        {{-0.3f, 0.0f}, 4221111203u},        // -1 x 73856093 wraps in 32 bits
        {{100.6f, 37.9f}, 1200400323u},      // truncated: 402 and 151
    };
    for (const Case& c : cases)
        EXPECT_EQ(positionStyleHash(c.point), c.expected) << c.point.x << " " << c.point.y;
}

TEST(SelftestTown, CellsFollowTheMovedBuilding) {
    // 4 x 3 cells; cells 5, 6 and 9 occupied.
    NavGrid nav;
    // Twelve entries make the valid cells 0 to 11, so cell 12 in the cases is the first one past
    // the end.
    nav.width = 4;
    nav.depth = 3;
    nav.occupancy.assign(12, 0);
    for (const int32_t cell : {5, 6, 9}) nav.occupancy[static_cast<size_t>(cell)] = 1;
    struct Case {
        std::string          name;
        std::vector<int32_t> was, now;
        bool                 follow;
    };
    // An old cell has to be free only if the building no longer covers it: from {5, 1} to {5, 6},
    // cell 5 may stay occupied and just cell 1 is tested. Cell 9 is left behind but still
    // occupied, so that case fails. Unchanged cells fail too, since nothing has moved.
    const std::vector<Case> cases = {
        {"moved onto occupied cells, the old ones free", {0, 1}, {5, 6}, true},
        {"overlapping the old cells", {5, 1}, {5, 6}, true},
        {"nothing covered now", {0, 1}, {}, false},
        {"the same cells", {5, 6}, {5, 6}, false},
        {"a new cell not occupied", {0}, {5, 7}, false},
        {"an old cell still occupied", {9, 1}, {5, 6}, false},
        {"a cell beyond the grid", {0}, {5, 12}, false},
        {"a negative cell", {0}, {-1, 5}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(cellsFollow(nav, c.was, c.now), c.follow) << c.name;
}

}  // namespace bkn::selftest_town_test
