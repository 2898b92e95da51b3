/*
 * Pins the behaviour of the plain map records: default values, sizes derived from the cell counts,
 * road kind queries, loop detection, equality and copying. The tests build their own records,
 * change a field or two and compare the outcome, so they share no state and can run in any order.
 */
#include "defs/map_def.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

TEST(MapDef, DefaultsAndExtent) {
    MapDef map;
    EXPECT_EQ(map.seed, 1962u);
    EXPECT_EQ(map.widthCells, 256);
    EXPECT_EQ(map.depthCells, 0);
    EXPECT_EQ(map.players, 4);
    EXPECT_TRUE(map.border);
    EXPECT_TRUE(map.districts);
    EXPECT_FLOAT_EQ(map.aerialCover, 4.0f);
    EXPECT_FLOAT_EQ(map.sunElevation, -1.0f);
    EXPECT_FLOAT_EQ(map.shore[3], -1.0f);
    // A depth of 0 makes the map as deep as it is wide: 256 cells of 2 units span 512 on both
    // axes. Grid points outnumber cells by one, hence 257.
    EXPECT_EQ(map.extent(), std::make_pair(512.0f, 512.0f));
    EXPECT_EQ(map.gridColumns(), 257);
    EXPECT_EQ(map.gridRows(), 257);

    // An explicit depth moves only the second axis: 512 cells x 2 = 1024, with 513 rows.
    map.depthCells = 512;
    EXPECT_EQ(map.extent(), std::make_pair(512.0f, 1024.0f));
    EXPECT_EQ(map.gridColumns(), 257);
    EXPECT_EQ(map.gridRows(), 513);
}

TEST(MapDef, RecordDefaults) {
    const MapCity city;
    EXPECT_FLOAT_EQ(city.frontage, 10.0f);
    EXPECT_FLOAT_EQ(city.depth, 8.0f);
    EXPECT_FLOAT_EQ(city.eaves, 6.0f);
    const MapArea area;
    EXPECT_EQ(area.props, 1);
    EXPECT_FLOAT_EQ(area.gateWidth, 3.0f);
    const MapLot lot;
    EXPECT_EQ(lot.garden, -1);
    EXPECT_EQ(lot.props, -1);
    EXPECT_FLOAT_EQ(RiverDef{}.width, 14.0f);
    EXPECT_EQ(MapStation{}.delivery, -1);
    EXPECT_EQ(MapTown{}.income, 120);
    EXPECT_FLOAT_EQ(MapField{}.halfLength, 20.0f);
}

TEST(RoadPath, Queries) {
    struct Case {
        RoadKind kind;
        bool     rail;
        bool     lanes;
    };
    const Case cases[] = {
        {RoadKind::Country, false, false}, {RoadKind::Track, false, false},     {RoadKind::Rail, true, false},
        {RoadKind::RailDouble, true, false}, {RoadKind::RailElectric, true, false}, {RoadKind::Street, false, false},
        {RoadKind::OneWay, false, true},   {RoadKind::Dual, false, true},      {RoadKind::Roundabout, false, true},
    };
    for (const Case& c : cases) {
        RoadPath road;
        road.kind = c.kind;
        EXPECT_EQ(road.isRail(), c.rail) << int(c.kind);
        EXPECT_EQ(road.allowsLanes(), c.lanes) << int(c.kind);
    }
}

TEST(RoadPath, IsLoop) {
    RoadPath road;
    road.points = {{0, 0}, {10, 0}, {0, 0}};
    EXPECT_FALSE(road.isLoop());  // three points never make a loop
    // The end lies 0.005 from the start without being equal to it, so closure is judged by a
    // tolerance.
    road.points = {{0, 0}, {10, 0}, {10, 10}, {0, 0.005f}};
    EXPECT_TRUE(road.isLoop());
    road.points.back() = {0.0f, 0.01f};
    EXPECT_FALSE(road.isLoop());  // exactly 0.01 m apart is open
}

TEST(MapDef, LotAndAreaEquality) {
    MapLot a, b;
    a.x = b.x = 5.0f;
    EXPECT_TRUE(a.equals(b));
    b.without = 1;
    EXPECT_FALSE(a.equals(b));

    MapArea p, q;
    p.points = {{0, 0}, {1, 0}, {1, 1}};
    // The same corners with the first two swapped: points are compared position by position, not
    // as a set.
    q.points = {{1, 0}, {0, 0}, {1, 1}};
    EXPECT_FALSE(p.equals(q));
    q.points = p.points;
    EXPECT_TRUE(p.equals(q));
    q.edges = {EdgeKind::Fence};
    EXPECT_FALSE(p.equals(q));
}

TEST(MapDef, CopyIsDeep) {
    MapDef source;
    source.heights = {1.0f, 2.0f};
    RoadPath road;
    road.points = {{0, 0}, {5, 5}};
    source.roadPaths.push_back(road);
    MapDef copy = source;
    // Writes to a height, a nested point list and a nested span list would show up in the source
    // if the copy shared them.
    copy.heights[0] = 9.0f;
    copy.roadPaths[0].points.push_back({7, 7});
    copy.roadPaths[0].spans.push_back({});
    EXPECT_FLOAT_EQ(source.heights[0], 1.0f);
    EXPECT_EQ(source.roadPaths[0].points.size(), 2u);
    EXPECT_TRUE(source.roadPaths[0].spans.empty());
}

}  // namespace
}  // namespace bkn
