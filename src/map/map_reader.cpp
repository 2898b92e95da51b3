#include "map/map_reader.h"

#include "data/rules.h"
#include "data/upper_readers.h"
#include "map/map_paths.h"
#include "map/picture_decode.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace bkn {

bool isValidMapSize(const MapDef& map, int32_t metres) {
    return metres >= (map.stamp ? 8 : 256) && metres <= 8000 && metres % 4 == 0;
}

bool readMapDef(const Rules& rules, const IniSection& section, const std::string& baseFolder, MapDef& map,
                std::string& error) {
    MapReader reader(&rules, section, baseFolder, map, error);
    reader.read();
    return error.empty();
}

MapReader::MapReader(const Rules* rules, const IniSection& section, const std::string& baseFolder, MapDef& map,
                     std::string& error)
    : rules(rules), section(section), reader(section, error), baseFolder(baseFolder), map(map) {}

void MapReader::read() {
    map = MapDef{};
    map.id = section.id;
    // The id names the map's folder when it is saved.
    if (!isSafeMapId(section.id)) reader.fail(section.line, unsafeMapIdMessage(section.id));
    readHeader();
    readPictures();
    readFileReference("Aerial", map.aerial);
    map.aerialCover = std::max(reader.getNumber("AerialCover", 4.0f), 1.0f);
    readFileReference("Picture", map.picture);
    readFileReference("Outer", map.outer);

    if (const IniEntry* e = reader.find("Shore")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        if (words.size() != 4) {
            reader.entryError(*e, "expected 'foamDepth foamOpacity wetBand wetDarken'");
        } else {
            for (int i = 3; i >= 0; --i) map.shore[i] = std::max(number(words[size_t(i)], *e), 0.0f);
        }
    }
    for (const IniEntry* e : reader.findAll("Settlement"))
        SDL_Log("%s: Settlement lines aren't read any more (paint land use and add a Town zone)",
                section.where(e->line).c_str());
    map.townClearance = std::max(reader.getNumber("TownClearance", 0.0f), 0.0f);
    map.districts = reader.getBool("Districts", true);

    const auto [width, depth] = map.extent();
    extentWidth = width;
    extentDepth = depth;
    readElements();
    reader.checkUnknownKeys();
}

void MapReader::readHeader() {
    map.name = reader.getString("Name", section.id);
    map.description = reader.getString("Description", "");
    map.hidden = reader.getBool("Hidden", false);
    map.stamp = reader.getBool("Stamp", false);
    map.islands = reader.getBool("Islands", false);
    map.defaultMap = reader.getBool("Default", false);
    map.seed = reader.getUint("Seed", 1962);

    if (const IniEntry* e = reader.find("Size")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        bool ok = !words.empty() && words.size() <= 2;
        int32_t lengths[2] = {0, 0};
        for (size_t i = 0; ok && i < words.size(); ++i) {
            lengths[i] = whole(words[i], *e);
            ok = isValidMapSize(map, lengths[i]);
        }
        if (!ok) {
            reader.entryError(*e, map.stamp ? "expected a width and depth 8..8000 m, multiples of 4"
                                            : "expected a width and depth 256..8000 m, multiples of 4");
        } else {
            map.widthCells = lengths[0] / 2;
            map.depthCells = (words.size() == 2 && lengths[1] != lengths[0]) ? lengths[1] / 2 : 0;
        }
    }

    const IniEntry* players = reader.find("Players");
    map.players = reader.getInt("Players", 4);
    if (players && (map.players < 2 || map.players > 8)) reader.entryError(*players, "expected 2..8");
    map.players = std::clamp(map.players, 2, 8);

    map.border = reader.getBool("Border", true);
    if (const IniEntry* e = reader.find("Teams")) {
        map.teams = e->value;
        if (map.teams.find_first_not_of("01234") != std::string::npos)
            reader.entryError(*e, "expected a team digit (1..4, 0 none) per start");
    }
    map.sky = reader.getString("Sky", "");
    map.weather = reader.getString("Weather", "");
    map.townStyle = reader.getString("TownStyle", "");

    if (const IniEntry* e = reader.find("Light")) {
        if (equalsNoCase(e->value, "Day")) map.light = 0;
        else if (equalsNoCase(e->value, "Dusk")) map.light = 1;
        else if (equalsNoCase(e->value, "Night")) map.light = 2;
        else reader.entryError(*e, "expected Day, Dusk or Night");
    }

    if (const IniEntry* e = reader.find("Sun")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        const auto [elevation, bearing] = reader.getTwoNumbers("Sun", {-1.0f, -1.0f});
        if (words.size() == 2) {
            if (!std::isfinite(elevation) || !std::isfinite(bearing) || elevation < 2.0f || elevation > 89.0f)
                reader.entryError(*e, "expected an elevation 2..89 and a compass bearing (degrees)");
            if (std::isfinite(elevation) && std::isfinite(bearing)) {
                map.sunElevation = std::clamp(elevation, 2.0f, 89.0f);
                map.sunBearing = std::fmod(std::fmod(bearing, 360.0f) + 360.0f, 360.0f);
                if (map.sunBearing >= 360.0f) map.sunBearing = 0.0f;  // a tiny negative bearing folds to 360
            }
        }
    }
}

std::string MapReader::joinPath(const std::string& value) const {
    return (std::filesystem::path(baseFolder) / value).string();
}

std::optional<MapImage> MapReader::readImage(const IniEntry& entry, bool sixteenBit) {
    const std::string path = joinPath(entry.value);
    // Size from the header first: a picture of the wrong size is never decoded,
    // so a header's made-up size cannot make us allocate for it.
    PictureFile file;
    if (!openPicture(path, file)) {
        reader.entryError(entry, "can't read image: " + path);
        return std::nullopt;
    }
    if (file.width != pictureWidth || file.height != pictureHeight) {
        reader.entryError(entry, "expected " + std::to_string(pictureWidth) + " x " + std::to_string(pictureHeight) +
                                     " pixels (Size / 2 + 1)");
        return std::nullopt;
    }
    DecodedPicture picture;
    if (!decodePicture(file, sixteenBit ? PictureFormat::Grey16 : PictureFormat::Rgba8, picture)) {
        reader.entryError(entry, "can't read image: " + path);
        return std::nullopt;
    }
    MapImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.grey16 = std::move(picture.grey16);
    image.rgba = std::move(picture.rgba);
    return image;
}

void MapReader::readPictures() {
    pictureWidth = map.gridColumns();
    pictureHeight = map.gridRows();
    if (const IniEntry* e = reader.find("Heightmap")) {
        const float low = reader.getNumber("HeightMin", 0.0f);
        const float high = reader.getNumber("HeightMax", 30.0f);
        if (std::optional<MapImage> image = readImage(*e, true)) {
            map.heights.resize(image->grey16.size());
            for (size_t i = 0; i < image->grey16.size(); ++i)
                map.heights[i] = low + float(image->grey16[i]) * (high - low) / 65535.0f;
        }
    }
    const char* keys[3] = {"Paint", "Paint2", "Paint3"};
    std::vector<uint32_t>* layers[3] = {&map.paint1, &map.paint2, &map.paint3};
    for (int i = 0; i < 3; ++i)
        if (const IniEntry* e = reader.find(keys[i]))
            if (std::optional<MapImage> image = readImage(*e, false)) *layers[i] = std::move(image->rgba);
}

void MapReader::readFileReference(const char* key, std::string& target) {
    const IniEntry* e = reader.find(key);
    if (!e) return;
    // The next save copies these files into the map's folder: a user map may only
    // name files inside its own folder, never anything else on the machine.
    if (section.fromUserFolder() && !isInsideMapFolder(e->value, map.id)) {
        reader.entryError(*e, "a user map's file must lie in its own folder " + mapFolderPrefix(map.id) +
                                  ", not " + e->value);
        return;
    }
    target = joinPath(e->value);
    if (!std::filesystem::exists(target)) reader.entryError(*e, "file not found: " + target);
}

MapPoint MapReader::point(const std::string& x, const std::string& z, const IniEntry& line) {
    return checkOnMap({number(x, line), number(z, line)}, line);
}

MapPoint MapReader::checkOnMap(MapPoint p, const IniEntry& line) {
    if (!(p.x >= 0.0f && p.x <= extentWidth && p.z >= 0.0f && p.z <= extentDepth)) reader.entryError(line, "off the map");
    return p;
}

// ---------------------------------------------------------------------------
// References to other sections, checked after the whole load
// ---------------------------------------------------------------------------

bool checkMapReferences(const Rules& rules, const MapDef& map, std::string& error) {
    const std::string m = "[Map " + map.id + "] ";
    if (!map.sky.empty() && !rules.skies.find(map.sky)) {
        error = escapeControlBytes("maps.ini: " + m + "Sky = " + map.sky + ": no [Sky " + map.sky + "] in sky.ini");
        return false;
    }
    if (!map.weather.empty() && !rules.weathers.find(map.weather)) {
        error = escapeControlBytes("maps.ini: " + m + "Weather = " + map.weather + ": no [Weather " + map.weather +
                                   "] in sky.ini");
        return false;
    }
    for (const RoadPath& road : map.roadPaths) {
        if (!road.lights.empty() && !rules.findStreetLight(road.lights)) {
            error = escapeControlBytes(m + "RoadPath Lights=" + road.lights + ": no [StreetLight " + road.lights + "]");
            return false;
        }
    }
    for (const MapAmbience& ambience : map.ambiences) {
        if (!rules.findSound(ambience.sound)) {
            error = escapeControlBytes(m + "Ambience = " + ambience.sound + ": no [Sound " + ambience.sound + "]");
            return false;
        }
    }
    for (const MapPowerLine& line : map.powerLines) {
        if (!rules.findPowerLine(line.kind)) {
            error = escapeControlBytes(m + "PowerLine = " + line.kind + ": no [PowerLine " + line.kind + "]");
            return false;
        }
    }
    if (!map.townStyle.empty() && !rules.findTownStyle(map.townStyle)) {
        error = escapeControlBytes(m + "TownStyle = " + map.townStyle + ": no [TownStyle " + map.townStyle +
                                   "] in zoning.ini");
        return false;
    }
    return true;
}

void registerMapReaders() { setMapSectionReaders(&readMapDef, &checkMapReferences); }

}  // namespace bkn
