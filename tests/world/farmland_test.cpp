// The farmland layout over small grounds: hand-placed fields, when there is no
// farmland at all, which ground generated fields keep off, the Fields paint and
// drawn farms, the editor's cache, and hostile sizes.

#include "world/farmland.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "field_test_ground.h"
#include "world/polygon.h"

namespace bkn {
namespace {

using test::FieldGround;
using test::forEachTexel;

// Partly covered texels count the same as full ones, so a result of 0 means nothing at all was
// painted, even when the layout's field list is not empty.
size_t coveredTexels(const FarmlandLayout& layout) {
    size_t count = 0;
    for (const uint8_t c : layout.cover) count += c > 0 ? 1 : 0;
    return count;
}

// Compares floats with plain inequality, because a repeated layout must match to the last bit and
// a tolerance would hide drift. A NaN in a compared field makes the result false even for a layout
// set against itself.
bool sameLayout(const FarmlandLayout& a, const FarmlandLayout& b) {
    // The sizes must match first, since the loop indexes both lists with one counter.
    if (a.fields.size() != b.fields.size()) return false;
    for (size_t i = 0; i < a.fields.size(); ++i) {
        const FarmlandField &f = a.fields[i], &g = b.fields[i];
        if (f.x != g.x || f.z != g.z || f.halfLength != g.halfLength || f.halfWidth != g.halfWidth ||
            f.angle != g.angle || f.crop != g.crop || f.variation != g.variation || f.trackPlus != g.trackPlus ||
            f.trackMinus != g.trackMinus)
            return false;
    }
    // Vector equality checks the length and then each element, so two layouts without grids count
    // as equal, and one without a grid differs from one with it. The counters catch runs that
    // reach the same fields by another route.
    return a.texels == b.texels && a.ids == b.ids && a.cover == b.cover && a.candidates == b.candidates &&
           a.outsideRegions == b.outsideRegions && a.unsuitable == b.unsuitable && a.infilled == b.infilled;
}

// Sets place, size, angle and crop. Shade, tracks, cut and shape keep the defaults of
// FarmlandField, and a test that needs them sets them on the returned copy.
FarmlandField fixedField(float x, float z, float halfLength, float halfWidth, float angle, uint8_t crop) {
    FarmlandField f;
    f.x = x;
    f.z = z;
    f.halfLength = halfLength;
    f.halfWidth = halfWidth;
    f.angle = angle;
    f.crop = crop;
    return f;
}

// The map's own fields are the farmland: farms, Fields paint and the generator
// play no part, each field is one candidate, and each keeps its place and size.
TEST(FarmlandLayout, HandPlacedFieldsAreExactlyTheFarmland) {
    FieldGround g(150);  // 300 m
    g.settings.Auto = false;  // read by the Game; the layout lays the map's fields out whatever it says
    // Bait for the generator: this farm and the paint on the next line would both attract fields
    // if generation ran, and the coverage reads at (60, 60) and (200, 150) further down would show
    // them.
    g.farms.push_back({.outline = {{20, 20}, {120, 20}, {120, 120}, {20, 120}}});
    g.paintWhere(4, 255, [](float x, float) { return x > 150.0f; });
    g.fixed = {fixedField(80, 200, 40, 20, 0.3f, 0), fixedField(220, 80, 30, 25, 1.2f, 1),
               fixedField(220, 220, 0.2f, 0.5f, 0.0f, 7)};
    g.fixed[0].variation = 77;
    g.fixed[0].trackPlus = 1;
    const FarmlandLayout layout = g.layOut();
    // The grid holds one texel a metre: 150 cells of 2 m make 300 texels a side.
    ASSERT_EQ(layout.texels, 300);
    ASSERT_EQ(layout.fields.size(), 3u);
    EXPECT_EQ(layout.candidates, 3);
    EXPECT_EQ(layout.outsideRegions, 0);
    EXPECT_EQ(layout.unsuitable, 0);
    EXPECT_EQ(layout.infilled, 0);
    for (size_t i = 0; i < 2; ++i) {
        // Exact equality is right here, because a field within the limits must come through with
        // its numbers untouched.
        EXPECT_EQ(layout.fields[i].x, g.fixed[i].x);
        EXPECT_EQ(layout.fields[i].z, g.fixed[i].z);
        EXPECT_EQ(layout.fields[i].halfLength, g.fixed[i].halfLength);
        EXPECT_EQ(layout.fields[i].halfWidth, g.fixed[i].halfWidth);
        EXPECT_EQ(layout.fields[i].angle, g.fixed[i].angle);
        EXPECT_EQ(layout.fields[i].crop, g.fixed[i].crop);
    }
    // A crop beyond the list takes the last; half sides under 1 m become 1 m.
    EXPECT_EQ(layout.fields[2].crop, 1);
    EXPECT_EQ(layout.fields[2].halfLength, 1.0f);
    EXPECT_EQ(layout.fields[2].halfWidth, 1.0f);
    // The first field's middle carries its crop and shade; nothing grows in the farm
    // or on the painted half beyond the map's own fields.
    const size_t middle = 80 + 200 * 300;
    // A texel's index is its column plus its row times the grid's side, so the point (80, 200) is
    // 80 + 200 * 300 = 60080. The ids hold four bytes a texel, hence the factor of 4 below.
    EXPECT_EQ(layout.cover[middle], 255);
    // The first byte is the crop's index plus one, so crop 0 reads back as 1. The third byte is
    // the shade given to the field above.
    EXPECT_EQ(layout.ids[middle * 4 + 0], 1);
    EXPECT_EQ(layout.ids[middle * 4 + 2], 77);
    EXPECT_EQ(layout.coverAt(60.0f, 60.0f), 0.0f);
    EXPECT_EQ(layout.coverAt(200.0f, 150.0f), 0.0f);
    // Its track runs 1.5 m beyond its +width side.
    const float c = std::cos(0.3f), s = std::sin(0.3f), off = 20.0f + 1.5f;
    // For an angle of 0.3 the direction across the field is (-sin, cos), so 21.5 m from the centre
    // on the +width side is about (73.6, 220.5).
    EXPECT_TRUE(layout.isTrackAt(80.0f - s * off, 200.0f + c * off));
    // The mirrored point on the other side, where no track was asked for. It would be a track if
    // the sign of the side were lost.
    EXPECT_FALSE(layout.isTrackAt(80.0f + s * off, 200.0f - c * off));
}

// Coverage 0 is the reader's default: no farmland, not even the map's own fields.
TEST(FarmlandLayout, NothingWithoutCoverageCropsOrWeights) {
    struct Case {
        const char* name;
        float       coverage;
        bool        fixedFields;
        int         crops;        // 0 none, 1 both, 2 both weighing nothing or less
    };
    const Case cases[] = {
        {"coverage 0", 0.0f, false, 1},
        {"coverage 0 with the map's fields", 0.0f, true, 1},
        {"negative coverage", -1.0f, false, 1},
        {"NaN coverage", std::numeric_limits<float>::quiet_NaN(), true, 1},
        {"no crops", 0.6f, true, 0},
        {"no crop weighs anything", 0.6f, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldGround g(100);
        g.settings.Coverage = c.coverage;
        // The "no crops" case has a usable coverage and a field of the map's own, so it shows that
        // a hand-placed field also needs a crop to exist.
        if (c.fixedFields) g.fixed = {fixedField(100, 100, 40, 20, 0.0f, 0)};
        if (c.crops == 0) g.crops = RecordList<FieldTypeDef>{};
        if (c.crops == 2) {
            // Weights of 0 and -3 leave no crop to choose by weight. The negative one also checks
            // that a total below zero is treated like a total of zero.
            g.crops[0].Weight = 0.0f;
            g.crops[1].Weight = -3.0f;
        }
        const FarmlandLayout layout = g.layOut();
        EXPECT_EQ(layout.texels, 0);
        EXPECT_TRUE(layout.ids.empty());
        EXPECT_TRUE(layout.cover.empty());
        EXPECT_TRUE(layout.fields.empty());
        EXPECT_EQ(layout.candidates, 0);
        EXPECT_EQ(layout.coverAt(100.0f, 100.0f), 0.0f);
    }
}

// Generated fields never reach water, steep ground, paint of the avoided kinds
// above 51 or the 6 m along the map's edge. Each case spoils the band
// 120..200 m across the map; without it fields grow there.
TEST(FarmlandLayout, GeneratedFieldsKeepOffUnsuitableGround) {
    // With cells of 2 m this band is the vertex columns 60 to 100, which the cases below use when
    // they write to vertices directly.
    const auto inBand = [](float x) { return x >= 120.0f && x <= 200.0f; };
    struct Case {
        const char*                         name;
        std::function<void(FieldGround&)>   spoil;
        bool                                fieldsStay;  // the band still carries fields
    };
    const auto paintBand = [&](int32_t channel, uint8_t value) {
        // The returned function runs after paintBand has ended, so channel and value are captured
        // by copy; references to them would dangle.
        return [=](FieldGround& g) { g.paintWhere(channel, value, [&](float x, float) { return inBand(x); }); };
    };
    const Case cases[] = {
        {"water over the ground", [&](FieldGround& g) {
             // Every vertex is first marked as having no water, so that the level set below
             // applies to the band alone.
             g.terrain.waterLevels.assign(size_t(g.terrain.vertexCount()), kNoWaterLevel);
             for (int32_t row = 0; row <= g.terrain.depth; ++row)
                 for (int32_t col = 60; col <= 100; ++col) g.terrain.setVertexWaterLevel(col, row, 5.5f);
         }, false},
        {"water just 0.5 m below", [&](FieldGround& g) {
             // The water lies under the surface here, yet the band must still lose its fields:
             // ground 0.5 m above the water is too low to farm.
             for (int32_t row = 0; row <= g.terrain.depth; ++row)
                 for (int32_t col = 60; col <= 100; ++col) g.terrain.setVertexWaterLevel(col, row, 4.5f);
         }, false},
        {"a slope of 0.6 m a metre", [&](FieldGround& g) {
             // The clamp ends the climb at 80 m, so the ground past x = 200 is level again at 5 +
             // 0.6 * 80 = 53 m. Just the band is steep, and fields can still grow on either side
             // of it.
             g.shape([](float x, float) { return 5.0f + 0.6f * std::clamp(x - 120.0f, 0.0f, 80.0f); });
         }, false},
        {"a slope of 0.05 m a metre", [&](FieldGround& g) {
             // The same ramp at a gentle grade climbs 4 m over the band. Fields must stay, which
             // shows that the slope is judged and not the height.
             g.shape([](float x, float) { return 5.0f + 0.05f * std::clamp(x - 120.0f, 0.0f, 80.0f); });
         }, true},
        {"Road 52", paintBand(0, 52), false},
        {"Stream 60", paintBand(1, 60), false},
        {"Woods 60", paintBand(2, 60), false},
        {"Town 60", paintBand(3, 60), false},
        {"Thicket 60", paintBand(5, 60), false},
        {"Rock 60", paintBand(6, 60), false},
        {"Rock 51", paintBand(6, 51), true},
        {"a zone code", paintBand(7, 200), true},
        {"rocky ground", [&](FieldGround& g) {
             // This is rock in the ground's own cover, a separate input from the Rock paint of
             // channel 6 in the cases above.
             for (int32_t row = 0; row <= g.terrain.depth; ++row)
                 for (int32_t col = 60; col <= 100; ++col) g.cover[size_t(g.terrain.vertexIndex(col, row))].rock = 0.5f;
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldGround g(160);  // 320 m
        g.settings.Coverage = 1.0f;  // the noise lets every field through
        c.spoil(g);
        const FarmlandLayout layout = g.layOut();
        // The ground outside the band must still carry fields; otherwise a layout that came out
        // empty would pass every case that expects a bare band.
        ASSERT_GT(layout.fields.size(), 10u);
        size_t inside = 0;
        forEachTexel(layout, [&](int32_t i, int32_t j, size_t t) {
            const float x = float(i) + 0.5f, z = float(j) + 0.5f;
            // Counts 2 m in from each side of the band, one cell, so values blending between
            // spoiled and sound vertices at its border do not decide the result.
            if (x > 122.0f && x < 198.0f && layout.cover[t] > 0) ++inside;
            if (x < 6.0f || z < 6.0f || x > 314.0f || z > 314.0f) {
                EXPECT_EQ(layout.cover[t], 0) << i << " " << j;
            }
        });
        // The strip counted is about 76 m by 320 m, some 24000 texels, so 2000 is a low bar for
        // fields that stay. A spoiled band must reach exactly 0, which the check below adds, as
        // this one alone would let a few stray texels pass.
        EXPECT_EQ(inside > 2000u, c.fieldsStay) << inside;
        if (!c.fieldsStay) {
            EXPECT_EQ(inside, 0u);
        }
    }
}

// With Fields paint, generated fields (from the zones and the infill) grow only
// on painted ground or in the drawn farms.
TEST(FarmlandLayout, FieldsPaintAndFarmsConfineTheFields) {
    for (const bool withFarm : {false, true}) {
        SCOPED_TRACE(withFarm ? "paint and a farm" : "paint");
        FieldGround g(200);  // 400 m
        const auto painted = [](float x, float z) { return x < 220.0f && z > 60.0f; };
        g.paintWhere(4, 200, painted);
        // The farm starts at x = 250, well past the paint's end at 220, so coverage inside it can
        // come from the farm alone.
        if (withFarm) g.farms.push_back({.outline = {{260, 200}, {380, 220}, {370, 380}, {250, 360}}});
        const Polygon farm{withFarm ? g.farms[0].outline : std::vector<MapPoint>{}};
        const FarmlandLayout layout = g.layOut();
        size_t onPaint = 0, inFarm = 0;
        forEachTexel(layout, [&](int32_t i, int32_t j, size_t t) {
            if (layout.cover[t] == 0) return;
            const MapPoint p{float(i) + 0.5f, float(j) + 0.5f};
            // Allows 2 m of slack at the paint's border: the first shift moves the limits out to x
            // < 222 and z > 58. A covered texel beyond that must lie in the farm, or the test
            // fails at that spot.
            if (painted(p.x - 2.0f, p.z + 2.0f) || painted(p.x + 2.0f, p.z - 2.0f))
                ++onPaint;
            else if (farm.contains(p))
                ++inFarm;
            else
                ADD_FAILURE() << "a field at " << p.x << " " << p.z;
        });
        EXPECT_GT(onPaint, 20000u);
        EXPECT_EQ(inFarm > 3000u, withFarm) << inFarm;
        // The infill runs only without drawn farms.
        EXPECT_EQ(layout.infilled > 0, !withFarm) << layout.infilled;
    }
}

// Nothing grows within BaseClearance of a start spot or within Margin of a keep-out box.
TEST(FarmlandLayout, StartsAndKeepOutBoxesStayClear) {
    FieldGround g(160);
    g.settings.Coverage = 1.0f;
    g.starts = {{100.0f, 160.0f}};
    g.keepOut = {{.minX = 200.0f, .minZ = 40.0f, .maxX = 260.0f, .maxZ = 120.0f}};
    const FarmlandLayout layout = g.layOut();
    ASSERT_GT(layout.fields.size(), 5u);
    size_t covered = 0;
    forEachTexel(layout, [&](int32_t i, int32_t j, size_t t) {
        const float x = float(i) + 0.5f, z = float(j) + 0.5f;
        if (layout.cover[t] == 0) return;
        ++covered;
        EXPECT_GE(std::hypot(x - 100.0f, z - 160.0f), 45.0f) << x << " " << z;
        // The box of 200..260 by 40..120 widened by 3 m on each side. The test is made at texel
        // centres.
        EXPECT_FALSE(x > 197.0f && x < 263.0f && z > 37.0f && z < 123.0f) << x << " " << z;
    });
    // An empty grid would meet both clearance checks, so the layout must also cover a fair part of
    // the 102400 texels.
    EXPECT_GT(covered, 10000u);
}

// A field whose cells find no usable ground stays in the list and paints nothing.
TEST(FarmlandLayout, AFixedFieldOnWaterPaintsNothing) {
    FieldGround g(100);
    g.terrain.waterLevels.assign(size_t(g.terrain.vertexCount()), 9.0f);
    g.fixed = {fixedField(100, 100, 30, 20, 0.0f, 0)};
    const FarmlandLayout layout = g.layOut();
    ASSERT_EQ(layout.fields.size(), 1u);
    EXPECT_EQ(layout.candidates, 1);
    EXPECT_EQ(coveredTexels(layout), 0u);
}

// The same ground and seed lay out the same farmland, byte for byte.
TEST(FarmlandLayout, SameGroundSameFarmland) {
    FieldGround g(200);
    g.paintWhere(4, 255, [](float x, float z) { return x + z < 500.0f; });
    // The farm's corners have x + z of 600 or more while the paint stops at 500, so the layout
    // draws on both sources of fields.
    g.farms.push_back({.outline = {{300, 300}, {390, 300}, {390, 390}}});
    const FarmlandLayout first = g.layOut(), second = g.layOut();
    EXPECT_GT(first.fields.size(), 5u);
    EXPECT_TRUE(sameLayout(first, second));
    // One step of the seed is enough to change the layout, which rules out that the two equal
    // results above came from a seed that is ignored.
    g.seed += 1;
    EXPECT_FALSE(sameLayout(first, g.layOut())) << "the seed chooses the layout";
}

// The editor's cache: an edit recomputes around its dirty box and gives what a
// whole layout gives; farms, starts or keep-out boxes that changed make the
// cache stale everywhere, not only in the box.
TEST(FarmlandLayout, CachedLayoutEqualsAWholeOne) {
    struct Case {
        const char*                       name;
        std::function<void(FieldGround&)> edit;
        bool                              dirtyBox;  // the box 120..180 m is marked
    };
    const Case cases[] = {
        {"nothing changed", [](FieldGround&) {}, false},
        {"woods painted in the box", [](FieldGround& g) {
             g.paintWhere(2, 255, [](float x, float z) { return x > 130 && x < 170 && z > 130 && z < 170; });
         }, true},
        {"a hill raised in the box", [](FieldGround& g) {
             // A cone 20 m high and 20 m in radius, so the ground changes between 130 and 170 m,
             // inside the marked box. Its sides rise 1 m a metre, too steep for fields.
             g.shape([](float x, float z) { return 5.0f + std::max(0.0f, 20.0f - std::hypot(x - 150, z - 150)); });
         }, true},
        {"a farm drawn off the paint, no box", [](FieldGround& g) {
             // The paint ends at x = 260, so this farm opens ground that the cached grid holds as
             // unsuitable. No box is marked, and a cache that trusted its old values would leave
             // the farm bare.
             g.farms.push_back({.outline = {{265, 40}, {312, 40}, {312, 160}, {265, 160}}});
         }, false},
        {"a start moved, no box", [](FieldGround& g) { g.starts = {{250.0f, 250.0f}}; }, false},
        {"a keep-out box, no box", [](FieldGround& g) { g.keepOut = {{.minX = 10, .minZ = 10, .maxX = 90, .maxZ = 90}}; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldGround g(160);
        g.settings.Coverage = 1.0f;
        g.paintWhere(4, 255, [](float x, float) { return x < 260.0f; });
        // The moved-start case replaces this spot, so the ground near (60, 260) opens while that
        // round (250, 250) closes. Both places have to be worked out again.
        g.starts = {{60.0f, 260.0f}};
        FarmlandCache cache;
        // The first call fills the cache from the unedited ground; its layout is not needed. The
        // edit must come after it, or the cache would already hold the edited ground and prove
        // nothing.
        g.layOut(&cache);
        ASSERT_TRUE(cache.valid);
        EXPECT_EQ(cache.suitability.size(), 320u * 320u);
        c.edit(g);
        // Cases without a box leave it empty, as the first call left it, so the cache has to
        // notice the changed farms, starts or keep-out boxes by itself.
        if (c.dirtyBox) {
            cache.dirtyMinX = cache.dirtyMinZ = 120.0f;
            cache.dirtyMaxX = cache.dirtyMaxZ = 180.0f;
        }
        const FarmlandLayout cached = g.layOut(&cache);
        // Called without a cache, this layout is worked out from nothing and serves as the
        // reference for the cached one.
        const FarmlandLayout whole = g.layOut();
        EXPECT_TRUE(sameLayout(cached, whole));
        EXPECT_TRUE(cache.valid);
        // A minimum above the maximum is how an empty box is written. Without the reset, the next
        // edit would recompute this area again.
        EXPECT_GT(cache.dirtyMinX, cache.dirtyMaxX) << "the box is reset";
    }
}

// A ground edit that leaves the grids as they were keeps the last layout (an
// empty one comes back and the cache says so); one that changes them lays out anew.
TEST(FarmlandLayout, GroundOnlyEditKeepsTheLayoutWhileTheGridsStand) {
    struct Case {
        const char*                       name;
        std::function<void(FieldGround&)> edit;
        bool                              groundOnly;
        bool                              stands;
    };
    const Case cases[] = {
        {"nothing of the grids changed", [](FieldGround&) {}, true, true},
        {"a hill raised in the box", [](FieldGround& g) {
             g.shape([](float x, float z) { return 5.0f + std::max(0.0f, 20.0f - std::hypot(x - 150, z - 150)); });
         }, true, false},
        {"not marked as a ground edit", [](FieldGround&) {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldGround g(160);
        g.settings.Coverage = 1.0f;
        g.paintWhere(4, 255, [](float x, float) { return x < 260.0f; });
        FarmlandCache cache;
        const FarmlandLayout first = g.layOut(&cache);
        ASSERT_FALSE(first.fields.empty());
        c.edit(g);
        // The box is marked in every case, even where nothing was edited, so the result depends on
        // whether the grids inside it change and not on the box being empty.
        cache.dirtyMinX = cache.dirtyMinZ = 120.0f;
        cache.dirtyMaxX = cache.dirtyMaxZ = 180.0f;
        cache.groundOnly = c.groundOnly;
        const FarmlandLayout next = g.layOut(&cache);
        // The flag is the caller's only sure sign to keep the layout it already has. The returned
        // layout is empty then, and using it as it is would wipe the farmland.
        EXPECT_EQ(cache.unchanged, c.stands);
        if (c.stands) {
            EXPECT_TRUE(next.fields.empty() && next.ids.empty());
        } else {
            EXPECT_TRUE(sameLayout(next, g.layOut()));
        }
    }
}

// A hostile hand-made field or data never exhausts memory or hangs: sizes are
// held to what a map can hold and NaN reaches no integer.
TEST(FarmlandLayout, HostileFieldsAndSettingsStayBounded) {
    // Turning NaN, an infinity or a float beyond the integer's range into an integer is undefined
    // in C++, so such values must be held or dropped before they become a texel index or a loop
    // bound.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char*   name;
        FarmlandField field;
    };
    FarmlandField clipNaN = fixedField(100, 100, 20, 10, 0, 0);
    clipNaN.clipMinX = nan;
    clipNaN.clipMaxX = inf;
    FarmlandField shaped = fixedField(100, 100, 20, 10, 0, 0);
    shaped.shape = {{nan, 0}, {1e30f, -1e30f}, {inf, 5}};
    shaped.trackPlus = shaped.trackMinus = 1;
    const Case cases[] = {
        {"a field 2e12 m long", fixedField(100, 100, 1e12f, 1e12f, 0.5f, 0)},
        {"infinite sides", fixedField(100, 100, inf, inf, 0.0f, 0)},
        {"NaN sides", fixedField(100, 100, nan, nan, 0.0f, 0)},
        {"NaN angle", fixedField(100, 100, 20, 10, nan, 0)},
        {"huge angle", fixedField(100, 100, 20, 10, 1e30f, 0)},
        {"NaN centre", fixedField(nan, nan, 20, 10, 0.0f, 0)},
        {"far centre", fixedField(-1e30f, 1e30f, 4000, 4000, 0.0f, 0)},
        {"NaN and infinite cut", clipNaN},
        {"a shape of NaN and infinities", shaped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldGround g(100);
        g.fixed = {c.field, fixedField(60, 60, 20, 10, 0.0f, 1)};
        g.fixed[0].trackPlus = 1;
        const FarmlandLayout layout = g.layOut();
        ASSERT_EQ(layout.fields.size(), 2u);
        // NaN fails every ordered comparison, so the upper and lower bounds together also prove
        // that the stored half sides are real numbers.
        EXPECT_LE(layout.fields[0].halfLength, 4500.0f);
        EXPECT_GE(layout.fields[0].halfLength, 1.0f);
        EXPECT_LE(layout.fields[0].halfWidth, 4500.0f);
        EXPECT_GE(layout.fields[0].halfWidth, 1.0f);
        EXPECT_GT(layout.coverAt(60.0f, 60.0f), 0.9f) << "the sound field beside it still grows";
    }

    struct SettingsCase {
        const char*                            name;
        std::function<void(FarmlandSettings&)> adjust;
    };
    // Each case pushes a setting to where a plain division or loop would run away: zones of 0.001
    // m on a 200 m map would be 200000 a side, or 4e10 in all.
    const SettingsCase settingsCases[] = {
        {"infinite zones", [&](FarmlandSettings& s) { s.ZoneSize = inf; }},
        {"NaN zones", [&](FarmlandSettings& s) { s.ZoneSize = nan; }},
        {"tiny zones", [&](FarmlandSettings& s) { s.ZoneSize = 0.001f; }},
        {"fields of 0 m", [&](FarmlandSettings& s) { s.FieldWidth = {0.0f, 0.0f}; s.FieldLength = {0.0f, 0.0f}; }},
        {"fields of NaN", [&](FarmlandSettings& s) { s.FieldWidth = {nan, nan}; s.FieldLength = {nan, inf}; }},
        {"fields of 1e30 m", [&](FarmlandSettings& s) { s.FieldLength = {1e30f, 1e30f}; s.ZoneSize = 1e31f; }},
        {"a NaN margin", [&](FarmlandSettings& s) { s.Margin = nan; }},
        {"a huge margin", [&](FarmlandSettings& s) { s.Margin = 1e30f; }},
        {"a NaN clearance", [&](FarmlandSettings& s) { s.BaseClearance = nan; }},
        {"a huge clearance", [&](FarmlandSettings& s) { s.BaseClearance = 1e30f; }},
        {"a huge track", [&](FarmlandSettings& s) { s.TrackWidth = 1e30f; s.TrackChance = 1.0f; }},
    };
    for (const SettingsCase& c : settingsCases) {
        SCOPED_TRACE(c.name);
        FieldGround g(100);
        // Paint and a start spot are both present so that the margin and clearance settings have
        // something to act on.
        g.paintWhere(4, 255, [](float x, float) { return x < 150.0f; });
        g.starts = {{50.0f, 50.0f}};
        c.adjust(g.settings);
        const FarmlandLayout layout = g.layOut();
        // The grid's side follows from the map, 100 cells of 2 m, and must not move with any of
        // the settings.
        EXPECT_EQ(layout.texels, 200);
        EXPECT_LT(layout.fields.size(), 10000u);
    }
}

// The suitability pass reads the terrain row by row; texel by texel it gives
// what the texel test gives, on hills, water, decks, paint, rock and farms.
TEST(FarmlandLayout, SuitabilityPassAgreesWithTheTexelTest) {
    struct Case {
        const char* name;
        bool        paint;
        bool        farmRegions;
        bool        decks;
        float       cellSize;
    };
    const Case cases[] = {
        {"bare hills", false, false, false, 2.0f},      {"painted", true, false, false, 2.0f},
        {"painted farmland", true, true, false, 2.0f}, {"decks", false, false, true, 2.0f},
        {"cells of 3 m", true, true, true, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldGround g(90);
        g.terrain.cellSize = c.cellSize;
        // The hills shaped below rise by up to about 0.16 m a metre along x and 0.21 along z, so a
        // low limit splits them into ground that passes and ground that fails.
        g.settings.MaxSlope = 0.05f;
        g.shape([](float x, float z) { return 5.0f + 3.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f) + 0.01f * x; });
        g.terrain.waterLevels.assign(size_t(g.terrain.vertexCount()), kNoWaterLevel);
        for (int32_t row = 0; row <= 90; ++row)
            for (int32_t col = 0; col <= 90; ++col) {
                // About one vertex in eleven gets water at 6 m, while the hills run from about 2
                // to 10 m, so some of it lies over the ground and some under it. The mud uses
                // another step, so the two patterns overlap irregularly.
                if ((col * 7 + row * 3) % 11 == 0) g.terrain.setVertexWaterLevel(col, row, 6.0f);
                if ((col + row * 5) % 13 == 0) g.cover[size_t(g.terrain.vertexIndex(col, row))].mud = 0.6f;
            }
        if (c.decks) {
            // The surface starts as a copy of the ground, and rows 30 to 40 are then lifted 4 m.
            // The ground heights stay as they were, so the two differ only along the deck.
            g.terrain.surfaceHeights = g.terrain.heights;
            for (int32_t row = 30; row <= 40; ++row)
                for (int32_t col = 0; col <= 90; ++col) g.terrain.surfaceHeights[size_t(g.terrain.vertexIndex(col, row))] += 4.0f;
        }
        if (c.paint)
            for (const int32_t channel : {0, 1, 2, 3, 4, 5, 6})
                g.paintWhere(channel, uint8_t(40 + 30 * channel), [channel](float x, float z) {
                    // Slanted stripes about 3.3 m wide that repeat every 16.7 m along x. Each
                    // channel is shifted by one stripe, so channels 5 and 6 fall on those of 0 and
                    // 1. The strengths run from 40 to 220, which puts Road alone under the avoided
                    // level of 51.
                    return int32_t(x * 0.3f + z * 0.1f + float(channel)) % 5 == 0;
                });
        FarmlandLayout  layout;
        FarmlandContext context = test::suitedContext(g, layout);
        const int32_t   n = context.n;
        context.mapWidth = context.mapDepth = float(n);
        context.farmRegions = c.farmRegions;
        context.texelMarks.assign(size_t(n) * size_t(n), 0);
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i) {
                // Marks are added with |= because a texel can be both blocked, in this disc of 15
                // m radius, and inside the farm mask, set in blocks of 9 by 7 below.
                if (std::hypot(float(i) - 40.0f, float(j) - 70.0f) < 15.0f) context.texelMarks[size_t(i + j * n)] |= kBlockedTexel;
                if ((i / 9 + j / 7) % 3 == 0) context.texelMarks[size_t(i + j * n)] |= kFarmMaskTexel;
            }
        prepareFarmableReads(context);
        // The bounds are inclusive, so n - 1 covers the last column and row.
        computeSuitability(context, 0, n - 1, 0, n - 1);
        int32_t farmable = 0;
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i) {
                const size_t t = size_t(i + j * n);
                // The single-texel test is asked at the texel's centre, half a metre in from its
                // corner; another point could read other heights and disagree near a limit.
                const bool   expected = isFarmableTexel(context, float(i) + 0.5f, float(j) + 0.5f, t);
                ASSERT_EQ(context.suitability[t] != 0, expected) << i << " " << j;
                farmable += expected ? 1 : 0;
            }
        // Agreement means little if every texel gives the same answer. With n = 180 the farmable
        // count must lie between 1620 and 29160 of 32400 texels.
        EXPECT_GT(farmable, n * n / 20);
        EXPECT_LT(farmable, n * n * 9 / 10);
    }
}

// Reads outside the grid, or of NaN, give nothing.
TEST(FarmlandLayout, CoverAndTrackReadsOutsideTheGrid) {
    FieldGround g(50);
    g.fixed = {fixedField(50, 50, 40, 40, 0.0f, 0)};
    const FarmlandLayout layout = g.layOut();
    ASSERT_EQ(layout.texels, 100);
    EXPECT_GT(layout.coverAt(50.0f, 50.0f), 0.9f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The grid spans 0 up to but not including 100 m, so z = 100 is already outside. The NaN and
    // the huge values must be turned away before any conversion to an index.
    for (const MapPoint p : {MapPoint{-0.5f, 50.0f}, MapPoint{50.0f, 100.0f}, MapPoint{nan, 50.0f},
                             MapPoint{1e30f, 1e30f}, MapPoint{-1e30f, 50.0f}}) {
        EXPECT_EQ(layout.coverAt(p.x, p.z), 0.0f) << p.x << " " << p.z;
        EXPECT_FALSE(layout.isTrackAt(p.x, p.z)) << p.x << " " << p.z;
    }
    // A default layout has no grid at all, as when coverage is 0, so the reads must return before
    // they index the empty vectors.
    const FarmlandLayout none;
    EXPECT_EQ(none.coverAt(1.0f, 1.0f), 0.0f);
    EXPECT_FALSE(none.isTrackAt(1.0f, 1.0f));
}

}  // namespace
}  // namespace bkn
