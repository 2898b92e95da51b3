// Seas, rivers and roads that run on beyond the map's edge, and the bucket
// grid that finds them again.

#include "world/outer_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "map/height_picture.h"
#include "terrain/terrain.h"
#include "shaped_terrain.h"
#include "test_support.h"

namespace bkn {
namespace {

// The strand grid tests pass this as both sides of the map. waterTerrain builds the same 512 m
// from its own 128 and 4.0f, so a change here must be made there too, and in the expected exits at
// 512.
constexpr float kWaterMapSide = 512.0f;  // 128 cells of 4 m

Terrain waterTerrain(const std::function<float(float, float)>& height) {
    return test::shapedTerrain(128, 4.0f, height);
}

// The order of the points matters: the road's last stretch heads from `from` to `to`, so a test
// that wants a road to leave the map puts `to` next to the edge. Lanes keep their default, and a
// test that needs them sets them afterwards.
RoadPath straightRoad(RoadKind kind, glm::vec2 from, glm::vec2 to) {
    RoadPath road;
    road.kind = kind;
    road.points = {{from.x, from.y}, {to.x, to.y}};
    return road;
}

// Builds the map and its context in one go and keeps everything the context was made from alive
// beside it. The members are initialised in the order they are declared, so terrain must stay
// above relief, which copies its heights.
struct WaterFixture {
    Terrain               terrain;
    std::vector<float>    relief;
    std::vector<RoadPath> roads;
    OuterSetup            setup;
    OuterContext          ctx;

    WaterFixture(const std::function<float(float, float)>& height, std::vector<RoadPath> paths = {},
                 std::string countryFile = {})
        : terrain(waterTerrain(height)), relief(terrain.heights), roads(std::move(paths)) {
        setup.seed = 5;
        setup.noHeightmap = false;
        // This points at the fixture's own roads, so a copy of a fixture would still refer to the
        // roads of the one it was copied from. The tests construct each fixture in place.
        setup.roads = &roads;
        setup.countryFile = std::move(countryFile);
        ctx = makeOuterContext(terrain, relief, setup);
    }
};

// Dry on all four sides, so that no sea cuts a road's walk short.
float flatLand(float, float) { return 5.0f; }

// Water on the south edge (z up to 60 m in) over the given stretch of x.
std::function<float(float, float)> southWater(float from, float to, float bed = -3.0f) {
    // Both bounds are inclusive, and from > to gives no water, which the "no water" case uses.
    // Water that starts at x = 0 also wets the west edge for z from 0 to 60, and water up to x =
    // 512 does the same on the east edge.
    return [from, to, bed](float x, float z) { return x >= from && x <= to && z <= 60.0f ? bed : 5.0f; };
}

// Three outcomes are told apart: a run of a single sample is dropped, a longer run between the
// corners becomes a river, and a run that reaches a corner or is too wide becomes sea. The stretch
// from 100 to 400 m touches no corner, so its width alone makes it sea.
TEST(OuterWater, RunsOfWaterAtTheEdge) {
    struct Case {
        const char* name;
        float       from, to;  // vertices under water along the south edge
        float       bed;
        size_t      seas, rivers;
    };
    const Case cases[] = {
        {"no water", 1.0f, 0.0f, -3.0f, 0u, 0u},
        // One vertex 20 m down: water from 101 to 107 m, one sample at 104 m.
        {"a run of 6 m", 104.0f, 104.0f, -20.0f, 0u, 0u},
        {"a run of two samples", 104.0f, 108.0f, -3.0f, 0u, 1u},
        {"a lake 40 m wide mid-edge", 240.0f, 276.0f, -3.0f, 0u, 1u},
        {"a coast into the corner", 0.0f, 36.0f, -3.0f, 2u, 0u},  // the south side and the west side
        {"water along the whole edge", 0.0f, 512.0f, -3.0f, 3u, 0u},  // the south, west and east sides
        {"a stretch wider than 250 m", 100.0f, 400.0f, -3.0f, 1u, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WaterFixture f(southWater(c.from, c.to, c.bed));
        EXPECT_EQ(f.ctx.seas.size(), c.seas);
        EXPECT_EQ(f.ctx.rivers.size(), c.rivers);
    }
}

// A lake touching the middle of an edge over 40 m leaves as a river 40 m
// wide that meanders outward for the ring's extent + 60 m.
TEST(OuterWater, ALakeMidEdgeBecomesARiver) {
    const WaterFixture f(southWater(240.0f, 276.0f));
    ASSERT_EQ(f.ctx.rivers.size(), 1u);
    const OuterStrand& river = f.ctx.rivers[0];
    // The ten wet vertices from 240 to 276 m count 4 m each, which gives 40 m and half of that
    // here. Their middle, (240 + 276) / 2 = 258, is where the river starts on the edge.
    EXPECT_EQ(river.halfWidth, 20.0f);
    EXPECT_FLOAT_EQ(river.depth, 1.8f);  // 3 m deep water, 1.2 m below the line
    ASSERT_GE(river.points.size(), 2u);
    EXPECT_EQ(river.points[0], glm::vec2(258.0f, 0.0f));
    const float reach = f.ctx.extent + 60.0f;
    // The walk takes steps of 12 m, and the added 1 is the starting point on the edge. With an
    // extent of 300 m, for example, the reach is 360 m and the river has 31 points.
    EXPECT_EQ(river.points.size(), size_t(reach / 12.0f) + 1u);
    ASSERT_EQ(river.lengths.size(), river.points.size());
    // Lengths run along the strand from 0 at the edge, so the last one is the number of steps
    // times 12 m. The tolerance allows for rounding in the sum.
    EXPECT_NEAR(river.lengths.back(), 12.0f * float(river.points.size() - 1), 0.01f);
    // Every step leads farther from the map, if not straight out.
    for (size_t i = 1; i < river.points.size(); ++i)
        EXPECT_GT(distanceToMap(f.ctx, river.points[i]), distanceToMap(f.ctx, river.points[i - 1]));
    // The bends use up part of the walked length, so the end lies nearer to the map than the full
    // reach. The bound only asks that the river gets well away.
    EXPECT_GT(distanceToMap(f.ctx, river.points.back()), 0.45f * f.ctx.extent);
    // Inside it is water, beside it not.
    EXPECT_GT(outerWaterMeasure(f.ctx, river.points[5], 0.0f).measure, 0.0f);
    EXPECT_FLOAT_EQ(outerWaterMeasure(f.ctx, river.points[5], 0.0f).depth, 1.8f);
    // A point 300 m to the side is far outside the half-width of 20 m, and no sea was derived that
    // could cover it. The measure is positive in water and negative on dry ground.
    EXPECT_LT(outerWaterMeasure(f.ctx, river.points[5] + glm::vec2(300.0f, 0.0f), 0.0f).measure, 0.0f);
}

// Water that reaches a side's end is sea beyond the stretch, open at that end.
TEST(OuterWater, ACoastIntoACornerIsSeaOpenAtThatEnd) {
    // The wet block covers x from 0 to 36 and z from 0 to 60, so this one corner yields two spans,
    // one on the south side and one on the west.
    const WaterFixture f(southWater(0.0f, 36.0f));
    ASSERT_EQ(f.ctx.seas.size(), 2u);
    const SeaSpan& south = f.ctx.seas[0];
    EXPECT_EQ(south.side, 0);
    // The huge negative bound marks the open end: the sea runs on past the corner without limit.
    // The other end stays at the last wet vertex, 36 m here and 60 m along the west side.
    EXPECT_EQ(south.from, -1e9f);
    EXPECT_EQ(south.to, 36.0f);
    const SeaSpan& west = f.ctx.seas[1];
    EXPECT_EQ(west.side, 2);
    EXPECT_EQ(west.from, -1e9f);
    EXPECT_EQ(west.to, 60.0f);
    // This point is off both sides at once, where a span ending at the corner itself would leave a
    // dry gap.
    EXPECT_GT(outerWaterMeasure(f.ctx, {-50.0f, -5.0f}, 0.0f).measure, 0.0f) << "beyond the corner";
    EXPECT_LT(outerWaterMeasure(f.ctx, {400.0f, -20.0f}, 0.0f).measure, 0.0f) << "beyond dry land";
}

TEST(OuterWater, RoadsRunOnFromNearTheEdge) {
    struct Case {
        const char*           name;
        std::vector<RoadPath> roads;
        // Where each continued road crosses the edge, in the order of the context's roads; empty
        // if none runs on. The exit follows the road's own direction: from (20, 10) with a slope
        // of (-80, -90), the south edge is reached after 10/90 of that vector, at x = 20 - 80 *
        // 10/90 = 11.1, before the west edge at 20/80.
        std::vector<glm::vec2> exits;
    };
    const Case cases[] = {
        {"ending 20 m from the edge, pointing out",
         {straightRoad(RoadKind::Country, {256.0f, 200.0f}, {256.0f, 20.0f})}, {{256.0f, 0.0f}}},
        {"ending 40 m from the edge", {straightRoad(RoadKind::Country, {256.0f, 200.0f}, {256.0f, 40.0f})}, {}},
        {"along the edge", {straightRoad(RoadKind::Country, {100.0f, 10.0f}, {400.0f, 10.0f})}, {}},
        {"both ends", {straightRoad(RoadKind::Country, {256.0f, 10.0f}, {256.0f, 500.0f})},
         {{256.0f, 0.0f}, {256.0f, 512.0f}}},
        {"two roads leaving within 12 m",
         {straightRoad(RoadKind::Country, {250.0f, 200.0f}, {250.0f, 20.0f}),
          straightRoad(RoadKind::Track, {258.0f, 200.0f}, {258.0f, 20.0f})},
         {{250.0f, 0.0f}}},
        {"two roads 20 m apart",
         {straightRoad(RoadKind::Country, {250.0f, 200.0f}, {250.0f, 20.0f}),
          straightRoad(RoadKind::Track, {270.0f, 200.0f}, {270.0f, 20.0f})},
         {{250.0f, 0.0f}, {270.0f, 0.0f}}},
        {"aslant: the nearer edge", {straightRoad(RoadKind::Country, {100.0f, 100.0f}, {20.0f, 10.0f})},
         {{20.0f - 10.0f * 80.0f / 90.0f, 0.0f}}},
        {"a roundabout", {straightRoad(RoadKind::Roundabout, {256.0f, 200.0f}, {256.0f, 20.0f})}, {}},
        {"a road too short", {straightRoad(RoadKind::Country, {256.0f, 23.0f}, {256.0f, 20.0f})}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WaterFixture f(flatLand, c.roads);
        // Has to stop the case on a mismatch, because the loop below indexes the context's roads
        // by the expected exits.
        ASSERT_EQ(f.ctx.roads.size(), c.exits.size());
        for (size_t i = 0; i < c.exits.size(); ++i) {
            const OuterStrand& road = f.ctx.roads[i];
            EXPECT_NEAR(road.points[0].x, c.exits[i].x, 0.01f);
            EXPECT_NEAR(road.points[0].y, c.exits[i].y, 0.01f);
            EXPECT_GT(road.points.size(), 10u);
            // The weaker bound than the full walk leaves room for bends and for roads that leave
            // the map aslant.
            EXPECT_GT(distanceToMap(f.ctx, road.points.back()), 0.4f * f.ctx.extent);
        }
    }
}

// Width, colour and fade all follow from the road's kind. Only the OneWay case sets lanes: two
// lanes give a half-width of 2 * 1.6 + 2 = 5.2 m.
TEST(OuterWater, RoadLooksByKind) {
    struct Case {
        RoadKind kind;
        int32_t  lanes;
        float    halfWidth;
        float    red;
        bool     track;  // fades between 200 and 420 m, else 0.55 to 1.05 extents
    };
    const Case cases[] = {
        {RoadKind::Country, 0, 3.0f, 0.07f, false},   {RoadKind::Track, 0, 1.8f, 0.2f, true},
        {RoadKind::Rail, 0, 2.2f, 0.1f, false},       {RoadKind::RailDouble, 0, 3.4f, 0.1f, false},
        {RoadKind::RailElectric, 0, 3.4f, 0.1f, false}, {RoadKind::Street, 0, 3.4f, 0.07f, false},
        {RoadKind::OneWay, 2, 2.0f * 1.6f + 2.0f, 0.07f, false}, {RoadKind::Dual, 0, 7.0f, 0.07f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int32_t(c.kind));
        RoadPath road = straightRoad(c.kind, {256.0f, 200.0f}, {256.0f, 20.0f});
        road.lanes = c.lanes;
        const WaterFixture f(flatLand, {road});
        ASSERT_EQ(f.ctx.roads.size(), 1u);
        const OuterStrand& s = f.ctx.roads[0];
        EXPECT_FLOAT_EQ(s.halfWidth, c.halfWidth);
        EXPECT_EQ(s.r, c.red);
        // A track fades over fixed distances, while the other kinds scale with the ring's extent.
        // The comparison is exact, so the context has to form the same float product.
        EXPECT_EQ(s.fadeStart, c.track ? 200.0f : 0.55f * f.ctx.extent);
        EXPECT_EQ(s.fadeEnd, c.track ? 420.0f : 1.05f * f.ctx.extent);
    }
}

// A road heading into the sea beyond the edge stops 2 m before the water.
TEST(OuterWater, ARoadStopsShortOfTheSea) {
    // The water reaches the south-west corner and is therefore sea, not a river. The road runs
    // diagonally, so from (230, 20) it meets the edge at x = 210, 14 m clear of the last wet
    // vertex, and then heads on into the sea.
    const WaterFixture f(southWater(0.0f, 196.0f),
                         {straightRoad(RoadKind::Country, {330.0f, 120.0f}, {230.0f, 20.0f})});
    ASSERT_FALSE(f.ctx.seas.empty());
    ASSERT_EQ(f.ctx.roads.size(), 1u);
    const OuterStrand& road = f.ctx.roads[0];
    EXPECT_NEAR(road.points[0].x, 210.0f, 0.01f);
    EXPECT_LT(road.points.size(), size_t((f.ctx.extent + 60.0f) / 12.0f)) << "stopped before its full walk";
    // The measure is negative on dry ground, so -2 or less means that each point keeps at least 2
    // m from the water.
    for (const glm::vec2 p : road.points) EXPECT_LE(outerWaterMeasure(f.ctx, p, 0.0f).measure, -2.0f);
}

// With the outskirts file loaded only its roads appear; no sea or river is derived.
TEST(OuterWater, TheFilesRoadsReplaceTheMapsOwn) {
    test::TempDir dir;
    ASSERT_TRUE(writeGrey16Png(dir.str() + "/h.png", 2, 2, {0, 0, 0, 0}));
    // The first number of a Road line is its full width, and the rest are x z pairs. The third
    // road repeats one point three times: its length is zero, yet it must still be counted and
    // must not upset the grid.
    const std::string file = dir.write("outer.ini", "[Outer]\nExtent = 300\nHeightmap = h.png\n"
                                                    "Road = 8 0 100 -300 120\nRoad = 3 512 10 800 10 900 40\n"
                                                    "Road = 2 5 5 5 5 5 5\n");
    // The lake and the road given here would each make a strand if the file were not loaded, so
    // the empty rivers and the count of three show that the map's own are left out.
    const WaterFixture f(southWater(240.0f, 276.0f), {straightRoad(RoadKind::Country, {256.0f, 200.0f}, {256.0f, 20.0f})},
                         file);
    ASSERT_TRUE(f.ctx.country.loaded);
    EXPECT_TRUE(f.ctx.seas.empty());
    EXPECT_TRUE(f.ctx.rivers.empty());
    ASSERT_EQ(f.ctx.roads.size(), 3u);
    const OuterStrand& wide = f.ctx.roads[0];
    EXPECT_EQ(wide.points, (std::vector<glm::vec2>{{0.0f, 100.0f}, {-300.0f, 120.0f}}));
    EXPECT_EQ(wide.halfWidth, 4.0f);
    EXPECT_EQ(wide.r, 0.065f);
    EXPECT_EQ(wide.fadeStart, 0.6f * f.ctx.extent);
    EXPECT_EQ(wide.fadeEnd, 1.2f * f.ctx.extent);
    const OuterStrand& lane = f.ctx.roads[1];
    EXPECT_EQ(lane.halfWidth, 1.5f);
    EXPECT_EQ(lane.r, 0.09f);
    EXPECT_EQ(lane.fadeStart, 250.0f);
    EXPECT_EQ(lane.fadeEnd, 650.0f);
    // The two legs are 800 - 512 = 288 m and the slant from (800, 10) to (900, 40), about 104.4 m.
    EXPECT_NEAR(lane.lengths.back(), 288.0f + std::sqrt(100.0f * 100.0f + 30.0f * 30.0f), 0.01f);
    // The point is the middle of the first road's only segment, so the distance to the centre line
    // is 0 and the half-width of 4 m makes it -4.
    EXPECT_NEAR(f.ctx.roadGrid.nearest({-150.0f, 110.0f}).distance, -4.0f, 1e-3f);
}

// The slow reference for the grid: it tries each segment of each strand. It starts from 60 because
// the grid answers 60 when nothing is nearer.
float bruteNearest(const std::vector<OuterStrand>& strands, glm::vec2 p) {
    float best = 60.0f;
    for (const OuterStrand& s : strands)
        for (size_t j = 0; j + 1 < s.points.size(); ++j) {
            const glm::vec2 a = s.points[j], ab = s.points[j + 1] - a;
            // The clamp keeps the nearest point on the segment instead of its endless line, and
            // the floor of 1e-6 avoids dividing by zero when both ends coincide.
            const float     t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
            best = std::min(best, glm::length(p - (a + ab * t)) - s.halfWidth);
        }
    return best;
}

// Every segment is found from every cell within its half-width + 60 m: a long
// diagonal lists a band of cells along it, not every cell of its box.
TEST(OuterWater, StrandGridFindsWhatIsNear) {
    OuterStrand bend, diagonal;
    bend.points = {{-300.0f, -200.0f}, {100.0f, -40.0f}, {130.0f, 300.0f}, {700.0f, 650.0f}};
    bend.halfWidth = 5.0f;
    diagonal.points = {{-650.0f, -650.0f}, {1150.0f, 1150.0f}};
    diagonal.halfWidth = 10.0f;
    std::vector<OuterStrand> strands = {bend, diagonal};
    for (OuterStrand& s : strands) computeStrandLengths(s);
    StrandGrid grid;
    grid.build({strands[1]}, kWaterMapSide, kWaterMapSide, 600.0f);
    // The sum is 1912 m, and 1912 / 48 = 39.8, so the grid has 40 cells a side. The next check
    // thus allows fewer than 400 entries where the diagonal's whole box would take 1600.
    EXPECT_EQ(grid.cells, 1 + int32_t((512.0f + 600.0f + 100.0f + 700.0f) / 48.0f));
    EXPECT_LT(grid.bucketItems.size(), size_t(grid.cells) * 10u) << "a band, not the " << grid.cells * grid.cells
                                                                  << " cells of its box";
    grid.build(strands, kWaterMapSide, kWaterMapSide, 600.0f);
    // The probes run from -650 to 1179 m in steps of 31 m, shorter than a 48 m cell, so no row or
    // column of cells in between is skipped.
    for (int32_t i = 0; i < 60; ++i)
        for (int32_t j = 0; j < 60; ++j) {
            const glm::vec2 p(-650.0f + float(i) * 31.0f, -650.0f + float(j) * 31.0f);
            const StrandHit hit = grid.nearest(p);
            EXPECT_NEAR(hit.distance, bruteNearest(strands, p), 0.01f) << p.x << " " << p.y;
            // At exactly 60 there is no hit, and the strand index is negative.
            EXPECT_EQ(hit.strand < 0, hit.distance >= 60.0f);
        }
    const StrandHit onBend = grid.nearest({100.0f, -40.0f});
    EXPECT_EQ(onBend.strand, 0);
    EXPECT_FLOAT_EQ(onBend.distance, -5.0f);
    // The point is the bend's second vertex, so the length along the strand is that of its first
    // leg, sqrt(400² + 160²) = 430.8 m.
    EXPECT_NEAR(onBend.length, strands[0].lengths[1], 0.01f);
    // Beyond the grid the edge cells answer; a NaN point reads the first cell.
    EXPECT_LE(grid.nearest({1e30f, -1e30f}).distance, 60.0f);
    EXPECT_LE(grid.nearest({NAN, NAN}).distance, 60.0f);
}

// Far points of a file's road (their differences overflow a float) give a
// grid of bounded size whose answers stay within 60 m.
TEST(OuterWater, StrandGridTakesFarPoints) {
    OuterStrand far, overflow, wide;
    far.points = {{-1e30f, -1e30f}, {1e30f, 1e30f}};
    far.halfWidth = 50.0f;
    // The ends are 6e38 apart, beyond the largest float of about 3.4e38, so the difference becomes
    // infinite. For the first strand the difference of 2e30 still fits, but its square does not.
    overflow.points = {{-3e38f, 900.0f}, {3e38f, 900.0f}};
    overflow.halfWidth = 2.0f;
    wide.points = {{0.0f, -3e38f}, {0.0f, 3e38f}, {-3e38f, -3e38f}};
    wide.halfWidth = 50.0f;
    std::vector<OuterStrand> strands = {far, overflow, wide};
    for (OuterStrand& s : strands) computeStrandLengths(s);
    StrandGrid grid;
    grid.build(strands, kWaterMapSide, kWaterMapSide, 600.0f);
    EXPECT_LE(grid.bucketItems.size(), size_t(grid.cells) * size_t(grid.cells) * 3u);
    for (int32_t i = 0; i < 40; ++i)
        for (int32_t j = 0; j < 40; ++j) {
            const StrandHit hit = grid.nearest({-650.0f + float(i) * 47.0f, -650.0f + float(j) * 47.0f});
            EXPECT_LE(hit.distance, 60.0f);
            EXPECT_FALSE(std::isnan(hit.distance));
        }
}

TEST(OuterWater, ExitsWithin12Metres) {
    const std::vector<glm::vec2> exits = {{0.0f, 0.0f}, {100.0f, 0.0f}};
    // The limit is inclusive: exactly 12 m still counts as near. With no exits at all the answer
    // is false.
    EXPECT_TRUE(nearAnyExit(exits, {12.0f, 0.0f}));
    EXPECT_TRUE(nearAnyExit(exits, {100.0f, -11.0f}));
    EXPECT_FALSE(nearAnyExit(exits, {12.1f, 0.0f}));
    EXPECT_FALSE(nearAnyExit({}, {0.0f, 0.0f}));
}

}  // namespace
}  // namespace bkn
