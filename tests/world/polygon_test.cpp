/*
 * Checks point-in-polygon, signed distance and area on small outlines whose answers can be worked
 * out by hand. Containment and distance are tested together because the distance takes its sign
 * from the same inside rule: negative inside, positive outside. Outlines are lists of points
 * closed from last to first, in either winding, and lists of fewer than three points have to be
 * handled as well.
 */
#include "world/polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace bkn {
namespace {

TEST(Polygon, InsideAndDistanceFollowOneCrossingRuleInEitherWinding) {
    const std::vector<MapPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<MapPoint> reversed(square.rbegin(), square.rend());  // clockwise
    struct Case {
        MapPoint p;
        bool     inside;
        float    distance;  // signed
    };
    const Case cases[] = {
        {{5, 5}, true, -5.0f},
        {{2, 7}, true, -2.0f},
        {{15, 5}, false, 5.0f},
        {{13, 14}, false, 5.0f},
        // On the outline: a vertex at the point's height counts as below it.
        {{5, 0}, true, -0.0f},
        {{0, 5}, true, -0.0f},
        {{5, 10}, false, 0.0f},
        {{10, 5}, false, 0.0f},
        {{-5, 0}, false, 5.0f},
        {{-5, 10}, false, 5.0f},
    };
    // Both windings have to give the same answers, including for points that lie exactly on the
    // outline.
    for (const std::vector<MapPoint>* outline : {&square, &reversed}) {
        const Polygon polygon{*outline};
        for (const Case& c : cases) {
            EXPECT_EQ(polygon.contains(c.p), c.inside) << c.p.x << " " << c.p.z;
            const float d = polygonSignedDistance(*outline, c.p);
            EXPECT_FLOAT_EQ(d, c.distance) << c.p.x << " " << c.p.z;
            // EXPECT_FLOAT_EQ takes -0 and 0 as equal, so the sign bit is compared on its own. It
            // shows on which side a point on the outline is counted.
            EXPECT_EQ(std::signbit(d), std::signbit(c.distance)) << c.p.x << " " << c.p.z;
        }
    }
}

TEST(Polygon, ConcaveOutlineLeavesItsNotchOutside) {
    // An L: the square 0..10 without its upper right quarter.
    const Polygon l{{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}};
    struct Case {
        MapPoint p;
        bool     inside;
        float    distance;
    };
    // (8, 8) is in the notch, 3 m from both of its edges at 5. (2, 8) is inside and 2 m from the
    // outer edges, nearer than the notch at x = 5.
    const Case cases[] = {{{2, 8}, true, -2.0f}, {{8, 2}, true, -2.0f}, {{8, 8}, false, 3.0f}, {{6, 6}, false, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(l.contains(c.p), c.inside) << c.p.x << " " << c.p.z;
        EXPECT_FLOAT_EQ(polygonSignedDistance(l.points, c.p), c.distance) << c.p.x << " " << c.p.z;
    }
}

// With no inside, the distance stays positive on both sides of a two-point line. Past the line's
// end it is measured to the end point: from (13, 4) to (10, 0) is 5. An empty outline gives 1e30,
// farther than any real point.
TEST(Polygon, OutlinesOfFewerThanThreePointsAreNeverInside) {
    struct Case {
        std::vector<MapPoint> points;
        MapPoint              p;
        float                 distance;
    };
    const Case cases[] = {
        {{}, {1, 1}, 1e30f},
        {{{3, 4}}, {0, 0}, 5.0f},
        {{{0, 0}, {10, 0}}, {5, 3}, 3.0f},
        {{{0, 0}, {10, 0}}, {5, -3}, 3.0f},
        {{{0, 0}, {10, 0}}, {13, 4}, 5.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Polygon{c.points}.contains(c.p)) << c.points.size();
        EXPECT_FLOAT_EQ(polygonSignedDistance(c.points, c.p), c.distance) << c.points.size();
    }
}

TEST(Polygon, AreaIsTheSameInEitherWindingAndNoneBelowThreePoints) {
    struct Case {
        std::vector<MapPoint> points;
        float                 area;
    };
    const Case cases[] = {
        {{{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 5000.0f},
        {{{0, 50}, {100, 50}, {100, 0}, {0, 0}}, 5000.0f},
        {{{0, 0}, {30, 0}, {0, 40}}, 600.0f},
        {{{0, 0}, {10, 10}}, 0.0f},
        {{}, 0.0f},
    };
    // The winding's sign is dropped, so the rectangle gives 5000 both ways. The triangle gives 30
    // * 40 / 2 = 600.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(polygonArea(c.points), c.area) << c.points.size();
}

}  // namespace
}  // namespace bkn
