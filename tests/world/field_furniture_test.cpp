// Hedges, fences, walls and props round and in the laid-out fields, and along
// the drawn farms' outlines.

#include "world/field_furniture.h"

#include "data/model_def.h"
#include "data/wildlife_defs.h"
#include "terrain/terrain.h"
#include "world/farmland.h"
#include "world/polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace bkn {
namespace {

ModelDef gFurnitureBush, gFurnitureTree, gFurniturePanel, gFurnitureWall, gFurnitureCow, gFurnitureTrough;

constexpr uint8_t kFurniturePlainCrop = 0, kFurnitureFencedCrop = 1, kFurnitureGrazedCrop = 2;

// 200 m of flat dry ground 2 m high with 1 m field grids over it; fields are
// painted into the grids as whole rectangles or outlines.
struct FurnitureWorld {
    Terrain                  terrain;
    std::vector<float>       relief;
    FarmlandLayout           layout;
    RecordList<FieldTypeDef> types;
    FarmlandSettings         settings;

    FurnitureWorld() {
        terrain.width = 100;
        terrain.depth = 100;
        terrain.cellSize = 2.0f;
        terrain.heights.assign(size_t(terrain.vertexCount()), 2.0f);
        relief = terrain.heights;
        layout.texels = 200;
        layout.ids.assign(200 * 200 * 4, 0);
        layout.cover.assign(200 * 200, 0);
        types.add("Grass");
        types.add("Paddock").Fenced = true;
        FieldTypeDef& grazed = types.add("Pasture");
        grazed.props = {&gFurnitureCow, &gFurnitureTrough};
        grazed.PropDensity = 40.0f;
        gFurniturePanel.scale = 1.0f;
        gFurnitureWall.scale = 1.0f;
        // Nothing unless a test asks for it.
        settings.HedgeChance = 0.0f;
        settings.WallChance = 0.0f;
        settings.FenceChance = 0.0f;
    }

    void hedgesEverywhere() {
        settings.hedges = {&gFurnitureBush};
        settings.HedgeChance = 2.0f;
    }
    void fencesEverywhere() {
        settings.fences = {&gFurniturePanel};
        settings.FenceChance = 2.0f;
    }

    // Paints the field's texels (those whose centres it holds, and pass the
    // extra test) and lists it.
    void addField(const FarmlandField& f, const std::function<bool(float x, float z)>& keep = {}) {
        const float c = std::cos(f.angle), s = std::sin(f.angle);
        const Polygon outline{f.shape};
        for (int32_t j = 0; j < 200; ++j)
            for (int32_t i = 0; i < 200; ++i) {
                const float x = float(i) + 0.5f, z = float(j) + 0.5f;
                const float u = c * (x - f.x) + s * (z - f.z), v = c * (z - f.z) - s * (x - f.x);
                const bool inside = f.shape.size() >= 3 ? outline.contains({x, z})
                                                        : std::fabs(u) <= f.halfLength && std::fabs(v) <= f.halfWidth;
                if (!inside || (keep && !keep(x, z))) continue;
                const size_t t = size_t(i) + size_t(j) * 200;
                layout.cover[t] = 255;
                layout.ids[t * 4] = uint8_t(f.crop + 1);
                layout.ids[t * 4 + 2] = f.variation;
            }
        layout.fields.push_back(f);
    }

    std::vector<ClutterInstance> furnish(int32_t seed = 99) const {
        return placeFieldFurniture(terrain, relief, layout, types, settings, seed);
    }
};

FarmlandField furnitureField(float x, float z, float halfLength, float halfWidth, uint8_t crop, uint8_t shade,
                             float angle = 0.0f) {
    FarmlandField f;
    f.x = x;
    f.z = z;
    f.halfLength = halfLength;
    f.halfWidth = halfWidth;
    f.angle = angle;
    f.crop = crop;
    f.variation = shade;
    return f;
}

// Instances within `across` of the line z = at (or x = at), between lo and hi along it.
std::vector<ClutterInstance> furnitureAlongLine(const std::vector<ClutterInstance>& all, bool alongX, float at,
                                                float lo, float hi, float across = 0.45f) {
    std::vector<ClutterInstance> out;
    for (const ClutterInstance& c : all) {
        const float a = alongX ? c.x : c.z, b = alongX ? c.z : c.x;
        if (std::fabs(b - at) <= across && a >= lo && a <= hi) out.push_back(c);
    }
    std::sort(out.begin(), out.end(),
              [alongX](const ClutterInstance& p, const ClutterInstance& q) { return alongX ? p.x < q.x : p.z < q.z; });
    return out;
}

float smallestFurnitureStep(const std::vector<ClutterInstance>& sorted, bool alongX) {
    float least = 1e30f;
    for (size_t i = 1; i < sorted.size(); ++i)
        least = std::min(least, alongX ? sorted[i].x - sorted[i - 1].x : sorted[i].z - sorted[i - 1].z);
    return least;
}

// Gaps of a missing panel or more between neighbours along each straight row of panels.
int32_t furniturePanelGaps(const std::vector<ClutterInstance>& all, float panel) {
    std::map<std::pair<int32_t, int32_t>, std::vector<float>> rows;  // yaw, line -> positions along
    for (const ClutterInstance& c : all) {
        const bool alongX = std::fabs(std::sin(c.yaw)) < 0.5f;
        rows[{int32_t(std::lround(c.yaw * 100.0f)), int32_t(std::lround(alongX ? c.z : c.x))}].push_back(
            alongX ? c.x : c.z);
    }
    int32_t gaps = 0;
    for (auto& [key, positions] : rows) {
        std::sort(positions.begin(), positions.end());
        for (size_t i = 1; i < positions.size(); ++i) gaps += positions[i] - positions[i - 1] > 1.5f * panel;
    }
    return gaps;
}

bool sameFurniture(const std::vector<ClutterInstance>& a, const std::vector<ClutterInstance>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].model != b[i].model || a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z ||
            a[i].yaw != b[i].yaw || a[i].scale != b[i].scale || a[i].tilt != b[i].tilt || a[i].range != b[i].range)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Spacing grid
// ---------------------------------------------------------------------------

TEST(SpacingGrid, APointClaimsItsCellOnlyWhenNoNeighbourIsTaken) {
    SpacingGrid grid(1.0f);
    struct Case {
        float x, z;
        bool  claimed;
    };
    const Case cases[] = {
        {0.5f, 0.5f, true},    // cell 0, 0
        {0.9f, 0.1f, false},   // the same cell
        {1.2f, 0.5f, false},   // 1, 0 touches it
        {2.1f, 0.5f, true},    // 2, 0 does not
        {-0.5f, -0.5f, false}, // -1, -1 touches 0, 0 across the corner
        {-1.5f, 0.5f, true},   // -2, 0
        {0.5f, 2.5f, true},    // 0, 2
        {1e30f, -1e30f, true}, // far cells are held, not wrapped
        {NAN, 3.0f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.claim(c.x, c.z), c.claimed) << c.x << " " << c.z;
}

// ---------------------------------------------------------------------------
// Field edges
// ---------------------------------------------------------------------------

// Fields A and B lie a margin apart, so A's side at +half width and B's at
// -half width are one line, z = 76.5: it is planted or fenced once.
TEST(FieldFurniture, TwoFieldsAcrossOneGapShareOneHedgeOrOneRowOfPanels) {
    struct Case {
        const char* what;
        bool        fenced;
    };
    for (const Case& kind : {Case{"hedge", false}, Case{"fence", true}}) {
        SCOPED_TRACE(kind.what);
        const uint8_t crop = kind.fenced ? kFurnitureFencedCrop : kFurniturePlainCrop;
        const FarmlandField a = furnitureField(100.0f, 60.0f, 40.0f, 15.0f, crop, 10);
        const FarmlandField b = furnitureField(100.0f, 93.0f, 40.0f, 15.0f, crop, 20);
        std::map<std::string, std::vector<ClutterInstance>> line;
        for (const char* which : {"a", "b", "both"}) {
            FurnitureWorld w;
            if (kind.fenced) w.fencesEverywhere();
            else w.hedgesEverywhere();
            const std::string fields = which;
            if (fields != "b") w.addField(a);
            if (fields != "a") w.addField(b);
            // The middle of the line: the fields' corners are left out.
            line[which] = furnitureAlongLine(w.furnish(), true, 76.5f, 62.0f, 138.0f);
        }
        if (kind.fenced) {
            // Panels every 6 m from 63 m to 135 m: 13 of them, whoever builds them.
            for (const char* which : {"a", "b", "both"}) EXPECT_EQ(line[which].size(), 13u) << which;
            EXPECT_GT(smallestFurnitureStep(line["both"], true), 5.9f);
        } else {
            // The grid thins a hedge of its own: a bush takes the cells beside it too.
            EXPECT_GT(line["a"].size(), 12u);
            EXPECT_GT(line["b"].size(), 12u);
            // Planted once: B adds at most the few bushes of A's gate gap.
            EXPECT_LE(line["both"].size(), line["a"].size() + 6);
            EXPECT_GT(smallestFurnitureStep(line["both"], true), 0.7f * 2.2f);
        }
    }
}

TEST(FieldFurniture, ASideWithAFarmTrackGetsNoEdge) {
    struct Case {
        uint8_t plus, minus;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.plus) << " " << int(c.minus));
        FurnitureWorld w;
        w.hedgesEverywhere();
        FarmlandField f = furnitureField(100.0f, 100.0f, 40.0f, 15.0f, kFurniturePlainCrop, 3);
        f.trackPlus = c.plus;
        f.trackMinus = c.minus;
        w.addField(f);
        const std::vector<ClutterInstance> all = w.furnish();
        const size_t plus = furnitureAlongLine(all, true, 116.5f, 62.0f, 138.0f).size();
        const size_t minus = furnitureAlongLine(all, true, 83.5f, 62.0f, 138.0f).size();
        EXPECT_EQ(plus == 0, c.plus != 0) << plus;
        EXPECT_EQ(minus == 0, c.minus != 0) << minus;
        // The ends are planted whatever the tracks.
        EXPECT_GT(furnitureAlongLine(all, false, 141.5f, 87.0f, 113.0f).size(), 3u);
    }
}

// Ends of 3 panels (half width 8.5 m: a 20 m line), sides of 3 or 9 (half length
// 8.5 or 28.5 m); only runs of more than three get a gate, and a field one.
TEST(FieldFurniture, OnlyFenceRunsOfMoreThanThreePanelsGetAGateAndAFieldOneAtMost) {
    struct Case {
        float   halfLength, halfWidth;
        size_t  panels;
        int32_t gates;
    };
    const Case cases[] = {
        {8.5f, 8.5f, 12, 0},    // four runs of three
        {28.5f, 8.5f, 23, 1},   // two of nine, two of three
        {28.5f, 28.5f, 35, 1},  // four of nine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.halfLength << " x " << c.halfWidth);
        FurnitureWorld w;
        w.fencesEverywhere();
        w.addField(furnitureField(100.0f, 100.0f, c.halfLength, c.halfWidth, kFurnitureFencedCrop, 7));
        for (int32_t seed : {1, 2, 3, 99}) {
            const std::vector<ClutterInstance> all = w.furnish(seed);
            EXPECT_EQ(all.size(), c.panels) << seed;
            EXPECT_EQ(furniturePanelGaps(all, 6.0f), c.gates) << seed;
            for (const ClutterInstance& p : all) {
                EXPECT_EQ(p.model, &gFurniturePanel);
                EXPECT_EQ(p.tilt, 0.0f);
                EXPECT_EQ(p.range, w.settings.Range);
            }
        }
    }
    // Walls never get gates.
    FurnitureWorld w;
    w.settings.walls = {&gFurnitureWall};
    w.settings.WallChance = 2.0f;
    w.addField(furnitureField(100.0f, 100.0f, 28.5f, 28.5f, kFurnitureFencedCrop, 7));
    EXPECT_EQ(w.furnish().size(), 36u);
}

// Side panels run from 75 m to 123 m; past x = 100 the field is trimmed away,
// or the drawn ground rises 0.5 m per metre.
TEST(FieldFurniture, PanelsStopOnSteepRisesAndWhereTheFieldIsTrimmed) {
    for (const bool trimmed : {true, false}) {
        SCOPED_TRACE(trimmed ? "trimmed" : "rising");
        FurnitureWorld w;
        w.fencesEverywhere();
        const FarmlandField f = furnitureField(100.0f, 100.0f, 28.5f, 8.5f, kFurnitureFencedCrop, 7);
        if (trimmed) {
            w.addField(f, [](float x, float) { return x < 100.0f; });
        } else {
            w.addField(f);
            for (int32_t row = 0; row <= 100; ++row)
                for (int32_t col = 51; col <= 100; ++col)
                    w.relief[size_t(w.terrain.vertexIndex(col, row))] += 0.5f * (float(col) * 2.0f - 100.0f);
        }
        const std::vector<ClutterInstance> all = w.furnish();
        size_t kept = 0;
        for (const ClutterInstance& p : all) {
            if (std::fabs(p.yaw) > 0.1f) continue;  // the ends
            EXPECT_LT(p.x, 101.0f);
            ++kept;
        }
        EXPECT_GE(kept, 8u);  // two sides of five, less a gate
    }
}

// ---------------------------------------------------------------------------
// Field props
// ---------------------------------------------------------------------------

TEST(FieldFurniture, PropsStandAlongOrAcrossTheFieldOrGatherInOneCluster) {
    constexpr float kAngle = 0.3f;
    for (const float cluster : {0.0f, 10.0f}) {
        SCOPED_TRACE(cluster);
        FurnitureWorld w;
        w.types[kFurnitureGrazedCrop].PropCluster = cluster;
        w.addField(furnitureField(100.0f, 100.0f, 40.0f, 20.0f, kFurnitureGrazedCrop, 5, kAngle));
        for (int32_t seed : {4, 5, 6}) {
            const std::vector<ClutterInstance> props = w.furnish(seed);
            // 40 a hectare on 80 m by 40 m: 12.8.
            ASSERT_GE(props.size(), 12u);
            ASSERT_LE(props.size(), 13u);
            const float c = std::cos(kAngle), s = std::sin(kAngle);
            std::set<float> yaws;
            for (const ClutterInstance& p : props) {
                EXPECT_TRUE(p.model == &gFurnitureCow || p.model == &gFurnitureTrough);
                EXPECT_EQ(p.scale, 1.0f);
                const float u = c * (p.x - 100.0f) + s * (p.z - 100.0f), v = c * (p.z - 100.0f) - s * (p.x - 100.0f);
                // Inside the field less 4 m all round.
                EXPECT_LE(std::fabs(u), 36.001f);
                EXPECT_LE(std::fabs(v), 16.001f);
                if (cluster == 0.0f) {
                    EXPECT_TRUE(p.yaw == -kAngle || p.yaw == 1.5707963f - kAngle) << p.yaw;
                } else {
                    // The cluster's middle is at most 0.6 of the inset extents out.
                    EXPECT_LE(std::fabs(u), 0.6f * 36.0f + cluster / 2.0f + 0.001f);
                    EXPECT_LE(std::fabs(v), 0.6f * 16.0f + cluster / 2.0f + 0.001f);
                    for (const ClutterInstance& q : props)
                        EXPECT_LE(std::hypot(p.x - q.x, p.z - q.z), cluster + 0.001f);
                }
                yaws.insert(p.yaw);
            }
            EXPECT_EQ(yaws.size() <= 2, cluster == 0.0f);
        }
    }
}

// ---------------------------------------------------------------------------
// Ground, sameness and broken fields
// ---------------------------------------------------------------------------

TEST(FieldFurniture, EveryInstanceStandsOnDryUntrackedGentleGround) {
    struct Case {
        const char* what;
        std::function<void(Terrain&)> ground;
        bool fields, farms;  // anything placed
    };
    const Case cases[] = {
        {"dry and flat", [](Terrain&) {}, true, true},
        {"under water", [](Terrain& t) { t.waterLevels.assign(size_t(t.vertexCount()), 2.1f); }, false, false},
        {"track paint", [](Terrain& t) {
             t.ensurePaintLayers();
             for (int32_t r = 0; r <= t.depth; ++r)
                 for (int32_t c = 0; c <= t.width; ++c) t.setPaint(c, r, 0, 80);
         }, false, false},
        {"steep", [](Terrain& t) {
             for (int32_t r = 0; r <= t.depth; ++r)
                 for (int32_t c = 0; c <= t.width; ++c) t.heights[size_t(t.vertexIndex(c, r))] = 2.4f * float(c);
         }, false, true},  // farm outlines have no slope test
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FurnitureWorld w;
        w.hedgesEverywhere();
        c.ground(w.terrain);
        w.addField(furnitureField(100.0f, 100.0f, 40.0f, 15.0f, kFurniturePlainCrop, 3));
        EXPECT_EQ(!w.furnish().empty(), c.fields);
        const std::vector<MapFarm> farms = {
            {EdgeKind::Hedge, {{20.0f, 20.0f}, {180.0f, 20.0f}, {180.0f, 80.0f}, {20.0f, 80.0f}}}};
        const std::vector<ClutterInstance> edge = placeFarmBoundaries(w.terrain, w.relief, farms, w.settings, 5);
        EXPECT_EQ(!edge.empty(), c.farms);
        for (const ClutterInstance& i : edge) EXPECT_FLOAT_EQ(i.y, w.terrain.reliefHeightAt(w.relief, i.x, i.z));
    }
}

TEST(FieldFurniture, TheSameLayoutAndSeedGiveTheSameFurniture) {
    FurnitureWorld w;
    w.hedgesEverywhere();
    w.fencesEverywhere();
    w.settings.hedgeTrees = {&gFurnitureTree};
    w.settings.FenceChance = 0.5f;
    w.addField(furnitureField(60.0f, 60.0f, 40.0f, 20.0f, kFurnitureFencedCrop, 1, 0.2f));
    w.addField(furnitureField(140.0f, 140.0f, 40.0f, 20.0f, kFurnitureGrazedCrop, 2, 2.0f));
    FarmlandField shaped = furnitureField(60.0f, 150.0f, 30.0f, 20.0f, kFurniturePlainCrop, 3);
    shaped.shape = {{30.0f, 130.0f}, {90.0f, 135.0f}, {85.0f, 170.0f}, {40.0f, 165.0f}};
    w.addField(shaped);
    const std::vector<ClutterInstance> first = w.furnish(31337);
    EXPECT_GT(first.size(), 100u);
    EXPECT_TRUE(sameFurniture(first, w.furnish(31337)));
    EXPECT_FALSE(sameFurniture(first, w.furnish(31338)));
    // The outline's edges are planted half the margin outside it.
    size_t onShape = 0;
    for (const ClutterInstance& i : first)
        if (std::fabs(polygonSignedDistance(shaped.shape, {i.x, i.z}) - 1.5f) < 0.45f) ++onShape;
    EXPECT_GT(onShape, 20u);
}

// A broken map's field may be 1e8 m long or NaN: it gets nothing, at once,
// and leaves the others as they are.
TEST(FieldFurniture, AHugeOrBrokenFieldGetsNothingAndEndsAtOnce) {
    FurnitureWorld alone;
    alone.hedgesEverywhere();
    alone.fencesEverywhere();
    alone.settings.FenceChance = 0.5f;
    alone.addField(furnitureField(100.0f, 100.0f, 40.0f, 15.0f, kFurnitureGrazedCrop, 3));
    const std::vector<ClutterInstance> want = alone.furnish();
    ASSERT_FALSE(want.empty());

    const FarmlandField broken[] = {
        furnitureField(100.0f, 100.0f, 1e8f, 15.0f, kFurnitureFencedCrop, 3),
        furnitureField(100.0f, 100.0f, 15.0f, 1e8f, kFurnitureGrazedCrop, 3),
        furnitureField(NAN, 100.0f, 40.0f, 15.0f, kFurniturePlainCrop, 3),
        furnitureField(100.0f, 100.0f, INFINITY, INFINITY, kFurnitureGrazedCrop, 3),
        furnitureField(1e20f, 100.0f, 40.0f, 15.0f, kFurnitureFencedCrop, 3),
        furnitureField(100.0f, 100.0f, 40.0f, 15.0f, kFurnitureFencedCrop, 3, NAN),
    };
    FurnitureWorld w;
    w.hedgesEverywhere();
    w.fencesEverywhere();
    w.settings.FenceChance = 0.5f;
    w.addField(alone.layout.fields[0]);
    w.layout.ids = alone.layout.ids;
    w.layout.cover = alone.layout.cover;
    for (const FarmlandField& f : broken) w.layout.fields.push_back(f);
    FarmlandField shaped = furnitureField(100.0f, 100.0f, 40.0f, 15.0f, kFurnitureFencedCrop, 3);
    shaped.shape = {{0.0f, 0.0f}, {3e8f, 0.0f}, {0.0f, 1.0f}};
    w.layout.fields.push_back(shaped);
    EXPECT_TRUE(sameFurniture(w.furnish(), want));

    // A margin or spacing from broken data ends too.
    for (const float margin : {1e30f, NAN}) {
        FurnitureWorld m;
        m.hedgesEverywhere();
        m.settings.Margin = margin;
        m.settings.HedgeSpacing = 0.0f;
        m.addField(furnitureField(100.0f, 100.0f, 40.0f, 15.0f, kFurnitureGrazedCrop, 3));
        EXPECT_LE(m.furnish().size(), 13u);  // the props alone
    }
}

// ---------------------------------------------------------------------------
// Farm boundaries
// ---------------------------------------------------------------------------

// A 160 m by 60 m farm: its longest edge is the first, (20, 20) to (180, 20),
// with the gate in its middle at (100, 20).
TEST(FarmBoundaries, AFarmsEdgeHasAGateMidwayAlongItsLongestEdge) {
    const std::vector<MapPoint> outline = {{20.0f, 20.0f}, {180.0f, 20.0f}, {180.0f, 80.0f}, {20.0f, 80.0f}};
    struct Case {
        EdgeKind    edge;
        bool        withLists;
        size_t      least, most;  // instances
    };
    const Case cases[] = {
        {EdgeKind::Hedge, true, 120, 400}, {EdgeKind::Fence, true, 73, 73}, {EdgeKind::Wall, true, 73, 73},
        {EdgeKind::None, true, 0, 0},      {EdgeKind::Wall, false, 0, 0},  {EdgeKind::Hedge, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.edge) << (c.withLists ? " with models" : " without"));
        FurnitureWorld w;
        if (c.withLists) {
            w.settings.hedges = {&gFurnitureBush};
            w.settings.hedgeTrees = {&gFurnitureTree};
            w.settings.fences = {&gFurniturePanel};
            w.settings.walls = {&gFurnitureWall};
        }
        const std::vector<ClutterInstance> all =
            placeFarmBoundaries(w.terrain, w.relief, {{c.edge, outline}}, w.settings, 12);
        EXPECT_GE(all.size(), c.least);
        EXPECT_LE(all.size(), c.most);
        if (all.empty()) continue;
        const std::vector<ClutterInstance> gateSide = furnitureAlongLine(all, true, 20.0f, 0.0f, 200.0f);
        const std::vector<ClutterInstance> farSide = furnitureAlongLine(all, true, 80.0f, 0.0f, 200.0f);
        const float clear = c.edge == EdgeKind::Hedge ? 4.0f : 160.0f / 27.0f / 2.0f;
        for (const ClutterInstance& i : gateSide) EXPECT_GE(std::fabs(i.x - 100.0f), clear) << i.x;
        // The gap is the gate's alone: the rest of the edge, and the far edge, are closed.
        EXPECT_FALSE(furnitureAlongLine(all, true, 20.0f, 92.0f, 108.0f).empty());
        EXPECT_FALSE(furnitureAlongLine(all, true, 80.0f, 96.0f, 104.0f).empty());
        EXPECT_GT(farSide.size(), gateSide.size() - 3);
    }
    // Fewer than three points: nothing.
    FurnitureWorld w;
    w.hedgesEverywhere();
    EXPECT_TRUE(placeFarmBoundaries(w.terrain, w.relief, {{EdgeKind::Hedge, {{20.0f, 20.0f}, {180.0f, 20.0f}}}},
                                    w.settings, 1)
                    .empty());
    // An outline from a broken file: nothing, at once.
    EXPECT_TRUE(placeFarmBoundaries(w.terrain, w.relief,
                                    {{EdgeKind::Hedge, {{0.0f, 0.0f}, {1e30f, 0.0f}, {0.0f, 1e30f}}},
                                     {EdgeKind::Fence, {{0.0f, 0.0f}, {NAN, 0.0f}, {0.0f, 10.0f}}}},
                                    w.settings, 1)
                    .empty());
}

TEST(FarmBoundaries, PanelsFollowTheGroundWithinTheirTilt) {
    FurnitureWorld w;
    w.settings.fences = {&gFurniturePanel};
    // The drawn ground rises 0.1 m per metre eastwards, and 1 m per metre past x = 150.
    for (int32_t row = 0; row <= 100; ++row)
        for (int32_t col = 0; col <= 100; ++col) {
            const float x = float(col) * 2.0f;
            w.relief[size_t(w.terrain.vertexIndex(col, row))] = 2.0f + 0.1f * x + std::max(0.0f, x - 150.0f);
        }
    const std::vector<ClutterInstance> all = placeFarmBoundaries(
        w.terrain, w.relief, {{EdgeKind::Fence, {{20.0f, 20.0f}, {180.0f, 20.0f}, {180.0f, 80.0f}, {20.0f, 80.0f}}}},
        w.settings, 3);
    ASSERT_EQ(all.size(), 73u);
    for (const ClutterInstance& p : all) {
        const bool eastWest = std::fabs(p.z - 20.0f) < 0.01f || std::fabs(p.z - 80.0f) < 0.01f;
        if (!eastWest) {
            EXPECT_NEAR(p.tilt, 0.0f, 1e-4f);
        } else if (p.x < 145.0f) {
            // Rising eastwards along the bottom edge, falling along the top one (it runs west).
            EXPECT_NEAR(std::fabs(p.tilt), std::atan(0.1f), 1e-3f);
        } else if (p.x > 156.0f) {
            EXPECT_FLOAT_EQ(std::fabs(p.tilt), 0.35f);
        }
    }
}

}  // namespace
}  // namespace bkn
