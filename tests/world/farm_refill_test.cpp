// A drawn farm outline cut into a grid of fields, and the polygon cuts that do it.

#include "world/farm_refill.h"

#include "data/wildlife_defs.h"
#include "world/polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace bkn {
namespace {

std::vector<MapPoint> refillRectangle(float length, float width, float angle = 0.0f, MapPoint at = {0.0f, 0.0f}) {
    const float c = std::cos(angle), s = std::sin(angle);
    const MapPoint corners[] = {{0.0f, 0.0f}, {length, 0.0f}, {length, width}, {0.0f, width}};
    std::vector<MapPoint> out;
    for (const MapPoint& p : corners) out.push_back({at.x + c * p.x - s * p.z, at.z + s * p.x + c * p.z});
    return out;
}

float refillArea(const std::vector<MapPoint>& points) {
    float sum = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const MapPoint& a = points[i];
        const MapPoint& b = points[(i + 1) % points.size()];
        sum += a.x * b.z - a.z * b.x;
    }
    return std::fabs(sum) / 2.0f;
}

struct RefillData {
    RecordList<FieldTypeDef> types;
    FarmlandSettings         settings;

    RefillData() {
        types.add("Wheat").Weight = 2.0f;
        types.add("Barley").Weight = 1.0f;
    }
};

bool sameRefilledFields(const std::vector<FarmlandField>& a, const std::vector<FarmlandField>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].z != b[i].z || a[i].halfLength != b[i].halfLength ||
            a[i].halfWidth != b[i].halfWidth || a[i].angle != b[i].angle || a[i].crop != b[i].crop ||
            a[i].variation != b[i].variation || a[i].shape != b[i].shape)
            return false;
    return true;
}

// The inset outline must be 4 m wide: a farm narrower than 2 (Margin + 1) + 4 m holds nothing.
TEST(FarmRefill, AnOutlineNarrowerThanTheInsetMinimumGivesNoFields) {
    struct Case {
        float  margin;
        float  width;
        size_t fields;
    };
    const Case cases[] = {
        {3.0f, 11.9f, 0}, {3.0f, 12.2f, 1}, {5.0f, 15.9f, 0}, {5.0f, 16.2f, 1}, {0.0f, 5.9f, 0}, {0.0f, 6.2f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "margin " << c.margin << ", width " << c.width);
        RefillData data;
        data.settings.Margin = c.margin;
        const std::vector<FarmlandField> fields =
            layOutFarmFields(refillRectangle(190.0f, c.width, 0.3f, {50.0f, 80.0f}), data.types, data.settings, 9u);
        ASSERT_EQ(fields.size(), c.fields);
        for (const FarmlandField& f : fields) EXPECT_LT(f.halfWidth, 3.2f);
    }
}

TEST(FarmRefill, NothingWithoutThreePointsOrFieldTypes) {
    RefillData data;
    EXPECT_TRUE(layOutFarmFields({{0.0f, 0.0f}, {300.0f, 0.0f}}, data.types, data.settings, 1u).empty());
    const RecordList<FieldTypeDef> none;
    EXPECT_TRUE(layOutFarmFields(refillRectangle(300.0f, 100.0f), none, data.settings, 1u).empty());
    // An outline wider than any map comes from a broken file; one of NaN too.
    EXPECT_TRUE(layOutFarmFields(refillRectangle(3e7f, 100.0f), data.types, data.settings, 1u).empty());
    EXPECT_TRUE(layOutFarmFields({{0.0f, 0.0f}, {NAN, 0.0f}, {0.0f, 90.0f}}, data.types, data.settings, 1u).empty());
}

// 40 m by 600 m at 0.5 rad: inset 32 m by 592 m, one row cut into four
// columns of (592 - 3 x 3) / 4 m, each along the farm's longest edge.
TEST(FarmRefill, ALongThinFarmGivesOneRowOfColumns) {
    RefillData data;
    const std::vector<MapPoint> outline = refillRectangle(600.0f, 40.0f, 0.5f, {100.0f, 100.0f});
    const std::vector<FarmlandField> fields = layOutFarmFields(outline, data.types, data.settings, 4u);
    ASSERT_EQ(fields.size(), 4u);
    const float column = (592.0f - 9.0f) / 4.0f;
    const Polygon farm{outline};
    for (size_t i = 0; i < fields.size(); ++i) {
        const FarmlandField& f = fields[i];
        SCOPED_TRACE(i);
        EXPECT_NEAR(f.angle, 0.5f, 1e-5f);
        EXPECT_NEAR(f.halfLength, column / 2.0f + 0.5f, 1e-3f);
        EXPECT_NEAR(f.halfWidth, 16.5f, 1e-3f);
        EXPECT_EQ(f.trackPlus + f.trackMinus, 0);
        EXPECT_FALSE(f.clipMaxX > f.clipMinX);
        ASSERT_EQ(f.shape.size(), 4u);
        EXPECT_NEAR(refillArea(f.shape), column * 32.0f, 0.5f);
        for (const MapPoint& p : f.shape) EXPECT_LT(polygonSignedDistance(outline, p), -3.99f);
        EXPECT_TRUE(farm.contains({f.x, f.z}));
        // Columns follow each other along the farm, a margin apart.
        if (i > 0) {
            const float step = std::hypot(f.x - fields[i - 1].x, f.z - fields[i - 1].z);
            EXPECT_NEAR(step, column + 3.0f, 1e-2f);
        }
    }
}

// Rows are about 1.4 times the mean field width; a cell cut shorter than its
// row is wide runs across the farm instead.
TEST(FarmRefill, ACellWiderThanLongTurnsNinetyDegrees) {
    struct Case {
        const char* what;
        float       length, width;  // of the farm
        FloatRange  fieldWidth, fieldLength;
        size_t      fields;
        float       angle;
        float       halfLength, halfWidth;
    };
    const Case cases[] = {
        // inset 242 x 142: one row 142 wide, three columns of 78.67 m
        {"wide rows", 250.0f, 150.0f, {80.0f, 120.0f}, {50.0f, 60.0f}, 3, 1.5707963f, 71.5f, 39.83f},
        // inset 392 x 142: three rows of 45.33 m, three columns of 128.67 m
        {"narrow rows", 400.0f, 150.0f, {22.0f, 45.0f}, {50.0f, 120.0f}, 9, 0.0f, 64.83f, 23.17f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefillData data;
        data.settings.FieldWidth = c.fieldWidth;
        data.settings.FieldLength = c.fieldLength;
        const std::vector<FarmlandField> fields =
            layOutFarmFields(refillRectangle(c.length, c.width), data.types, data.settings, 77u);
        ASSERT_EQ(fields.size(), c.fields);
        for (const FarmlandField& f : fields) {
            EXPECT_FLOAT_EQ(f.angle, c.angle);
            EXPECT_NEAR(f.halfLength, c.halfLength, 0.01f);
            EXPECT_NEAR(f.halfWidth, c.halfWidth, 0.01f);
            EXPECT_GE(f.halfLength, f.halfWidth);
        }
    }
}

// An L: the bottom 300 x 57.5 m, an arm 40 m wide up to 200 m. Inset by 4 m,
// four rows of 45.75 m; the second row crosses the bottom part's last 0.75 m,
// whose right-hand column (108 m2) is below the smallest field and stays empty.
TEST(FarmRefill, ConcaveOutlinesGiveClippedPiecesAndGapsWhereTheyAreSmall) {
    RefillData data;
    const std::vector<MapPoint> outline = {{0.0f, 0.0f},   {300.0f, 0.0f}, {300.0f, 57.5f},
                                           {40.0f, 57.5f}, {40.0f, 200.0f}, {0.0f, 200.0f}};
    const std::vector<FarmlandField> fields = layOutFarmFields(outline, data.types, data.settings, 3u);
    ASSERT_EQ(fields.size(), 5u);
    // Row 0: two columns over the bottom part.
    EXPECT_EQ(fields[0].shape.size(), 4u);
    EXPECT_EQ(fields[1].shape.size(), 4u);
    EXPECT_GT(fields[1].x, 150.0f);
    // Row 1: the arm with the sliver of the bottom part, one piece of six corners.
    EXPECT_EQ(fields[2].shape.size(), 6u);
    EXPECT_NEAR(refillArea(fields[2].shape), 32.0f * 45.75f + 112.5f * 0.75f, 1.0f);
    for (const FarmlandField& f : fields) {
        EXPECT_FALSE(f.x > 150.0f && f.z > 50.0f) << f.x << " " << f.z;
        for (const MapPoint& p : f.shape) EXPECT_LT(polygonSignedDistance(outline, p), -3.99f);
    }
    // Rows 2 and 3: the arm alone, 32 m along by 45.75 m across, turned.
    EXPECT_FLOAT_EQ(fields[3].angle, 1.5707963f);
    EXPECT_FLOAT_EQ(fields[4].angle, 1.5707963f);
}

TEST(FarmRefill, TheSameOutlineDataAndSeedGiveTheSameFieldsAndCropsFollowTheWeights) {
    RefillData data;
    const std::vector<MapPoint> outline = refillRectangle(700.0f, 260.0f, 1.1f, {40.0f, 900.0f});
    const std::vector<FarmlandField> a = layOutFarmFields(outline, data.types, data.settings, 12345u);
    const std::vector<FarmlandField> b = layOutFarmFields(outline, data.types, data.settings, 12345u);
    ASSERT_GT(a.size(), 10u);
    EXPECT_TRUE(sameRefilledFields(a, b));
    const std::vector<FarmlandField> other = layOutFarmFields(outline, data.types, data.settings, 54321u);
    ASSERT_EQ(other.size(), a.size());
    EXPECT_FALSE(sameRefilledFields(a, other));  // same cells, other crops and shades

    // A weight of zero or below is never chosen.
    RefillData weighted;
    weighted.types.add("Fallow").Weight = 0.0f;
    weighted.types.add("Rape").Weight = -2.0f;
    weighted.types.add("Oats").Weight = 1.0f;
    weighted.types[0].Weight = 0.0f;
    weighted.types[1].Weight = -1.0f;
    for (const FarmlandField& f : layOutFarmFields(outline, weighted.types, weighted.settings, 8u))
        EXPECT_EQ(f.crop, 4);
    int32_t shades = 0;
    for (size_t i = 1; i < a.size(); ++i) shades += a[i].variation != a[0].variation;
    EXPECT_GT(shades, 0);
}

// ---------------------------------------------------------------------------
// The cuts
// ---------------------------------------------------------------------------

TEST(PolygonCuts, InsetMovesEveryCornerInwardsWhicheverTheWinding) {
    const std::vector<MapPoint> square = {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}};
    std::vector<MapPoint> clockwise(square.rbegin(), square.rend());
    for (const std::vector<MapPoint>& outline : {square, clockwise}) {
        const std::vector<MapPoint> inner = insetPolygon(outline, 2.0f);
        ASSERT_EQ(inner.size(), 4u);
        for (const MapPoint& p : inner)
            for (const float v : {p.x, p.z}) EXPECT_NEAR(std::fabs(v - 5.0f), 3.0f, 1e-4f) << p.x << " " << p.z;
        EXPECT_NEAR(refillArea(inner), 36.0f, 1e-3f);
    }
    // A sharp spike moves at most three times the distance.
    const std::vector<MapPoint> spike = {{0.0f, 0.0f}, {100.0f, 0.0f}, {0.0f, 1.0f}};
    for (const MapPoint& p : insetPolygon(spike, 1.0f)) {
        const float moved =
            std::min({std::hypot(p.x, p.z), std::hypot(p.x - 100.0f, p.z), std::hypot(p.x, p.z - 1.0f)});
        EXPECT_LE(moved, 3.0001f);
    }
}

TEST(PolygonCuts, ASlabKeepsThePartBetweenItsBoundsOrNothing) {
    const std::vector<MapPoint> square = {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}};
    struct Case {
        glm::vec2 axis;
        float     low, high;
        float     area;  // 0: empty
    };
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {{1.0f, 0.0f}, 2.0f, 5.0f, 30.0f},    {{0.0f, 1.0f}, -5.0f, 4.0f, 40.0f}, {{1.0f, 0.0f}, 11.0f, 20.0f, 0.0f},
        {{1.0f, 0.0f}, -9.0f, -1.0f, 0.0f},   {{1.0f, 0.0f}, 5.0f, 2.0f, 0.0f},   {{r, r}, 0.0f, r * 10.0f, 50.0f},
        {{1.0f, 0.0f}, -1.0f, 20.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis.x << "," << c.axis.y << " " << c.low << ".." << c.high);
        const std::vector<MapPoint> slab = clipPolygonSlab(square, c.axis, c.low, c.high);
        if (c.area == 0.0f) {
            EXPECT_TRUE(slab.empty());
            continue;
        }
        ASSERT_GE(slab.size(), 3u);
        EXPECT_NEAR(refillArea(slab), c.area, 1e-3f);
        for (const MapPoint& p : slab) {
            const float d = c.axis.x * p.x + c.axis.y * p.z;
            EXPECT_GE(d, c.low - 1e-4f);
            EXPECT_LE(d, c.high + 1e-4f);
        }
    }
    // One half plane, either side.
    EXPECT_NEAR(refillArea(clipPolygonHalfPlane(square, {0.0f, 1.0f}, 7.0f, 1.0f)), 30.0f, 1e-4f);
    EXPECT_NEAR(refillArea(clipPolygonHalfPlane(square, {0.0f, 1.0f}, 7.0f, -1.0f)), 70.0f, 1e-4f);
}

}  // namespace
}  // namespace bkn
