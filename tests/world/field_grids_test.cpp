// The field grids: which field a texel shows, the ids spread past the fields,
// the farm tracks as the renderer reads them back, the grass mask and the minimap.

#include "world/field_grids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "data/scenery_defs.h"
#include "field_test_ground.h"

namespace bkn {
namespace {

using test::forEachTexel;

FarmlandLayout emptyGrids(int32_t n) {
    FarmlandLayout layout;
    layout.texels = n;
    layout.ids.assign(size_t(n) * size_t(n) * 4, 0);
    layout.cover.assign(size_t(n) * size_t(n), 0);
    return layout;
}

FarmlandField gridField(float x, float z, float halfLength, float halfWidth, float angle, uint8_t crop,
                        uint8_t variation) {
    FarmlandField f;
    f.x = x;
    f.z = z;
    f.halfLength = halfLength;
    f.halfWidth = halfWidth;
    f.angle = angle;
    f.crop = crop;
    f.variation = variation;
    return f;
}

FieldRaster fullRaster(const FarmlandField& f) {
    FieldRaster r;
    r.along = 1 + int32_t(f.halfLength);
    r.across = 1 + int32_t(f.halfWidth);
    r.cells.assign(size_t(r.along) * size_t(r.across), 1);
    r.filled = r.along * r.across;
    return r;
}

TEST(FieldGrids, RowAngleByteFoldsIntoHalfATurn) {
    struct Case {
        float   angle;
        int32_t byte;
    };
    const Case cases[] = {
        {0.0f, 0},    {1.6f, 130},       {3.0f, 244}, {3.0f - kPi, 244},
        {-0.1f, 247}, {kPi - 0.1f, 247}, {6.0f, 232}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(int32_t(rowAngleByte(c.angle)), c.byte) << c.angle;
}

// Where two fields meet, a texel shows the one that covers more of it (the
// first on a tie); an empty texel beside a field takes its crop, angle and
// shade but keeps cover 0.
TEST(FieldGrids, GreaterCoverWinsAndEmptyNeighboursTakeTheCrop) {
    const std::vector<uint8_t> weights(60 * 60, 9);
    const FieldPaintSpec       paint{.coverNinths = weights, .mapWidth = 60.0f, .mapDepth = 60.0f};
    // A's right edge at x = 29.7 and B's slanted left edge cross in texel column 29.
    const FarmlandField a = gridField(20.0f, 30.0f, 9.7f, 8.0f, 0.0f, 0, 11);
    const FarmlandField b = gridField(34.3f, 30.0f, 5.0f, 8.0f, 0.05f, 1, 22);
    FarmlandLayout onlyA = emptyGrids(60), onlyB = emptyGrids(60), both = emptyGrids(60);
    paintFieldIntoGrids(onlyA, paint, a, fullRaster(a));
    paintFieldIntoGrids(onlyB, paint, b, fullRaster(b));
    paintFieldIntoGrids(both, paint, a, fullRaster(a));
    paintFieldIntoGrids(both, paint, b, fullRaster(b));
    int32_t contested = 0, wonByB = 0;
    forEachTexel(both, [&](int32_t i, int32_t j, size_t t) {
        const int32_t ca = onlyA.cover[t], cb = onlyB.cover[t];
        EXPECT_EQ(int32_t(both.cover[t]), std::max(ca, cb)) << i << " " << j;
        const int32_t crop = cb > ca ? 2 : (ca > 0 ? 1 : 0);
        EXPECT_EQ(int32_t(both.ids[t * 4]), crop) << i << " " << j;
        if (ca > 0 && cb > 0) ++contested;
        if (ca > 0 && cb > ca) ++wonByB;
    });
    EXPECT_GT(contested, 5);
    EXPECT_GT(wonByB, 0);
    EXPECT_LT(wonByB, contested);

    dilateFieldIds(both);
    const auto id = [&both](int32_t i, int32_t j, int32_t byte) { return int32_t(both.ids[size_t(i + j * 60) * 4 + byte]); };
    const auto cover = [&both](int32_t i, int32_t j) { return int32_t(both.cover[size_t(i + j * 60)]); };
    // A's left edge runs at x = 10.3: texel 9 is empty beside it, texel 8 two away.
    EXPECT_GT(cover(10, 30), 0);
    EXPECT_EQ(cover(9, 30), 0);
    EXPECT_EQ(id(9, 30, 0), 1);
    EXPECT_EQ(id(9, 30, 1), 0);
    EXPECT_EQ(id(9, 30, 2), 11);
    EXPECT_EQ(id(9, 30, 3), 0);
    EXPECT_EQ(id(8, 30, 0), 0);
    // Beyond B's right edge (x = 39.3) the crop is B's.
    EXPECT_GT(cover(39, 30), 0);
    EXPECT_EQ(cover(40, 30), 0);
    EXPECT_EQ(id(40, 30, 0), 2);
    EXPECT_EQ(id(40, 30, 2), 22);
    EXPECT_EQ(id(41, 30, 0), 0);
}

// A field whose cell mask is empty paints nothing.
TEST(FieldGrids, AnEmptyMaskPaintsNothing) {
    const std::vector<uint8_t> weights(40 * 40, 9);
    FarmlandLayout           layout = emptyGrids(40);
    const FarmlandField      f = gridField(20.0f, 20.0f, 10.0f, 8.0f, 0.4f, 0, 5);
    FieldRaster              empty = fullRaster(f);
    std::fill(empty.cells.begin(), empty.cells.end(), uint8_t(0));
    empty.filled = 0;
    paintFieldIntoGrids(layout, {.coverNinths = weights, .mapWidth = 40.0f, .mapDepth = 40.0f}, f, empty);
    for (const uint8_t c : layout.cover) ASSERT_EQ(c, 0);
    for (const uint8_t b : layout.ids) ASSERT_EQ(b, 0);
}

// The renderer reads a track texel back as a distance (A - 128) / 70 across
// the folded row angle: whichever way the field is turned, that finds the
// track's own centre line, and a field at a and one at a - pi record the same bytes.
TEST(FieldGrids, TracksReadBackOntoTheirCentreLine) {
    const std::vector<uint8_t> suited(100 * 100, 1);
    const float              margin = 3.0f, width = 3.2f;
    struct Case {
        float angle;
        bool  plusSide;
    };
    const Case cases[] = {{3.0f, true}, {3.0f - kPi, false}, {0.7f, true}, {0.7f - kPi, false}, {-1.2f, true}};
    std::vector<FarmlandLayout> laid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        FarmlandLayout layout = emptyGrids(100);
        FarmlandField  f = gridField(50.0f, 50.0f, 20.0f, 10.0f, c.angle, 0, 0);
        (c.plusSide ? f.trackPlus : f.trackMinus) = 1;
        layout.fields.push_back(f);
        layFarmTracks(layout, suited, margin, width);
        // The track's centre line, through q along the field.
        const float sa = std::sin(c.angle), ca = std::cos(c.angle);
        const float off = (c.plusSide ? 1.0f : -1.0f) * (margin * 0.5f + f.halfWidth);
        const float qx = f.x - sa * off, qz = f.z + ca * off;
        int32_t     texels = 0;
        forEachTexel(layout, [&](int32_t i, int32_t j, size_t t) {
            const int32_t a = layout.ids[t * 4 + 3];
            if (a == 0) return;
            ++texels;
            const float g = float(layout.ids[t * 4 + 1]) / 255.0f * kPi;
            const float d = float(a - 128) / 70.0f;
            const float px = float(i) + 0.5f - (-std::sin(g)) * d, pz = float(j) + 0.5f - std::cos(g) * d;
            // The read-back point lies on the centre line, within a byte's step.
            EXPECT_LT(std::fabs(ca * (pz - qz) - sa * (px - qx)), 0.03f) << i << " " << j;
        });
        EXPECT_GT(texels, 100);
        laid.push_back(std::move(layout));
    }
    for (size_t k = 0; k + 1 < 4; k += 2) {
        int32_t differing = 0;
        for (size_t t = 0; t < laid[k].ids.size(); ++t) differing += laid[k].ids[t] != laid[k + 1].ids[t] ? 1 : 0;
        EXPECT_LE(differing, 4) << "angle " << cases[k].angle << " and its half turn";
    }
}

// A track stops where the ground is not farmable; where two cross,
// each texel keeps the value nearest a track's centre.
TEST(FieldGrids, TracksStopOnUnsuitedGroundAndCrossingsKeepTheCentre) {
    std::vector<uint8_t> suited(100 * 100, 1);
    for (int32_t j = 0; j < 100; ++j)
        for (int32_t i = 70; i < 100; ++i) suited[size_t(i + j * 100)] = 0;
    FarmlandField along = gridField(50.0f, 40.0f, 30.0f, 10.0f, 0.0f, 0, 0);
    along.trackPlus = 1;  // centre line z = 51.5, from x = 17 to 83
    FarmlandField across = gridField(40.0f, 50.0f, 30.0f, 10.0f, 1.5707963f, 0, 0);
    across.trackMinus = 1;  // centre line x = 51.5
    FarmlandLayout first = emptyGrids(100), second = emptyGrids(100), both = emptyGrids(100);
    first.fields = {along};
    second.fields = {across};
    both.fields = {along, across};
    for (FarmlandLayout* l : {&first, &second, &both}) layFarmTracks(*l, suited, 3.0f, 3.2f);

    const auto trackA = [](const FarmlandLayout& l, int32_t i, int32_t j) { return int32_t(l.ids[size_t(i + j * 100) * 4 + 3]); };
    EXPECT_NE(trackA(first, 60, 51), 0);
    EXPECT_NE(trackA(first, 69, 51), 0);
    EXPECT_EQ(trackA(first, 70, 51), 0);
    EXPECT_EQ(trackA(first, 80, 51), 0);
    int32_t crossings = 0;
    forEachTexel(both, [&](int32_t i, int32_t j, size_t) {
        const int32_t a = trackA(first, i, j), b = trackA(second, i, j), got = trackA(both, i, j);
        if (a == 0 || b == 0) {
            EXPECT_EQ(got, a + b) << i << " " << j;
            return;
        }
        ++crossings;
        EXPECT_EQ(got, std::abs(b - 128) < std::abs(a - 128) ? b : a) << i << " " << j;
    });
    EXPECT_GE(crossings, 9);
}

// The grass grows at least as thick as the field covers; the minimap takes the
// crop's colour in the fields and the ground's dryness, wetness and woods elsewhere.
TEST(FieldGrids, GrassMaskAndMinimap) {
    test::FieldGround g(10);  // 20 m, 11 x 11 vertices
    FarmlandLayout    layout = emptyGrids(20);
    layout.cover[size_t(4 + 6 * 20)] = 128;  // vertex (2, 3)
    layout.ids[size_t(4 + 6 * 20) * 4] = 1;  // wheat
    layout.cover[size_t(8 + 8 * 20)] = 255;  // vertex (4, 4): a crop index beyond the list
    layout.ids[size_t(8 + 8 * 20) * 4] = 9;
    std::vector<uint8_t> grass(121, 100);
    raiseGrassMask(layout, g.terrain, grass);
    EXPECT_GE(grass[2 + 3 * 11], 127);
    EXPECT_LE(grass[2 + 3 * 11], 128);
    EXPECT_EQ(grass[4 + 4 * 11], 255);
    EXPECT_EQ(grass[0], 100);
    layout.cover[size_t(4 + 6 * 20)] = 60;
    raiseGrassMask(layout, g.terrain, grass);
    EXPECT_GE(grass[2 + 3 * 11], 127) << "never lowered";

    layout.cover[size_t(4 + 6 * 20)] = 255;
    std::vector<CoverWeights> cover(121);
    std::vector<uint8_t>      landform(121 * 4, 0), woods(121 * 4, 0);
    for (size_t v = 0; v < 121; ++v) landform[v * 4 + 3] = 128;  // flat: not dry
    landform[(1 + 1 * 11) * 4 + 1] = 255;                          // vertex (1, 1) wet
    landform[(5 + 5 * 11) * 4 + 1] = 255;                          // vertex (5, 5) wet in woods
    woods[(5 + 5 * 11) * 4] = 255;
    const LandformSettings look;
    std::vector<uint8_t>   rgba(121 * 4, 100);
    tintMinimap(layout, g.terrain, g.crops,
                {.groundCover = cover, .landform = landform, .coverMap = woods, .landformLook = look}, rgba);
    const auto pixel = [&rgba](int32_t col, int32_t row, int32_t k) { return int32_t(rgba[size_t(col + row * 11) * 4 + size_t(k)]); };
    EXPECT_EQ(pixel(2, 3, 0), 204);  // wheat 0.8 0.7 0.3 at full cover
    EXPECT_EQ(pixel(2, 3, 1), 178);
    EXPECT_EQ(pixel(2, 3, 2), 76);
    EXPECT_EQ(pixel(4, 4, 0), 100) << "no crop of that index: left alone";
    EXPECT_EQ(pixel(0, 0, 0), 100) << "dry 0, wet 0: no tint";
    EXPECT_EQ(pixel(1, 1, 0), 84);  // 100 x (0.15 + 0.85 x 0.82)
    EXPECT_EQ(pixel(1, 1, 1), 95);
    EXPECT_EQ(pixel(5, 5, 0), 51);  // 0.15 x 84.7 + 0.85 x 46
    EXPECT_EQ(pixel(5, 5, 3), 100) << "alpha stays";
}

}  // namespace
}  // namespace bkn
