// Reading a [Map] section: the header keys, the pictures and the file references.
// The element lines are in map_elements.cpp.
//
// Index of this file:
// [SECTION] Entry points
// [SECTION] Header keys
// [SECTION] Pictures and files
// [SECTION] Points
// [SECTION] References to other sections

#include "map/map_reader.h"

#include "base/text.h"
#include "data/rules.h"
#include "data/upper_readers.h"
#include "map/map_paths.h"
#include "map/map_reader_local.h"
#include "map/picture_decode.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace bkn {

namespace {

// Heights of picture values 0 and 65535 when the section doesn't say.
constexpr float kDefaultHeightMin = 0.0f;
constexpr float kDefaultHeightMax = 30.0f;

// std::to_string writes six decimals, so 500 arrives as "500.000000". Cutting the trailing zeros
// stops at the '.', which protects the zeros of the whole part; the '.' then goes too, leaving
// "500". 2.5 becomes "2.5".
std::string formatLimit(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Entry points
// ---------------------------------------------------------------------------

bool isValidMapSize(const MapDef& map, int32_t metres) {
    // The lower limit depends on map.stamp, so the stamp flag has to be set before a size is
    // judged. With 2 m cells, a multiple of 4 m gives an even number of cells per side.
    return metres >= (map.stamp ? kMinStampSide : kMinMapSide) && metres <= kMaxMapSide && metres % 4 == 0;
}

// Success is judged by the error text alone. Reading goes on after a bad entry, so map may be
// partly filled when this returns false.
bool readMapDef(const Rules& rules, const IniSection& section, const std::string& baseFolder, MapDef& map,
                std::string& error) {
    MapReader reader(&rules, section, baseFolder, map, error);
    reader.read();
    return error.empty();
}

// Does the same read with a null rules pointer, so whatever MapReader looks up in the rules must
// allow for having none.
bool readMapDefWithoutIds(const IniSection& section, const std::string& baseFolder, MapDef& map,
                          std::string& error) {
    MapReader reader(nullptr, section, baseFolder, map, error);
    reader.read();
    return error.empty();
}

MapReader::MapReader(const Rules* rules, const IniSection& section, const std::string& baseFolder, MapDef& map,
                     std::string& error)
    : rules(rules), section(section), reader(section, error), baseFolder(baseFolder), map(map) {}

// The order of steps matters. The id comes first because checkUserFile builds the allowed folder
// from it, the header comes before the pictures because Size fixes their pixel counts, and the
// extent is stored before the elements because checkOnMap and nearMap measure against it. The
// check for unknown keys stays last, after the other steps have looked up theirs.
void MapReader::read() {
    map = MapDef{};
    map.id = section.id;
    // The id names the map's folder when it is saved.
    if (!isSafeMapId(section.id)) reader.fail(section.line, unsafeMapIdMessage(section.id));
    readHeader();
    readPictures();
    readFileReference("Aerial", map.aerial);
    // A cover below 1 is raised to 1 without an error.
    map.aerialCover = std::max(reader.getNumber("AerialCover", map.aerialCover), 1.0f);
    readFileReference("Picture", map.picture);
    readFileReference("Outer", map.outer);
    readShore();
    // These lines are only logged, not treated as an error, so a map that still has them can load.
    for (const IniEntry* e : reader.findAll("Settlement"))
        SDL_Log("%s: Settlement lines aren't read any more (paint land use and add a Town zone)",
                section.where(e->line).c_str());
    map.townClearance = std::max(reader.getNumber("TownClearance", map.townClearance), 0.0f);
    map.districts = reader.getBool("Districts", map.districts);

    const auto [width, depth] = map.extent();
    extentWidth = width;
    extentDepth = depth;
    readElements();
    reader.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] Header keys
// ---------------------------------------------------------------------------

void MapReader::readHeader() {
    map.name = reader.getString("Name", section.id);
    map.description = reader.getString("Description", map.description);
    map.hidden = reader.getBool("Hidden", map.hidden);
    map.stamp = reader.getBool("Stamp", map.stamp);
    map.islands = reader.getBool("Islands", map.islands);
    map.defaultMap = reader.getBool("Default", map.defaultMap);
    map.seed = reader.getUint("Seed", map.seed);
    readSize();

    // The entry is looked up separately so that the range error can point at its line. The clamp
    // follows even after an error, so later code sees 2..8 in every case: a 12 is reported and
    // then stored as 8.
    const IniEntry* players = reader.find("Players");
    map.players = reader.getInt("Players", map.players);
    if (players && (map.players < 2 || map.players > 8)) reader.entryError(*players, "expected 2..8");
    map.players = std::clamp(map.players, 2, 8);

    map.border = reader.getBool("Border", map.border);
    // One digit per start, so "1122" puts four starts into two teams. The text is stored even when
    // a character in it is refused.
    if (const IniEntry* e = reader.find("Teams")) {
        map.teams = e->value;
        if (map.teams.find_first_not_of("01234") != std::string::npos)
            reader.entryError(*e, "expected a team digit (1..4, 0 none) per start");
    }
    // These three are only stored as names here. checkMapReferences looks them up later, since the
    // sections they name may not be loaded yet.
    map.sky = reader.getString("Sky", map.sky);
    map.weather = reader.getString("Weather", map.weather);
    map.townStyle = reader.getString("TownStyle", map.townStyle);

    if (const IniEntry* e = reader.find("Light")) {
        // The index in kLights is cast straight to MapLight, so the words must stay in the order
        // of the enum. A negative index means that no word matched, and the light keeps its
        // default.
        const int light = wordIndex(kLights, e->value);
        if (light >= 0) map.light = MapLight(light);
        else reader.entryError(*e, "expected Day, Dusk or Night");
    }
    readSun();
}

// Needs map.stamp, which readHeader reads just before. One word gives a square map and two give
// width and depth. If the entry is missing or refused, the default size stays, so the grid that
// readPictures asks for is still usable.
void MapReader::readSize() {
    const IniEntry* e = reader.find("Size");
    if (!e) return;
    const std::vector<std::string> words = splitValueWords(e->value);
    bool ok = !words.empty() && words.size() <= 2;
    int32_t lengths[2] = {0, 0};
    // Stops at the first bad length, so a wrong width is reported once for the entry even if the
    // depth is wrong too.
    for (size_t i = 0; ok && i < words.size(); ++i) {
        lengths[i] = whole(words[i], *e);
        ok = isValidMapSize(map, lengths[i]);
    }
    if (!ok) {
        reader.entryError(*e, map.stamp ? "expected a width and depth 8..8000 m, multiples of 4"
                                        : "expected a width and depth 256..8000 m, multiples of 4");
        return;
    }
    // Cells are 2 m wide. A depth of 0 stands for "as deep as wide": "1024 512" gives 512 and 256,
    // while "1024" and "1024 1024" both give 512 and 0.
    map.widthCells = lengths[0] / 2;
    map.depthCells = (words.size() == 2 && lengths[1] != lengths[0]) ? lengths[1] / 2 : 0;
}

void MapReader::readSun() {
    const IniEntry* e = reader.find("Sun");
    if (!e) return;
    const std::vector<std::string> words = splitValueWords(e->value);
    const auto [elevation, bearing] = reader.getTwoNumbers("Sun", {map.sunElevation, map.sunBearing});
    // Unless there are exactly two words, the default sun stays.
    if (words.size() != 2) return;
    if (!std::isfinite(elevation) || !std::isfinite(bearing) || elevation < 2.0f || elevation > 89.0f)
        reader.entryError(*e, "expected an elevation 2..89 and a compass bearing (degrees)");
    // An elevation out of range is reported above and still stored, clamped to 2..89. A value that
    // isn't finite can't be clamped or folded sensibly, so then both defaults stay.
    if (std::isfinite(elevation) && std::isfinite(bearing)) {
        map.sunElevation = std::clamp(elevation, 2.0f, 89.0f);
        // fmod keeps the sign of its input, hence the added turn and the second fmod: -90 becomes
        // 270, and 450 becomes 90, then 450, then 90 again.
        map.sunBearing = std::fmod(std::fmod(bearing, 360.0f) + 360.0f, 360.0f);
        if (map.sunBearing >= 360.0f) map.sunBearing = 0.0f;  // a tiny negative bearing folds to 360
    }
}

void MapReader::readShore() {
    const IniEntry* e = reader.find("Shore");
    if (!e) return;
    const std::vector<std::string> words = splitValueWords(e->value);
    if (words.size() != 4) {
        reader.entryError(*e, "expected 'foamDepth foamOpacity wetBand wetDarken'");
        return;
    }
    // The words keep their positions in map.shore, and a negative one becomes 0 without an error:
    // "2 0.5 -1 0.3" stores 0 for wetBand.
    for (int i = 3; i >= 0; --i) map.shore[i] = std::max(number(words[size_t(i)], *e), 0.0f);
}

// ---------------------------------------------------------------------------
// [SECTION] Pictures and files
// ---------------------------------------------------------------------------

std::string MapReader::joinPath(const std::string& value) const {
    // With std::filesystem an absolute value replaces baseFolder altogether. The callers here
    // therefore run checkUserFile first, which refuses absolute paths in a user map.
    return (std::filesystem::path(baseFolder) / value).string();
}

// Returns nothing after reporting an error, so callers only have to skip the assignment. The
// caller takes grey16 when sixteenBit is set and rgba otherwise. pictureWidth and pictureHeight
// must already hold the grid size, which readPictures sees to.
std::optional<MapImage> MapReader::readImage(const IniEntry& entry, bool sixteenBit) {
    const std::string path = joinPath(entry.value);
    // Size from the header first: a picture of the wrong size is never decoded,
    // so a header's made-up size cannot make us allocate for it.
    PictureFile file;
    if (!openPicture(path, file)) {
        reader.entryError(entry, "can't read image: " + path);
        return std::nullopt;
    }
    // Pixels sit on the corners of cells, one more than the cells per side: a map 1024 m wide has
    // 512 cells and needs 513 pixels.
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

// Returns the given default when the key is missing. The range test is written as a negation
// because a NaN fails each comparison and so gets reported as well. A finite value out of range is
// reported and then clamped to the nearer limit.
float MapReader::readHeightLimit(const char* key, float value) {
    const IniEntry* e = reader.find(key);
    if (!e) return value;
    value = number(e->value, *e);
    // Beyond this the picture's steps and the writer's tenths of a metre lose their meaning.
    if (!(std::fabs(value) <= kMapHeightLimit)) {
        const std::string limit = formatLimit(kMapHeightLimit);
        reader.entryError(*e, "expected a height in -" + limit + ".." + limit + " m");
        value = std::clamp(value, -kMapHeightLimit, kMapHeightLimit);
    }
    return value;
}

// A picture that is refused or can't be read leaves its layer as MapDef made it, and the remaining
// pictures are still tried.
void MapReader::readPictures() {
    pictureWidth = map.gridColumns();
    pictureHeight = map.gridRows();
    if (const IniEntry* e = reader.find("Heightmap")) {
        // Both limits are read before the file is checked, so a bad limit is reported even when
        // the picture itself is refused.
        const float low = readHeightLimit("HeightMin", kDefaultHeightMin);
        const float high = readHeightLimit("HeightMax", kDefaultHeightMax);
        if (checkUserFile(*e)) {
            if (std::optional<MapImage> image = readImage(*e, true)) {
                // Each pixel is scaled linearly between the limits: with the defaults 0 and 30,
                // value 0 gives 0 m, 32768 about 15 m and 65535 gives 30 m.
                map.heights.resize(image->grey16.size());
                for (size_t i = 0; i < image->grey16.size(); ++i)
                    map.heights[i] = low + float(image->grey16[i]) * (high - low) / 65535.0f;
            }
        }
    }
    const char* keys[3] = {"Paint", "Paint2", "Paint3"};
    // Runs parallel to keys: the layer at an index receives the picture named by the key at the
    // same index.
    std::vector<uint32_t>* layers[3] = {&map.paint1, &map.paint2, &map.paint3};
    for (int i = 0; i < 3; ++i)
        if (const IniEntry* e = reader.find(keys[i]); e && checkUserFile(*e))
            if (std::optional<MapImage> image = readImage(*e, false)) *layers[i] = std::move(image->rgba);
}

// Has to pass before a file name is joined or opened. Sections from outside the user folder are
// accepted without a test. For a user map with the id "Ab", "maps/ab/h.png" can pass and
// "maps/other/h.png" is refused.
bool MapReader::checkUserFile(const IniEntry& entry) {
    // The next save copies these files into the map's folder: a user map may only
    // name files inside its own folder, never anything else on the machine, nor
    // reach out of it through a link.
    if (!section.fromUserFolder() || resolvesInsideMapFolder(baseFolder, entry.value, map.id)) return true;
    reader.entryError(entry, "a user map's file must lie in its own folder " + mapFolderPrefix(map.id) + ", not " +
                                 entry.value);
    return false;
}

// A missing key or a refused file leaves target untouched. A file that isn't found is reported,
// but its joined path is stored all the same.
void MapReader::readFileReference(const char* key, std::string& target) {
    const IniEntry* e = reader.find(key);
    if (!e || !checkUserFile(*e)) return;
    target = joinPath(e->value);
    std::error_code failure;  // a name too long for the file system, a link loop
    // The overload with an error code doesn't throw. It also returns false when the lookup itself
    // fails, so failure is tested first; a file that is simply absent doesn't set it.
    const bool found = std::filesystem::exists(target, failure);
    if (failure) reader.entryError(*e, "cannot open " + target + ": " + failure.message());
    else if (!found) reader.entryError(*e, "file not found: " + target);
}

// ---------------------------------------------------------------------------
// [SECTION] Points
// ---------------------------------------------------------------------------

MapPoint MapReader::point(const std::string& x, const std::string& z, const IniEntry& line) {
    return checkOnMap({number(x, line), number(z, line)}, line);
}

// Only reports and hands the point back unchanged, without moving it onto the map. Both edges
// count as on the map, so x may equal extentWidth. The negated test catches NaN too.
MapPoint MapReader::checkOnMap(MapPoint p, const IniEntry& line) {
    if (!(p.x >= 0.0f && p.x <= extentWidth && p.z >= 0.0f && p.z <= extentDepth)) reader.entryError(line, "off the map");
    return p;
}

// Unlike checkOnMap this reports nothing and accepts points up to kMapPointMargin outside each
// edge. A NaN coordinate gives false.
bool MapReader::nearMap(MapPoint p) const {
    return p.x >= -kMapPointMargin && p.x <= extentWidth + kMapPointMargin && p.z >= -kMapPointMargin &&
           p.z <= extentDepth + kMapPointMargin;
}

// ---------------------------------------------------------------------------
// [SECTION] References to other sections
// ---------------------------------------------------------------------------

// Checked after the whole load.

bool checkMapReferences(const Rules& rules, const MapDef& map, std::string& error) {
    // Stops at the first name that isn't found, so error describes one problem at a time. The
    // names come from the map's text, so control bytes in them are escaped before they reach the
    // message.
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
    // Empty Lights are skipped, as are an empty Sky, Weather and TownStyle. The ambience sounds
    // and power line kinds below have no such exception and are looked up even when empty.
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

// Hands over both functions as pointers: one fills a map from its section, the other checks its
// names against the loaded rules.
void registerMapReaders() { setMapSectionReaders(&readMapDef, &checkMapReferences); }

}  // namespace bkn
