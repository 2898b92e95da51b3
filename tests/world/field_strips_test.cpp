// Zones cut into strips of fields: the tracks two neighbours share, drawn
// farms, the noise and the random drop, how far a field's cells climb, and the
// infill of painted ground.

#include "world/field_strips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "field_test_ground.h"
#include "world/polygon.h"

namespace bkn {
namespace {

using test::FieldGround;
using test::suitedContext;

bool sameClip(const FarmlandField& f, const WorldRect& r) {
    return f.clipMinX == r.minX && f.clipMinZ == r.minZ && f.clipMaxX == r.maxX && f.clipMaxZ == r.maxZ;
}

// The gap between two neighbouring strips hashes one value: a track along it
// shows on both fields' facing sides or on neither.
TEST(FieldStrips, TwoFieldsAcrossAGapShareATrackOrNone) {
    FieldGround g(300);  // 600 m
    g.settings.Coverage = 1.0f;
    g.settings.TrackChance = 0.5f;
    const FarmlandLayout layout = g.layOut();
    const float margin = g.settings.Margin;
    int32_t pairs = 0, shared = 0;
    for (const FarmlandField& a : layout.fields)
        for (const FarmlandField& b : layout.fields) {
            if (&a == &b || a.angle != b.angle) continue;
            const float c = std::cos(a.angle), s = std::sin(a.angle);
            const float dx = b.x - a.x, dz = b.z - a.z;
            const float across = c * dz - s * dx, along = c * dx + s * dz;
            // b's -width side faces a's +width side across one Margin.
            if (std::fabs(across - (a.halfWidth + b.halfWidth + margin)) > 0.01f) continue;
            if (std::fabs(along) >= a.halfLength + b.halfLength) continue;
            ++pairs;
            EXPECT_EQ(a.trackPlus, b.trackMinus) << a.x << " " << a.z << " / " << b.x << " " << b.z;
            shared += a.trackPlus;
        }
    EXPECT_GT(pairs, 40);
    EXPECT_GT(shared, 5) << "some gaps have a track";
    EXPECT_LT(shared, pairs - 5) << "some have none";
}

// Open country: the noise thins the fields out, and one candidate in about
// twelve that it lets through is dropped at random. Crops follow their weights.
TEST(FieldStrips, NoiseAndTheRandomDrop) {
    FieldGround g(500);  // 1000 m
    g.settings.Coverage = 1.0f;  // the noise never exceeds 1.2: only the draw drops
    const FarmlandLayout open = g.layOut();
    ASSERT_GT(open.candidates, 500);
    const float dropped = float(open.outsideRegions) / float(open.candidates);
    EXPECT_GT(dropped, 0.05f);
    EXPECT_LT(dropped, 0.11f);
    int32_t wheat = 0;
    for (const FarmlandField& f : open.fields) wheat += f.crop == 0 ? 1 : 0;
    const float share = float(wheat) / float(open.fields.size());
    EXPECT_GT(share, 0.58f) << "wheat weighs 2, barley 1";
    EXPECT_LT(share, 0.76f);

    g.settings.Coverage = 0.3f;
    const FarmlandLayout sparse = g.layOut();
    EXPECT_EQ(sparse.candidates, open.candidates) << "the same strips are cut";
    EXPECT_GT(sparse.outsideRegions, 3 * open.outsideRegions);
    EXPECT_GT(sparse.fields.size(), 10u);
}

// A zone-grid field whose centre or end lies in a drawn farm is dropped; the
// farm is cut into fields of its own, along its longest edge.
TEST(FieldStrips, DrawnFarmsTakeTheirOwnFields) {
    FieldGround g(200);  // 400 m
    g.settings.Coverage = 1.0f;
    g.farms.push_back({.outline = {{120, 100}, {300, 130}, {290, 290}, {110, 270}}});
    const Polygon   farm{g.farms[0].outline};
    const WorldRect box{.minX = 110, .minZ = 100, .maxX = 300, .maxZ = 290};
    const FarmlandLayout layout = g.layOut();
    int32_t own = 0;
    for (const FarmlandField& f : layout.fields) {
        const float c = std::cos(f.angle), s = std::sin(f.angle);
        if (sameClip(f, box)) {
            ++own;
            EXPECT_FLOAT_EQ(f.angle, std::atan2(30.0f, 180.0f)) << "along the longest edge";
            continue;
        }
        EXPECT_FALSE(farm.contains({f.x, f.z}));
        EXPECT_FALSE(farm.contains({f.x + c * f.halfLength, f.z + s * f.halfLength}));
        EXPECT_FALSE(farm.contains({f.x - c * f.halfLength, f.z - s * f.halfLength}));
    }
    EXPECT_GT(own, 3);
    EXPECT_GT(layout.outsideRegions, 0);
}

// A farm's fields keep Margin inside its outline, cell by cell.
TEST(FieldStrips, FarmFieldCellsKeepTheMarginFromTheOutline) {
    FieldGround g(100);
    g.farms.push_back({.outline = {{50, 50}, {150, 50}, {150, 150}, {50, 150}}});
    FarmlandLayout  layout;
    const FarmlandContext context = suitedContext(g, layout);
    FieldZone zone;
    zone.x = zone.z = 100.0f;
    zone.halfLength = zone.halfWidth = 50.0f;
    zone.clipMinX = zone.clipMinZ = 50.0f;
    zone.clipMaxX = zone.clipMaxZ = 150.0f;
    zone.outline = &g.farms[0].outline;
    zone.id = 100000;
    FarmlandField field;
    field.x = field.z = 100.0f;
    field.halfLength = field.halfWidth = 49.0f;
    const FieldRaster raster = rasterizeZoneField(context, field, zone);
    ASSERT_EQ(raster.along, 50);
    ASSERT_EQ(raster.across, 50);
    // Cells at 51, 53 ... 149: those from 53 to 147 keep 3 m from the edges.
    EXPECT_EQ(raster.filled, 48 * 48);
    for (int32_t j = 0; j < raster.across; ++j)
        for (int32_t i = 0; i < raster.along; ++i) {
            const MapPoint p{51.0f + 2.0f * float(i), 51.0f + 2.0f * float(j)};
            if (raster.cells[size_t(i + j * raster.along)] == 0) continue;
            EXPECT_LE(polygonSignedDistance(g.farms[0].outline, p), -g.settings.Margin) << p.x << " " << p.z;
        }
}

// A generated field climbs at most 1.4 m from one 2 m cell to the next and
// strays at most 2 m from its seed cell's height; a hand-placed one follows the ground.
TEST(FieldStrips, CellsStopAtStepsAndFarFromTheSeedHeight) {
    struct Case {
        const char*                        name;
        std::function<float(float, float)> height;
        int32_t                            zoneFilled;   // of 41 x 21
        int32_t                            fixedFilled;
    };
    const Case cases[] = {
        {"flat", [](float, float) { return 5.0f; }, 41 * 21, 41 * 21},
        {"a step of 1.5 m beyond x 111", [](float x, float) { return x > 111.0f ? 6.5f : 5.0f; }, 26 * 21, 41 * 21},
        {"a step of 1.3 m", [](float x, float) { return x > 111.0f ? 6.3f : 5.0f; }, 41 * 21, 41 * 21},
        {"two steps of 1.2 m", [](float x, float) { return x > 111.0f ? (x > 121.0f ? 7.4f : 6.2f) : 5.0f; },
         31 * 21, 41 * 21},
        {"a slope of 0.25 m a metre", [](float x, float) { return 5.0f + 0.25f * x; }, 9 * 21, 41 * 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldGround g(100);
        g.shape(c.height);
        FarmlandLayout  layout;
        const FarmlandContext context = suitedContext(g, layout);
        FieldZone zone;
        zone.generated = 1;
        zone.clipMaxX = zone.clipMaxZ = 200.0f;
        FarmlandField field;
        field.x = field.z = 100.0f;
        field.halfLength = 40.0f;
        field.halfWidth = 20.0f;
        const FieldRaster raster = rasterizeZoneField(context, field, zone);
        ASSERT_EQ(raster.along, 41);
        ASSERT_EQ(raster.across, 21);
        EXPECT_EQ(raster.filled, c.zoneFilled);
        EXPECT_EQ(rasterizeFixedField(context, field).filled, c.fixedFilled);
    }
}

// Painted farmland the zones left empty is filled where a field of at least
// 0.4 x the shortest length by 0.5 x the narrowest width fits; a seed too
// cramped for that is tried once.
TEST(FieldStrips, InfillNeedsRoomForTheSmallestField) {
    struct Case {
        const char* name;
        float       bandWidth;  // m of good ground across x, from x = 100
        bool        filled;
    };
    const Case cases[] = {{"a band 10 m wide", 10.0f, false}, {"a band 60 m wide", 60.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldGround g(150);
        FarmlandLayout  layout;
        FarmlandContext context = suitedContext(g, layout);
        context.farmRegions = true;
        for (int32_t j = 0; j < context.n; ++j)
            for (int32_t i = 0; i < context.n; ++i) {
                const float x = float(i) + 0.5f, z = float(j) + 0.5f;
                const bool  good = x > 100.0f && x < 100.0f + c.bandWidth && z > 20.0f && z < 280.0f;
                context.coverNinths[size_t(i + j * context.n)] = good ? 9 : 0;
            }
        infillFarmland(context);
        EXPECT_EQ(layout.infilled > 0, c.filled);
        EXPECT_EQ(layout.fields.size(), size_t(layout.infilled));
        for (const FarmlandField& f : layout.fields) {
            EXPECT_GE(2.0f * f.halfLength, 0.4f * g.settings.FieldLength.min);
            EXPECT_GE(2.0f * f.halfWidth, 0.5f * g.settings.FieldWidth.min);
            EXPECT_LE(f.halfLength, g.settings.FieldLength.max * 0.5f);
            EXPECT_EQ(f.trackPlus + f.trackMinus, 0);
            EXPECT_FALSE(f.clipMaxX > f.clipMinX);
            EXPECT_GT(f.x, 100.0f);
            EXPECT_LT(f.x, 100.0f + c.bandWidth);
        }
    }
}

}  // namespace
}  // namespace bkn
