#pragma once
// Writing a MapDef as a map folder: root/maps/<lower-case id>/ with map.ini and
// its pictures. A save is all or nothing: the folder is written whole beside the
// old one and swapped in; a failure leaves the old folder as it was.

#include "defs/map_def.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace bkn {

// Where a save that keeps the replaced folder left things.
struct KeptMapFolder {
    std::string folder;    // the map's folder as saved
    std::string previous;  // the folder it replaced, set aside; empty when the map was new
};

// True when the folder was written; else the first failure, with its file and reason, is in error.
bool writeMapFolder(const MapDef& map, const std::string& root, std::string& error);
// The same, keeping the replaced folder aside until restoreMapFolder or dropPreviousMapFolder.
bool writeMapFolder(const MapDef& map, const std::string& root, KeptMapFolder& kept, std::string& error);
// Puts the kept folder back in place of the saved one (removes the saved one of a new map).
bool restoreMapFolder(const KeptMapFolder& kept, std::string& error);
// Deletes the kept folder once the save is known to be good.
void dropPreviousMapFolder(const KeptMapFolder& kept);

// A free text as one map.ini value: control bytes become blanks, ';' a ',', a '#'
// that would start a comment a blank; blanks at the ends go.
std::string safeMapText(std::string_view text);
// A text as one word (an id or tag): blanks, control bytes, ',', ';' and '#' taken out.
std::string mapWord(std::string_view text);

// "%.2f" without trailing zeros or point; "-0" becomes "0".
std::string formatMapNumber(float value);
// key is already padded to 11 characters; only Building lines carry tags.
void writeObjectLines(std::ostream& out, const std::string& key, const std::vector<MapObject>& objects);
void writePointList(std::ostream& out, const std::vector<MapPoint>& points);

}  // namespace bkn
