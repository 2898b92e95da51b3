/*
 * Checks how buildRailways turns rail roads, and the stations of an optional map, into lines,
 * stations, towns and supply trains. A test first fills a fresh SimWorld with roads and, where
 * needed, rules or towns, then calls the build and reads the results from the world's vectors. The
 * track is straight along z, so expected positions can be worked out by hand. Rows of a table
 * share one body and carry their name into its failure messages.
 */
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bkn {
namespace {

RoadPath railAlongZ(RoadKind kind, float x) {
    RoadPath road;
    road.kind   = kind;
    // From z 10 to z 500 the line is 490 long, and a distance along it is z minus 10.
    road.points = {{x, 10.0f}, {x, 500.0f}};
    return road;
}

MapDef stationsMap(std::vector<MapStation> stations) {
    MapDef map;
    map.stations = std::move(stations);
    return map;
}

TEST(Railway, StationsStandBesideTheNearestLineWithATownOfTheirOwn) {
    struct Case {
        const char* name;
        RoadKind    kind;
        glm::vec2   site;
        int32_t     line;
        float       along;
        glm::vec2   platform;
        float       platformYaw;
        glm::vec2   townCentre;
    };
    constexpr float kHalfPi = 1.5707964f;
    // With the track at x 100, a site at z 200 lies 190 along it. On single track the platform
    // stands 7.6 from the middle of the line and the town 3.6, both on the site's side; double
    // track adds 2 to each. A site 20 away still finds the line, one 90 away does not.
    const Case      cases[] = {
        {"single track, east side", RoadKind::Rail, {120.0f, 200.0f}, 0, 190.0f, {107.6f, 200.0f}, -kHalfPi, {103.6f, 200.0f}},
        {"single track, west side", RoadKind::Rail, {90.0f, 200.0f}, 0, 190.0f, {92.4f, 200.0f}, kHalfPi, {96.4f, 200.0f}},
        {"double track: past the outer rails", RoadKind::RailDouble, {120.0f, 300.0f}, 0, 290.0f, {109.6f, 300.0f},
         -kHalfPi, {105.6f, 300.0f}},
        {"out of reach: no line, the town at the site", RoadKind::Rail, {190.0f, 200.0f}, -1, 0.0f, {0.0f, 0.0f}, 0.0f,
         {190.0f, 200.0f}},
    };
    for (const Case& c : cases) {
        test::SimWorld sw;
        MatchWorld&    w = *sw.world;
        w.roads          = {railAlongZ(c.kind, 100.0f)};
        const MapDef map = stationsMap({{.name = "Halt", .x = c.site.x, .z = c.site.y, .income = 90, .delivery = 40}});
        w.buildRailways(&map);
        ASSERT_EQ(w.railLines.size(), 1u) << c.name;
        EXPECT_EQ(w.railLines[0].doubleTrack, c.kind != RoadKind::Rail) << c.name;
        ASSERT_EQ(w.stations.size(), 1u) << c.name;
        const RailStation& s = w.stations[0];
        EXPECT_EQ(s.line, c.line) << c.name;
        EXPECT_NEAR(s.along, c.along, 0.01f) << c.name;
        EXPECT_EQ(s.site, c.site) << c.name;
        EXPECT_NEAR(s.platform.x, c.platform.x, 0.01f) << c.name;
        EXPECT_NEAR(s.platform.y, c.platform.y, 0.01f) << c.name;
        EXPECT_NEAR(s.platformYaw, c.platformYaw, 0.001f) << c.name;
        EXPECT_EQ(s.delivery, 40) << c.name;
        ASSERT_EQ(s.town, 0u) << c.name;
        ASSERT_EQ(w.towns.size(), 1u) << c.name;
        const Town& t = w.towns[0];
        EXPECT_EQ(t.name, "Halt") << c.name;
        EXPECT_TRUE(t.fromStation) << c.name;
        EXPECT_EQ(t.income, 90) << c.name;
        EXPECT_EQ(t.radius, sw.rules.railway.StationRadius) << c.name;
        EXPECT_NEAR(t.centre.x, c.townCentre.x, 0.01f) << c.name;
        EXPECT_NEAR(t.centre.y, c.townCentre.y, 0.01f) << c.name;
    }
}

TEST(Railway, ABuildAgainstReplacesTheStationTownsInsteadOfAddingMore) {
    test::SimWorld sw;
    MatchWorld&    w = *sw.world;
    w.roads          = {railAlongZ(RoadKind::Rail, 100.0f)};
    Town mapTown;
    mapTown.name = "Market";
    w.towns      = {mapTown};
    // Index 0 points at Market. The entry stays right across rebuilds as long as the map's own
    // town keeps its place in front of the station towns.
    w.townOfBuilding = {0, -1};
    const MapDef map = stationsMap({{.name = "North", .x = 110.0f, .z = 400.0f}, {.name = "South", .x = 110.0f, .z = 50.0f}});
    // A build that appended without dropping the earlier station towns would leave 5 towns after
    // the second run instead of 3.
    for (int run = 0; run < 3; ++run) {
        w.buildRailways(&map);
        ASSERT_EQ(w.towns.size(), 3u) << "build " << run;
        EXPECT_EQ(w.towns[0].name, "Market");
        EXPECT_EQ(w.towns[1].name, "North");
        EXPECT_EQ(w.towns[2].name, "South");
        EXPECT_EQ(w.stations[1].town, 2u);
        EXPECT_EQ(w.townOfBuilding, (std::vector<int32_t>{0, -1}));
    }
    w.buildRailways(nullptr);
    EXPECT_EQ(w.towns.size(), 1u);
    EXPECT_TRUE(w.stations.empty());
}

TEST(Railway, SupplyTrainsRunOnLinesLongEnoughForThem) {
    struct Case {
        const char* name;
        RoadKind    kind;
        float       lineEnd;  // z of the line's far end; it starts at 10
        size_t      trains;
    };
    const Case cases[] = {
        {"single track", RoadKind::Rail, 500.0f, 1},
        {"double track", RoadKind::RailElectric, 500.0f, 2},
        {"shorter than MinLine", RoadKind::RailDouble, 200.0f, 0},
    };
    for (const Case& c : cases) {
        test::SimWorld sw;
        // 17.4 + 12.0 is 29.4; the coupling's 0.6 makes up the rest. The cars must be set before
        // the build, which sizes the trains by them.
        sw.rules.railway.cars = {{"Loco", 17.4f}, {"Wagon", 12.0f}};  // 30 m with the coupling
        MatchWorld& w         = *sw.world;
        RoadPath    road      = railAlongZ(c.kind, 100.0f);
        road.points.back().z  = c.lineEnd;
        w.roads               = {road};
        w.buildRailways(nullptr);
        ASSERT_EQ(w.trains.size(), c.trains) << c.name;
        if (c.trains == 0) continue;
        const float length = w.railLines[0].length();
        // 15 is half the train, 6 a further gap from the line's start, so the train stands at 21.
        // On double track the second one mirrors it from the far end: 490 - 21 = 469, facing back,
        // on the other track.
        EXPECT_NEAR(w.trains[0].position, 15.0f + 6.0f, 0.001f) << c.name;
        EXPECT_EQ(w.trains[0].direction, 1) << c.name;
        EXPECT_EQ(w.trains[0].owner, -1) << c.name;
        EXPECT_EQ(w.trains[0].side, c.trains == 2 ? -2.0f : 0.0f) << c.name;
        if (c.trains == 2) {
            EXPECT_NEAR(w.trains[1].position, length - 21.0f, 0.001f) << c.name;
            EXPECT_EQ(w.trains[1].direction, -1) << c.name;
            EXPECT_EQ(w.trains[1].side, 2.0f) << c.name;
            EXPECT_EQ(w.trains[1].wait, 10.0f) << c.name;
        }
    }
}

}  // namespace
}  // namespace bkn
