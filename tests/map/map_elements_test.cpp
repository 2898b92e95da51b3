/*
 * Feeds small map sections to the reader and checks what the element lines, those that place or
 * draw things, leave in a MapDef. A table test takes one faulty or borderline line at a time and
 * checks the exact message and how many objects survive. The other tests read several lines
 * together and then look at single fields, mostly where a value is held to a limit, falls back to
 * a default or depends on line order. Each read refills the MapDef it is given, so one map can
 * serve several reads in a test.
 */
#include "map_test_support.h"

#include <cmath>

namespace bkn {
namespace {

using test::MapRun;
using test::mapMessage;

// Gives the number of objects the reader kept for a key, so that a table row can state it as one
// figure. Structure shares the units list with Unit. Bridge and FieldShape add to an object made
// by another line, so they are counted inside the first road path or field.
size_t countOf(const MapDef& m, const std::string& key) {
    if (key == "Start") return m.starts.size();
    if (key == "Cache") return m.caches.size();
    if (key == "Building") return m.buildings.size();
    if (key == "Decor") return m.decor.size();
    if (key == "Road") return m.roads.size();
    if (key == "Unit" || key == "Structure") return m.units.size();
    if (key == "RoadPath") return m.roadPaths.size();
    // Only road path 0 is looked at, the one the table test puts ahead of a Bridge line. The empty
    // check keeps the index valid if that road was not kept.
    if (key == "Bridge") return m.roadPaths.empty() ? 0 : m.roadPaths[0].spans.size();
    if (key == "River") return m.rivers.size();
    if (key == "Ambience") return m.ambiences.size();
    if (key == "Lake") return m.lakes.size();
    if (key == "PowerLine") return m.powerLines.size();
    if (key == "Farm") return m.farms.size();
    if (key == "Field") return m.fields.size();
    // The shape is a flat list of points, so a three-point line counts as 1 and two such lines for
    // the same field would count as 2.
    if (key == "FieldShape") return m.fields.empty() ? 0 : m.fields[0].shape.size() / 3;
    if (key == "Lot") return m.lots.size();
    if (key == "Area") return m.areas.size();
    if (key == "Boundary") return m.boundaries.size();
    if (key == "City") return m.cities.size();
    if (key == "Town") return m.towns.size();
    if (key == "Station") return m.stations.size();
    // No row expects 99, so a key without a branch here fails the comparison instead of passing as
    // "nothing kept".
    return 99;
}

// One faulty line of every kind with its message, and whether the line was kept.
TEST(MapElements, MessagesAndWhatIsKept) {
    struct Case {
        const char* key;
        const char* value;
        const char* message;  // empty: no error
        // With a message, 1 means that the object stays in the map although its line was reported,
        // and 0 that the line was dropped.
        size_t      kept;
    };
    // Too few or too many values drop a line, while an unknown id or a position off the map is
    // reported and the object stays. There is no Size line, so the map is 512 m wide and x = 600
    // lies outside. In "CivChurch 1 2 tag HQ" the word tag stands where the yaw belongs and is
    // reported as a bad number. A river may rise by a hair: 9.5 to 9.505 passes, 9 to 9.2 does
    // not. The capital in "Style 3" makes that City line malformed, because the option is matched
    // by case.
    const Case cases[] = {
        {"Start", "1 2 3", "expected 'x z'", 0},
        {"Start", "600 2", "off the map", 1},
        {"Cache", "1 2", "expected 'x z amount'", 0},
        {"Cache", "-1 2 500", "off the map", 1},
        {"Building", "CivChurch 1 2", "expected 'id x z yawDegrees [pitchDegrees [lift [scale]]]'", 0},
        {"Building", "Depot 1 2 0", "no civilian [Building Depot]", 1},
        {"Building", "CivChurch 1 2 0 0 0 1 2", "expected 'id x z yawDegrees [pitchDegrees [lift [scale]]]'", 0},
        {"Building", "CivChurch 1 2 tag HQ", "'tag' is not a number", 1},
        {"Decor", "Fountain 1 2 0", "no [Model Fountain]", 1},
        {"Decor", "TreeOak 1 2 0 tag Tree", "'tag' is not a number", 1},
        {"Road", "TreeOak 1 2 0 0 0 1 9", "expected 'id x z yawDegrees [pitchDegrees [lift [scale]]]'", 0},
        {"Unit", "0 Tank 1 2", "expected 'player|hostile UnitId x z yawDegrees [tag T] [hp N] [immobile]'", 0},
        {"Structure", "0 Depot 1 2",
         "expected 'player|hostile BuildingId x z yawDegrees [tag T] [hp N] [nopower]'", 0},
        {"Unit", "-1 Tank 100 100 90", "player must be 0..7 or hostile", 1},
        {"Unit", "8 Tank 100 100 90", "player must be 0..7 or hostile", 1},
        {"Unit", "1 Jeep 100 100 90", "no [Unit Jeep]", 1},
        {"Unit", "1 Tank 100 100 90 nopower", "bad 'nopower' (expected tag T, hp N or immobile)", 1},
        {"Unit", "1 Tank 100 100 90 tag", "bad 'tag' (expected tag T, hp N or immobile)", 1},
        {"Structure", "1 Depot 100 100 0 immobile", "bad 'immobile' (expected tag T, hp N or nopower)", 1},
        {"Structure", "1 Tank 100 100 0", "no [Building Tank]", 1},
        {"RoadPath", "Country 10 10", "expected a kind and at least 2 'x z' points", 0},
        {"RoadPath", "Track 10 10 50 10 Lights=", "expected a kind and at least 2 'x z' points", 0},
        {"RoadPath", "2Dual 10 10 50 10",
         "expected Country, Track, Street, OneWay, Dual, Roundabout, Rail, RailDouble or RailElectric", 1},
        {"RoadPath", "Street3 10 10 50 10", "lanes (1..3) only on OneWay, Dual or Roundabout", 1},
        {"RoadPath", "Dual4 10 10 50 10", "lanes (1..3) only on OneWay, Dual or Roundabout", 1},
        {"RoadPath", "Dual99999999999 10 10 50 10", "lanes (1..3) only on OneWay, Dual or Roundabout", 1},
        {"RoadPath", "Country 10 10 900 10", "off the map", 1},
        {"Bridge", "0 5 20 3", "expected 'roadIndex from to deckFrom deckTo [level]'", 0},
        {"Bridge", "0 5 20 3 3 flat", "expected 'roadIndex from to deckFrom deckTo [level]'", 0},
        {"River", "10 1 1 5 2 2", "expected a width and at least two 'x z level' points", 0},
        {"River", "0 1 1 5 2 2 4", "a river's width must be more than 0", 1},
        {"River", "10 1 1 10 2 2 9 3 3 9.2",
         "a river never runs uphill: its levels must fall (or stay level) from the first point on", 1},
        {"River", "10 1 1 10 2 2 9.5 3 3 9.505", "", 1},
        {"Ambience", "AmbienceWind 1 2", "expected 'SoundId x z radius'", 0},
        {"Lake", "1 2", "expected 'x z level'", 0},
        {"PowerLine", "WoodPole 1 1 2", "expected a kind and at least 2 'x z' points", 0},
        {"Farm", "Hedge 0 0 10 0", "expected a kind and at least 3 'x z' points", 0},
        {"Farm", "Moat 0 0 10 0 10 10", "expected Hedge, Fence, Wall or None", 1},
        {"Field", "Wheat 1 1 1 1", "expected 'crop x z length width angleDegrees [variation [tracks [x0 z0 x1 z1]]]'",
         0},
        {"Field", "Wheat 1 1 1 1 0 0 0 1", "expected 'crop x z length width angleDegrees [variation [tracks [x0 z0 x1 z1]]]'",
         0},
        {"Field", "Wheat 1 1 x y 0", "'y' is not a number", 1},
        {"Field", "Wheat 1 1 9000 9000 0", "", 1},
        {"Field", "Wheat 1 1 9000.01 10 0", "a field's length and width are m, at most 9000", 0},
        {"Field", "Wheat 1 1 10 1e30 0", "a field's length and width are m, at most 9000", 0},
        {"FieldShape", "0 0 0 10 0", "expected 'fieldIndex x z x z x z ...' (at least three points)", 0},
        {"FieldShape", "3 0 0 10 0 10 10", "no Field 3 (they count from 0, in file order)", 0},
        {"Lot", "1 2 Garden=Pond", "Garden is None, Lawn or Trees", 0},
        {"Area", "CarPark 0 0 1 0", "expected at least three 'x z' points", 0},
        {"Boundary", "Fence 0 0", "expected at least two 'x z' points", 0},
        {"City", "Shop 10 10 1 1 0 0.5 -2 300 -7 Style 3",
         "expected 'plot x z frontage depth yawDegrees eaves roof color roofColor [style N]'", 0},
        {"City", "Shop 600 10 1 1 0 0.5 -2 300 -7", "off the map", 1},
        {"City", "Shop 10 10 500.01 8 0 6 0 1 2", "a building's frontage and depth are m, at most 500", 0},
        {"City", "Shop 10 10 10 1e30 0 6 0 1 2", "a building's frontage and depth are m, at most 500", 0},
        {"City", "Shop 10 10 10 8 0 1e6 0 1 2", "a building's eaves and roof are m, at most 500", 0},
        {"City", "Shop 10 10 10 8 0 1e9 0 1 2", "a building's eaves and roof are m, at most 500", 0},
        {"City", "Shop 10 10 10 8 0 6 1e38 1 2", "a building's eaves and roof are m, at most 500", 0},
        {"City", "Shop 10 10 10 8 0 500.01 0 1 2", "a building's eaves and roof are m, at most 500", 0},
        {"Town", "10 20 300 50", "expected 'x z radius income Name'", 0},
        {"Station", "10 20 100", "expected 'x z income Name [delivery N]'", 0},
    };
    for (const Case& c : cases) {
        // A new run and map for each row, so that the count below comes from this row's line
        // alone.
        MapRun run;
        MapDef map;
        std::string body = std::string(c.key) + " = " + c.value + "\n";
        int line = 2;
        // Bridges and shapes need a road and a field ahead of them.
        if (std::string(c.key) == "Bridge") {
            body = "RoadPath = Country 0 0 100 0\n" + body;
            line = 3;
        } else if (std::string(c.key) == "FieldShape") {
            // This is Field 0, so the row that names Field 3 still finds no such field.
            body = "Field = Wheat 50 50 20 10 0\n" + body;
            line = 3;
        }
        // The first character of "" is zero, so a row without a message is compared with an empty
        // string and not with the line and key prefix.
        const std::string expected = *c.message ? mapMessage(line, c.key, c.message) : std::string();
        EXPECT_EQ(run.read(body, map), expected) << c.key << " = " << c.value;
        // Checked after a message as well, because being reported and being dropped are separate
        // outcomes.
        EXPECT_EQ(countOf(map, c.key), c.kept) << c.key << " = " << c.value;
    }
}

// The number of Start lines decides the player count, whatever Players says, and is held to 2..8.
TEST(MapElements, StartsSetPlayers) {
    MapRun run;
    MapDef map;
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += "Start = " + std::to_string(10 + i) + " 10\n";
    EXPECT_EQ(run.read("Players = 3\n" + nine, map), mapMessage(3, "Start", "a map needs 2..8 Starts"));
    EXPECT_EQ(map.players, 8);
    // A single Start is reported too, and the count is raised to 2 instead of staying at 5 or
    // dropping to 1.
    EXPECT_EQ(run.read("Players = 5\nStart = 1 1\n", map), mapMessage(3, "Start", "a map needs 2..8 Starts"));
    EXPECT_EQ(map.players, 2);
    // Three Starts are within the range, so 3 replaces the 5 without a message. "2,2" shows that a
    // comma separates numbers as a space does.
    EXPECT_EQ(run.read("Players = 5\nStart = 1 1\nStart = 2,2\nStart = 3 3\n", map), "");
    EXPECT_EQ(map.players, 3);
    EXPECT_FLOAT_EQ(map.starts[1].z, 2.0f);
}

TEST(MapElements, PlacedObjectsAndUnits) {
    MapRun run;
    MapDef map;
    // The optional numbers after the yaw are pitch, lift and scale, here 5, 1.5 and 2, and the tag
    // follows them. The lower-case depot must still find the Depot building.
    ASSERT_EQ(run.read("Building = CivChurch 10 20 90 5 1.5 2 tag HQ\n"
                       "Structure = 2 depot 5 5 0 tag Base hp 0.5 nopower\n"
                       "Unit = hostile Tank 100 100 90 hp 0.5 immobile tag A tag B\n"
                       "Unit = 2.9 Tank 100 100 90\n"
                       "Decor = TreeOak 1 1 45\n",
                       map),
              "");
    ASSERT_EQ(map.buildings.size(), 1u);
    const MapObject& church = map.buildings[0];
    EXPECT_EQ(church.tag, "HQ");
    // Files give degrees and the map holds radians; the factor is pi / 180.
    EXPECT_FLOAT_EQ(church.yaw, 90.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(church.lift, 1.5f);
    EXPECT_FLOAT_EQ(church.scale, 2.0f);
    // TreeOak gives no scale and gets 1, so leaving it out doesn't shrink the object to nothing.
    EXPECT_FLOAT_EQ(map.decor[0].scale, 1.0f);
    ASSERT_EQ(map.units.size(), 3u);  // units first, then structures
    // The word hostile is stored as player -1, although a literal -1 in the file is refused by the
    // table above.
    EXPECT_EQ(map.units[0].player, -1);
    // The line says hp 0.5, which is raised to 1.
    EXPECT_FLOAT_EQ(map.units[0].hp, 1.0f);
    EXPECT_TRUE(map.units[0].immobile);
    // When an option is repeated, the last one counts: "tag A tag B" gives B.
    EXPECT_EQ(map.units[0].tag, "B");
    // The player number is cut, not rounded: 2.9 becomes 2.
    EXPECT_EQ(map.units[1].player, 2);
    EXPECT_FALSE(map.units[2].isUnit);
    EXPECT_TRUE(map.units[2].nopower);
    EXPECT_EQ(map.units[2].tag, "Base");
}

// Bridges may stand before the roads they name, so they can only be attached once the RoadPath
// lines are read. The index counts RoadPath lines from 0 in file order.
TEST(MapElements, RoadsAndBridges) {
    MapRun run;
    MapDef map;
    // Names and options such as roundabout and LEVEL are accepted in any case. A material, Stone
    // or Timber, may stand between the kind and the points.
    ASSERT_EQ(run.read("Bridge = 0 5 20 3 3\n"
                       "RoadPath = Dual2 Stone 10 10 50 10\n"
                       "RoadPath = Track 10 10 50 10 Lights=TallLamp fixed\n"
                       "RoadPath = Rail 10 10 50 10\n"
                       "RoadPath = roundabout Timber 10 10 50 10\n"
                       "Bridge = 1 1 2 3 4 LEVEL\n",
                       map),
              "");
    ASSERT_EQ(map.roadPaths.size(), 4u);
    EXPECT_EQ(map.roadPaths[0].kind, RoadKind::Dual);
    EXPECT_EQ(map.roadPaths[0].lanes, 2);
    // Four numbers make two points; the word Stone must not be taken for one of them.
    EXPECT_EQ(map.roadPaths[0].points.size(), 2u);
    ASSERT_EQ(map.roadPaths[0].spans.size(), 1u);
    EXPECT_FLOAT_EQ(map.roadPaths[0].spans[0].to, 20.0f);
    EXPECT_EQ(map.roadPaths[1].lights, "TallLamp");
    EXPECT_TRUE(map.roadPaths[1].fixed);
    EXPECT_TRUE(map.roadPaths[1].spans[0].level);
    // The Rail line names no material, so this is the default.
    EXPECT_EQ(map.roadPaths[2].material, BridgeMaterial::Stone);
    EXPECT_FLOAT_EQ(map.roadPaths[2].points[0].x, 10.0f);
    EXPECT_EQ(map.roadPaths[3].material, BridgeMaterial::Timber);

    // With one road the only valid index is 0, so 1 is the first that must fail.
    EXPECT_EQ(run.read("RoadPath = Country 10 10 50 10\nBridge = 1 5 20 3 3\n", map),
              mapMessage(3, "Bridge", "no RoadPath 1 (they count from 0, in file order)"));
}

// Values outside their limits are corrected here without a message, unlike the oversized ones in
// the table test.
TEST(MapElements, FieldsCitiesTownsStations) {
    MapRun run;
    MapDef map;
    // The first FieldShape stands above both fields and still reaches Field 1, so shapes are
    // attached after the fields are read.
    ASSERT_EQ(run.read("FieldShape = 1 0 0 10 0 10 10\n"
                       "Field = Wheat 100 100 1 1 45 300 3\n"
                       "Field = Barley 100 100 60 30 0 7 1 0 0 200 100\n"
                       "FieldShape = 1 20 20 30 20 30 30\n"
                       "City = Shop 10 10 1 1 0 0.5 -2 300 -7 style 3\n"
                       "City = Flats 10 10 12 9 90 8 2 5 6 style x\n"
                       "Town = 10 20 300 50 Old,  Mill\n"
                       "Station = 10 20 100 delivery 5\n"
                       "Station = 10 20 100 North End delivery -5\n",
                       map),
              "");
    ASSERT_EQ(map.fields.size(), 2u);
    // A length of 1 m is raised to 2 m before it is halved, which gives 1. The second field's 60 m
    // simply becomes 30.
    EXPECT_FLOAT_EQ(map.fields[0].halfLength, 1.0f);
    EXPECT_FLOAT_EQ(map.fields[0].halfWidth, 1.0f);
    EXPECT_EQ(map.fields[0].variation, 255);
    // The tracks value works as two bits, one for each side, so 3 sets both.
    EXPECT_TRUE(map.fields[0].trackOneSide && map.fields[0].trackOtherSide);
    EXPECT_FLOAT_EQ(map.fields[1].halfLength, 30.0f);
    EXPECT_FLOAT_EQ(map.fields[1].cut[2], 200.0f);
    EXPECT_EQ(map.fields[1].shape.size(), 6u);  // two lines add up
    const MapCity& shop = map.cities[0];
    // The Shop line gives 1 for frontage and depth, 0.5 for eaves, -2 for roof and the colors 300
    // and -7. They end up as 2, 2, 1, 0, 255 and 0.
    EXPECT_FLOAT_EQ(shop.frontage, 2.0f);
    EXPECT_FLOAT_EQ(shop.depth, 2.0f);
    EXPECT_FLOAT_EQ(shop.eaves, 1.0f);
    EXPECT_FLOAT_EQ(shop.roof, 0.0f);
    EXPECT_EQ(shop.color, 255);
    EXPECT_EQ(shop.roofColor, 0);
    EXPECT_EQ(shop.style, 3);
    // "style x" is no number, but it gives style 0 and no message.
    EXPECT_EQ(map.cities[1].style, 0);
    // The name is put together from its words with single spaces, so the comma and the double
    // space are lost.
    EXPECT_EQ(map.towns[0].name, "Old Mill");
    EXPECT_FLOAT_EQ(map.towns[0].radius, 300.0f);
    // A name is required, so with nothing before it "delivery 5" is the name itself and delivery
    // stays at -1, its value when not given.
    EXPECT_EQ(map.stations[0].name, "delivery 5");
    EXPECT_EQ(map.stations[0].delivery, -1);
    EXPECT_EQ(map.stations[1].name, "North End");
    // A delivery that is given is held at 0 or more, which keeps -5 apart from the -1 of a station
    // without one.
    EXPECT_EQ(map.stations[1].delivery, 0);
}

// The plain, valid form of the remaining kinds, with the defaults and limits that apply when a
// value is left out or too small.
TEST(MapElements, RiversLakesAmbienceFarmsLines) {
    MapRun run;
    MapDef map;
    ASSERT_EQ(run.read("River = 14 0 0 10 100 0 9\n"
                       "Lake = 40 40 -2\n"
                       "Ambience = AmbienceWind 5 5 0.2\n"
                       "PowerLine = WoodPole 1 1 100 1 200 1\n"
                       "Farm = fence 0 0 10 0 10 10\n"
                       "Lot = 1 2 Parking=yes\n"
                       "Area = CarPark 0 0 10 0 10 10\n"
                       "Boundary = ChainLink 0 0 10 0\n",
                       map),
              "");
    ASSERT_EQ(map.rivers.size(), 1u);
    // After the width, each river point is x, z and level, so "100 0 9" is x 100, z 0 and level 9.
    EXPECT_FLOAT_EQ(map.rivers[0].points[1].x, 100.0f);
    EXPECT_FLOAT_EQ(map.rivers[0].points[1].level, 9.0f);
    EXPECT_FLOAT_EQ(map.rivers[0].points[1].z, 0.0f);
    // A lake may lie below zero; the level is not held at 0.
    EXPECT_FLOAT_EQ(map.lakes[0].level, -2.0f);
    // The radius of 0.2 is raised to 1.
    EXPECT_FLOAT_EQ(map.ambiences[0].radius, 1.0f);
    EXPECT_EQ(map.powerLines[0].points.size(), 3u);
    EXPECT_EQ(map.farms[0].edge, EdgeKind::Fence);
    EXPECT_EQ(map.lots[0].parking, 1);
    EXPECT_EQ(map.areas[0].points.size(), 3u);
    // Without a Height option this line gets 2.4 m.
    EXPECT_FLOAT_EQ(map.boundaries[0].height, 2.4f);
    EXPECT_TRUE(map.boundaries[0].skip.empty());
}

}  // namespace
}  // namespace bkn
