#pragma once
// Writing a MapDef as a map folder: root/maps/<lower-case id>/ with map.ini and its pictures.

#include "defs/map_def.h"

#include <ostream>
#include <string>
#include <vector>

namespace bkn {

// True when the folder was written; else the first failure is in error.
bool writeMapFolder(const MapDef& map, const std::string& root, std::string& error);

// "%.2f" without trailing zeros or point; "-0" becomes "0".
std::string formatMapNumber(float value);
// key is already padded to 11 characters.
void writeObjectLines(std::ostream& out, const std::string& key, const std::vector<MapObject>& objects);
void writePointList(std::ostream& out, const std::vector<MapPoint>& points);

}  // namespace bkn
