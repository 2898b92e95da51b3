/*
 * Checks resamplePolyline, which turns a few drawn points into a curve of closely spaced ones. The
 * tests cover exact ends, the largest gap between samples, the bend at the start of a closed path,
 * paths too short to resample, and a bounded point count when the step or the points are unusable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/polyline.h"

namespace bkn {
namespace {

// Hands back a reference to its argument, so a braced list passed in lives only until the calling
// statement ends; the result must not be kept.
const std::vector<MapPoint>& pathOf(const std::vector<MapPoint>& points) { return points; }

float gap(const MapPoint& a, const MapPoint& b) { return std::hypot(b.x - a.x, b.z - a.z); }

// Compares exactly, since drawn points are expected back without rounding.
bool contains(const std::vector<MapPoint>& points, const MapPoint& p) {
    for (const MapPoint& q : points) {
        if (q.x == p.x && q.z == p.z) return true;
    }
    return false;
}

TEST(ResamplePolyline, KeepsEndsAndSpacing) {
    struct Case {
        std::string           name;
        std::vector<MapPoint> points;
        float                 step;
    };
    // In the uneven case the first two points are 0.5 apart, well under the step of 3, yet both
    // must appear. The square ends 0.005 from its start and not quite on it.
    const Case cases[] = {
        {"straight pair", {{0.0f, 0.0f}, {21.0f, 0.0f}}, 2.0f},
        {"corner", {{0.0f, 0.0f}, {40.0f, 0.0f}, {40.0f, 30.0f}}, 2.0f},
        {"zigzag", {{0.0f, 0.0f}, {10.0f, 8.0f}, {20.0f, -8.0f}, {30.0f, 8.0f}, {41.5f, 0.25f}}, 2.0f},
        {"uneven spacing", {{5.0f, 5.0f}, {5.5f, 5.0f}, {80.0f, 12.0f}, {81.0f, 13.0f}}, 3.0f},
        {"closed square", {{0.0f, 0.0f}, {30.0f, 0.0f}, {30.0f, 30.0f}, {0.0f, 30.0f}, {0.0f, 0.005f}}, 2.0f},
        {"repeated point", {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 5.0f}}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MapPoint> out = resamplePolyline(pathOf(c.points), c.step);
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out.front().x, c.points.front().x);
        EXPECT_EQ(out.front().z, c.points.front().z);
        EXPECT_EQ(out.back().x, c.points.back().x);
        EXPECT_EQ(out.back().z, c.points.back().z);
        float longest = 0.0f;
        for (size_t i = 1; i < out.size(); ++i) longest = std::max(longest, gap(out[i - 1], out[i]));
        // Spacing along a curve is approximate, so 5 percent is allowed: a step of 2 may give gaps
        // up to 2.1.
        EXPECT_LE(longest, c.step * 1.05f);
        // The curve runs through every drawn point.
        for (const MapPoint& p : c.points) EXPECT_TRUE(contains(out, p) || gap(p, c.points.back()) < 0.01f);
    }
}

TEST(ResamplePolyline, ClosedPathRoundsItsStartCorner) {
    // Open, the start leaves straight along the first segment; closed, the
    // curve also bends through the first point, so the second sample leaves the x axis.
    const std::vector<MapPoint> square = {{0.0f, 0.0f}, {30.0f, 0.0f}, {30.0f, 30.0f}, {0.0f, 30.0f}, {0.0f, 0.0f}};
    const std::vector<MapPoint> closed = resamplePolyline(pathOf(square), 2.0f);
    std::vector<MapPoint> openPoints = square;
    // Moving only the last point 1 away from the start opens the path and leaves the other corners
    // as they were.
    openPoints.back() = {0.0f, 1.0f};
    const std::vector<MapPoint> open = resamplePolyline(pathOf(openPoints), 2.0f);
    ASSERT_GE(closed.size(), 3u);
    // The closed curve arrives from (0, 30) and leaves towards (30, 0), so at the start it is
    // heading into negative z.
    EXPECT_LT(closed[1].z, -0.5f);
    EXPECT_GT(open[1].z, -0.2f);
}

TEST(ResamplePolyline, ShortPathsComeBackUnchanged) {
    // With fewer than two points there is no segment to sample.
    EXPECT_TRUE(resamplePolyline(pathOf({}), 2.0f).empty());
    const std::vector<MapPoint> one = resamplePolyline(pathOf({{3.0f, 4.0f}}), 2.0f);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].x, 3.0f);
    EXPECT_EQ(one[0].z, 4.0f);
}

TEST(ResamplePolyline, HostileInputStaysBounded) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string           name;
        std::vector<MapPoint> points;
        float                 step;
        size_t                atMost;
    };
    // For the far pair a step of 2 would mean about 1e9 points, so the limit of 4000010 shows that
    // the count is capped at the cost of spacing. The NaN lies in the middle of its path, which
    // lets both ends still be compared.
    const Case cases[] = {
        {"zero step", {{0.0f, 0.0f}, {10.0f, 0.0f}}, 0.0f, 1002},
        {"NaN step", {{0.0f, 0.0f}, {10.0f, 0.0f}}, nan, 1002},
        {"NaN point", {{0.0f, 0.0f}, {nan, 3.0f}, {10.0f, 0.0f}}, 2.0f, 100},
        {"far apart", {{-1e9f, 0.0f}, {1e9f, 0.0f}}, 2.0f, 4000010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MapPoint> out = resamplePolyline(pathOf(c.points), c.step);
        EXPECT_LE(out.size(), c.atMost);
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out.front().x, c.points.front().x);
        EXPECT_EQ(out.back().x, c.points.back().x);
    }
}

}  // namespace
}  // namespace bkn
