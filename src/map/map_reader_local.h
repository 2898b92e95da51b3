#pragma once
// The working types of the map reader, shared by its two source files.

#include "base/ini.h"
#include "base/section_reader.h"
#include "defs/map_def.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bkn {

class Rules;

// A decoded map picture: grey16 for heights, rgba for paint (bytes R G B A per word).
struct MapImage {
    int                   width = 0;
    int                   height = 0;
    std::vector<uint16_t> grey16;
    std::vector<uint32_t> rgba;
};

// The context of one readMapDef call.
class MapReader {
public:
    // rules may be null: ids of units, buildings and models are then not looked up.
    MapReader(const Rules* rules, const IniSection& section, const std::string& baseFolder, MapDef& map,
              std::string& error);

    void read();

    std::optional<MapImage> readImage(const IniEntry& entry, bool sixteenBit);
    MapPoint                checkOnMap(MapPoint point, const IniEntry& line);
    void        readPlacedObjects(const char* kind, bool civilian, std::vector<MapObject>& target);
    std::string readKindAndPoints(const IniEntry& line, const std::vector<std::string>& words, int minPoints,
                                  std::vector<MapPoint>& target);

private:
    void        readHeader();
    void        readSize();
    void        readSun();
    void        readPictures();
    float       readHeightLimit(const char* key, float value);
    bool        checkUserFile(const IniEntry& entry);
    void        readFileReference(const char* key, std::string& target);
    void        readShore();
    void        readElements();
    std::string joinPath(const std::string& value) const;
    float       number(const std::string& word, const IniEntry& line) { return reader.parseNumber(word, line); }
    int32_t     whole(const std::string& word, const IniEntry& line) { return reader.parseInt(word, line); }
    MapPoint    point(const std::string& x, const std::string& z, const IniEntry& line);
    // Points of Lot, Area and Boundary lines and a field's cut: near the map, within the margin.
    bool        nearMap(MapPoint p) const;

    void readStarts();
    void readCaches();
    void readUnits(bool units);
    void readRoadPaths();
    void readBridges();
    void readRivers();
    void readAmbiences();
    void readLakes();
    void readPowerLines();
    void readFarms();
    void readFields();
    void readFieldShapes();
    void readLotsAreasBoundaries();
    void readCities();
    void readTowns();
    void readStations();

    const Rules*      rules;
    const IniSection& section;
    SectionReader     reader;
    std::string       baseFolder;
    MapDef&           map;
    int               pictureWidth = 0;
    int               pictureHeight = 0;
    float             extentWidth = 0.0f;
    float             extentDepth = 0.0f;
};

}  // namespace bkn
