#pragma once
// Reading a [Map] section into a MapDef and checking what it refers to.

#include "base/ini.h"
#include "defs/map_def.h"

#include <cstdint>
#include <string>

namespace bkn {

class Rules;

// Reads one [Map] section into map; baseFolder is the root above "maps" that
// picture paths are joined to. True when error is still empty afterwards.
bool readMapDef(const Rules& rules, const IniSection& section, const std::string& baseFolder, MapDef& map,
                std::string& error);
// The same without data: ids of units, buildings and models are taken as they stand.
bool readMapDefWithoutIds(const IniSection& section, const std::string& baseFolder, MapDef& map,
                          std::string& error);

// The map's references to skies, weathers, lights, sounds, power lines and town styles.
bool checkMapReferences(const Rules& rules, const MapDef& map, std::string& error);

// Makes the data load read [Map] sections with readMapDef and check them with checkMapReferences.
void registerMapReaders();

// A side length in metres: a multiple of 4 in 256..8000 (8..8000 for a stamp).
bool isValidMapSize(const MapDef& map, int32_t metres);

}  // namespace bkn
