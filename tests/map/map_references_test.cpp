/*
 * Builds a small rule set and a map whose references all resolve, and expects checkMapReferences
 * to accept it. It then spoils copies of that map through a table of cases and compares the whole
 * error text. Since the untouched map passed first, a refusal can only come from what the case
 * changed.
 */
#include "data/rules.h"
#include "map/map_reader.h"

#include <gtest/gtest.h>

#include <functional>

namespace bkn {
namespace {

// Each reference of a map to another section, with its message when it names nothing.
TEST(MapReferences, EveryCheckAndItsMessage) {
    Rules rules;
    rules.skies.findOrAdd("ClearDay");
    rules.weathers.findOrAdd("Fair");
    rules.streetLights.findOrAdd("Town");
    rules.sounds.findOrAdd("AmbienceWind");
    rules.powerLines.findOrAdd("WoodPole");
    rules.town.townStyles.emplace_back().id = "Northern";

    MapDef good;
    good.id = "Fen";
    // Sky, weather and street light are spelt here in another case than in the rules and must
    // still be found. The town style has to match exactly: "northern" is one of the failing cases
    // below.
    good.sky = "clearday";
    good.weather = "FAIR";
    RoadPath road;
    road.lights = "town";
    // The first road names no lights and must pass like that; the second is the one the Neon case
    // spoils.
    good.roadPaths = {RoadPath{}, road};
    good.ambiences = {{"AmbienceWind", 1, 1, 5}};
    good.powerLines = {{"WoodPole", {}}};
    good.townStyle = "Northern";
    std::string error;
    EXPECT_TRUE(checkMapReferences(rules, good, error)) << error;

    struct Case {
        std::function<void(MapDef&)> spoil;
        const char*                  message;
    };
    const Case cases[] = {
        {[](MapDef& m) { m.sky = "Pink"; }, "maps.ini: [Map Fen] Sky = Pink: no [Sky Pink] in sky.ini"},
        {[](MapDef& m) { m.weather = "Hail"; }, "maps.ini: [Map Fen] Weather = Hail: no [Weather Hail] in sky.ini"},
        {[](MapDef& m) { m.roadPaths[1].lights = "Neon"; }, "[Map Fen] RoadPath Lights=Neon: no [StreetLight Neon]"},
        {[](MapDef& m) { m.ambiences[0].sound = "Hum"; }, "[Map Fen] Ambience = Hum: no [Sound Hum]"},
        {[](MapDef& m) { m.powerLines[0].kind = "Cable"; }, "[Map Fen] PowerLine = Cable: no [PowerLine Cable]"},
        {[](MapDef& m) { m.townStyle = "northern"; },
         "[Map Fen] TownStyle = northern: no [TownStyle northern] in zoning.ini"},
        // The first failure wins, in the order of the checks.
        {[](MapDef& m) { m.townStyle = "X", m.sky = "Pink"; }, "maps.ini: [Map Fen] Sky = Pink: no [Sky Pink] in sky.ini"},
    };
    for (const Case& c : cases) {
        MapDef map = good;
        c.spoil(map);
        // Cleared so that the message of the case before can't satisfy the comparison.
        error.clear();
        EXPECT_FALSE(checkMapReferences(rules, map, error));
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
}  // namespace bkn
