#pragma once
// A small fixed game-data base for mission files: two factions, a rifleman,
// a transport, a tank, a gunship, a building, a weapon, a difficulty, a
// persona, a weather and a map of four starts. Also serves the fuzz target.

#include <sstream>
#include <string>
#include <vector>

#include "base/ini.h"
#include "data/rules.h"

namespace bkn::test {

inline void addMissionBase(Rules& rules) {
    rules.factions.findOrAdd("AtlanticCompact");
    rules.factions.findOrAdd("RedDirectorate");
    rules.units.findOrAdd("RifleInfantry").Infantry = true;
    rules.units.findOrAdd("BMP2").Capacity = 6;
    rules.units.findOrAdd("T72B");
    UnitDef& gunship = rules.units.findOrAdd("Gunship");
    gunship.Air = true;
    rules.buildings.findOrAdd("FieldHQ");
    rules.weapons.findOrAdd("Howitzer");
    rules.difficulties.findOrAdd("Normal");
    rules.personas.findOrAdd("Balanced");
    WeatherDef& rain = rules.weathers.findOrAdd("Rain");
    rules.weatherOrder.push_back(&rain);
    MapDef& map = rules.maps.findOrAdd("Kessel");
    map.players = 4;
    map.starts  = {{100.0f, 100.0f}, {900.0f, 100.0f}, {100.0f, 900.0f}, {900.0f, 900.0f}};
}

// The sections of a mission file's text, read as the file named fileName.
inline std::vector<IniSection> missionSections(const std::string& text, const std::string& fileName = "m.ini") {
    std::istringstream      in(text);
    std::vector<IniSection> sections;
    std::string             error;
    parseIni(in, fileName, sections, error);
    return sections;
}

// A mission head that reads: two players on Kessel and the areas Hill, Road and Town.
inline const char* kMissionHead =
    "[Mission M]\n"
    "Map = Kessel\n"
    "Player = AtlanticCompact Human\n"
    "Player = RedDirectorate AI\n"
    "Area = Hill 100 100 50\n"
    "Area = Road 200 200 30\n"
    "Area = Town 300 300 80\n";

}  // namespace bkn::test
