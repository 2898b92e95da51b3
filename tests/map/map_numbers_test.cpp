// Every number of a map file is finite, and the ones that could make the game
// hang, allocate or index out of bounds are held to their ranges.

#include "map_test_support.h"

namespace bkn {
namespace {

// Every row holds one bad value and must give exactly one known message on the right line. Values
// that are not finite are refused by the number check, and finite ones that are too large by the
// range of their key.
TEST(MapNumbers, BadNumbersAndBoundsGiveLineMessages) {
    struct Case {
        const char* body;
        int         line;
        const char* key;
        const char* message;
    };
    const char* const road = "RoadPath = Country 0 0 100 0\n";  // 100 m long
    // The 100 in the text is the length of the road above, so the two must be changed together.
    const std::string span = "a bridge runs along its road: 0 <= from < to <= 100 (the road's length in m)";
    // These two strings are kept in variables because the table stores only pointers from c_str(),
    // which stay valid as long as the strings live.
    const std::string margin = "a point more than 500 m off the map";
    // 1e39 is too large for a float and counts as not finite, while 1e30 fits and must be caught
    // by a range. HeightMin and HeightMax are known keys only beside a Heightmap, so their rows
    // name none.png, and the message expected is the one for the number and not for the picture.
    // The map is 512 m wide by default, so with the 500 m margin a point may lie from -500 to
    // 1012; -501 and 1013 are just outside.
    const Case cases[] = {
        // Header keys.
        {"Seed = nan", 2, "Seed", "'nan' is not a finite number"},
        {"Size = inf", 2, "Size", "'inf' is not a finite number"},
        {"Players = 1e39", 2, "Players", "'1e39' is not a finite number"},
        {"Sun = nan 90", 2, "Sun", "'nan' is not a finite number"},
        {"Sun = 40 -inf", 2, "Sun", "'-inf' is not a finite number"},
        {"Heightmap = none.png\nHeightMin = nan", 3, "HeightMin", "'nan' is not a finite number"},
        {"Heightmap = none.png\nHeightMax = 1e308", 3, "HeightMax", "'1e308' is not a finite number"},
        {"Heightmap = none.png\nHeightMin = 100000", 3, "HeightMin", "expected a height in -10000..10000 m"},
        {"Heightmap = none.png\nHeightMax = -10000.5", 3, "HeightMax", "expected a height in -10000..10000 m"},
        {"AerialCover = INF", 2, "AerialCover", "'INF' is not a finite number"},
        {"Shore = 1 nan 1 1", 2, "Shore", "'nan' is not a finite number"},
        {"TownClearance = -1e39", 2, "TownClearance", "'-1e39' is not a finite number"},
        // Element lines, every number of every kind that takes one.
        {"Start = nan 10", 2, "Start", "'nan' is not a finite number"},
        {"Start = 10 inf", 2, "Start", "'inf' is not a finite number"},
        {"Cache = 10 10 nan", 2, "Cache", "'nan' is not a finite number"},
        {"Building = CivChurch 10 10 nan", 2, "Building", "'nan' is not a finite number"},
        {"Decor = TreeOak 10 10 0 inf", 2, "Decor", "'inf' is not a finite number"},
        {"Road = TreeOak 10 10 0 0 nan", 2, "Road", "'nan' is not a finite number"},
        {"Decor = TreeOak 10 10 0 0 0 1e39", 2, "Decor", "'1e39' is not a finite number"},
        {"Unit = nan Tank 10 10 0", 2, "Unit", "'nan' is not a finite number"},
        {"Unit = 0 Tank nan 10 0", 2, "Unit", "'nan' is not a finite number"},
        {"Unit = 0 Tank 10 10 0 hp inf", 2, "Unit", "'inf' is not a finite number"},
        {"Structure = 0 Depot 10 10 -inf", 2, "Structure", "'-inf' is not a finite number"},
        {"RoadPath = Country 0 0 nan 0", 2, "RoadPath", "'nan' is not a finite number"},
        {"River = nan 0 0 5 10 10 4", 2, "River", "'nan' is not a finite number"},
        {"River = 10 0 0 5 10 10 inf", 2, "River", "'inf' is not a finite number"},
        {"Ambience = Rain 10 10 nan", 2, "Ambience", "'nan' is not a finite number"},
        {"Lake = 10 10 1e39", 2, "Lake", "'1e39' is not a finite number"},
        {"PowerLine = Pylons 0 0 10 nan", 2, "PowerLine", "'nan' is not a finite number"},
        {"Farm = Hedge 0 0 10 0 inf 10", 2, "Farm", "'inf' is not a finite number"},
        {"Field = Wheat 10 10 nan 10 0", 2, "Field", "'nan' is not a finite number"},
        {"Field = Wheat 10 10 20 10 inf", 2, "Field", "'inf' is not a finite number"},
        {"Field = Wheat 10 10 20 10 0 nan", 2, "Field", "'nan' is not a finite number"},
        {"Field = Wheat 10 10 20 10 0 0 inf", 2, "Field", "'inf' is not a finite number"},
        {"Field = Wheat 10 10 20 10 0 0 0 0 0 nan 10", 2, "Field", "'nan' is not a finite number"},
        {"Field = Wheat 10 10 20 10 0 0 0 -1e30 0 10 10", 2, "Field", margin.c_str()},
        {"Field = Wheat 10 10 20 10 0 0 0 0 0 1e30 10", 2, "Field", margin.c_str()},
        {"Field = Wheat 10 10 20 10 0\nFieldShape = nan 0 0 10 0 10 10", 3, "FieldShape", "'nan' is not a finite number"},
        {"Field = Wheat 10 10 20 10 0\nFieldShape = 0 0 0 10 inf 10 10", 3, "FieldShape", "'inf' is not a finite number"},
        {"City = Shop 10 10 nan 8 0 6 0 1 2", 2, "City", "'nan' is not a finite number"},
        {"City = Shop 10 10 10 8 0 6 inf 1 2", 2, "City", "'inf' is not a finite number"},
        {"City = Shop 10 10 10 8 0 6 0 nan 2", 2, "City", "'nan' is not a finite number"},
        {"Town = 256 256 nan 100 A", 2, "Town", "'nan' is not a finite number"},
        {"Town = 256 256 50 inf A", 2, "Town", "'inf' is not a finite number"},
        {"Town = 256 256 -5 100 A", 2, "Town", "a town's radius is m, 1..8000"},
        {"Town = 256 256 9000 100 A", 2, "Town", "a town's radius is m, 1..8000"},
        {"Station = 10 10 nan North End", 2, "Station", "'nan' is not a finite number"},
        {"Station = 10 10 100 North End delivery inf", 2, "Station", "'inf' is not a finite number"},
        // Lot, Area and Boundary points: numbers, and near the map.
        {"Lot = nan 10", 2, "Lot", "expected 'x z' and then Key=Value options"},
        {"Lot = 1e30 10", 2, "Lot", margin.c_str()},
        {"Lot = 10 -501", 2, "Lot", margin.c_str()},
        {"Area = CarPark 0 0 10 0 inf 10", 2, "Area", "expected a number or Key=Value, not inf"},
        {"Area = CarPark 0 0 10 0 1e39 10", 2, "Area", "expected a number or Key=Value, not 1e39"},
        {"Area = CarPark 0 0 10 0 1e30 10", 2, "Area", margin.c_str()},
        {"Area = CarPark GateWidth=nan 0 0 10 0 10 10", 2, "Area", "GateWidth is m, at least 0.5"},
        {"Area = CarPark Gate=nan 0 0 10 0 10 10", 2, "Area", "Gate is a side number (from 0) or -1"},
        {"Boundary = Fence 0 0 nan 0", 2, "Boundary", "expected a number or Height=m, not nan"},
        {"Boundary = Fence Height=inf 0 0 10 0", 2, "Boundary", "Height is m, 0.2..6"},
        {"Boundary = Fence 0 0 1013 0", 2, "Boundary", margin.c_str()},
        // Bridge spans: numbers, forward, and on their road.
        {"Bridge = nan 5 20 3 3", 3, "Bridge", "'nan' is not a finite number"},
        {"Bridge = 0 nan 20 3 3", 3, "Bridge", "'nan' is not a finite number"},
        {"Bridge = 0 5 inf 3 3", 3, "Bridge", "'inf' is not a finite number"},
        {"Bridge = 0 5 20 nan 3", 3, "Bridge", "'nan' is not a finite number"},
        {"Bridge = 0 5 20 3 -inf level", 3, "Bridge", "'-inf' is not a finite number"},
        {"Bridge = 0 -1 20 3 3", 3, "Bridge", span.c_str()},
        {"Bridge = 0 30 20 3 3", 3, "Bridge", span.c_str()},
        {"Bridge = 0 20 20 3 3", 3, "Bridge", span.c_str()},
        {"Bridge = 0 20 100.1 3 3", 3, "Bridge", span.c_str()},
        {"Bridge = 0 5 1e30 3 3", 3, "Bridge", span.c_str()},
    };
    // One read per row, with nothing carried over, so a message can only come from that row's
    // text.
    for (const Case& c : cases) {
        test::MapRun run;
        MapDef map;
        // The newline ends the last line of the row; rows with two lines already have one between
        // them.
        const std::string body = std::string(c.body) + "\n";
        // Bridge lines name the road the table puts above them.
        const bool bridge = std::string(c.key) == "Bridge";
        EXPECT_EQ(run.read(bridge ? road + body : body, map), test::mapMessage(c.line, c.key, c.message)) << c.body;
        if (bridge) {
            // A refused span must not stay on the road, even when only one of its numbers is bad.
            // at(0) throws if the road itself is missing, which fails the test instead of reading
            // outside the list.
            EXPECT_TRUE(map.roadPaths.at(0).spans.empty()) << c.body;
        }
    }
}

// The edges of the ranges are accepted, and what lies beyond them is held at them.
TEST(MapNumbers, EdgesOfTheRanges) {
    // One map takes all the edge values in a single read, and an empty message shows that none of
    // them is refused. The same map is then read again with values past the edge.
    test::MapRun run;
    MapDef map;
    // The bridge ends 0.03 m beyond its 100 m road and passes, while 100.1 in the table above is
    // refused, so there is a little slack for rounding. The Lot, the Area and the Field's cut use
    // both ends of the -500..1012 range, and the City line uses the upper limit of all four sizes.
    EXPECT_EQ(run.read("RoadPath = Country 0 0 100 0\n"
                       "Bridge = 0 0 100.03 3 3\n"
                       "Town = 256 256 1 100 A\n"
                       "Town = 256 256 8000 100 B\n"
                       "Lot = -500 1012\n"
                       "Area = CarPark Gate=999999 -500 -500 10 0 10 10\n"
                       "Field = Wheat 10 10 20 10 0 0 0 -500 -500 1012 1012\n"
                       "City = Shop 10 10 500 500 0 500 500 1 2\n",
                       map),
              "");
    ASSERT_EQ(map.roadPaths[0].spans.size(), 1u);
    // The slack only lets the span through; its end is stored as written and not pulled back to
    // 100.
    EXPECT_FLOAT_EQ(map.roadPaths[0].spans[0].to, 100.03f);
    // The radii 1 and 8000 are the two ends of the range and must come back unchanged.
    EXPECT_FLOAT_EQ(map.towns[0].radius, 1.0f);
    EXPECT_FLOAT_EQ(map.towns[1].radius, 8000.0f);
    ASSERT_EQ(map.lots.size(), 1u);
    ASSERT_EQ(map.areas.size(), 1u);
    // The gate number is no error even at 999999. An area of three points has the sides 0, 1 and
    // 2, and a number past them turns into -1.
    EXPECT_EQ(map.areas[0].gate, -1);  // beyond its three sides: no gate
    // The third of the four cut numbers, the second x: 512 + 500 = 1012.
    EXPECT_FLOAT_EQ(map.fields[0].cut[2], 1012.0f);
    ASSERT_EQ(map.cities.size(), 1u);
    // 500 m is the largest size a building may have; the table in map_elements_test.cpp refuses
    // 500.01 for the same keys.
    EXPECT_FLOAT_EQ(map.cities[0].frontage, 500.0f);
    EXPECT_FLOAT_EQ(map.cities[0].eaves, 500.0f);
    EXPECT_FLOAT_EQ(map.cities[0].roof, 500.0f);

    // Here a message is expected, but the town is still kept with its radius raised from -5 to 1,
    // so later code never gets a negative radius.
    EXPECT_NE(run.read("Town = 256 256 -5 100 A\n", map), "");
    EXPECT_FLOAT_EQ(map.towns[0].radius, 1.0f);
    // -1e6 is a finite number, but far below the lowest height allowed, -10000 m.
    EXPECT_NE(run.read("Heightmap = none.png\nHeightMin = -1e6\n", map), "");
}

}  // namespace
}  // namespace bkn
