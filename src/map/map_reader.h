#pragma once
// Reading a [Map] section and checking what it refers to.

#include "data/ini.h"
#include "map/map_def.h"

#include <string>

namespace bkn {

class Rules;

// Reads one [Map] section into map; baseFolder is the root above "maps" for its pictures.
void readMapDef(const IniSection& section, const std::string& baseFolder, MapDef& map, std::string& error);
// The map's references to skies, weathers, lights, sounds, power lines and town styles.
bool checkMapReferences(const Rules& rules, const MapDef& map, std::string& error);

}  // namespace bkn
