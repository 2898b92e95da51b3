// Writing a MapDef as a map folder.
//
// Everything written reads back through the map reader: values the reader
// refuses are clamped or left out here, free texts are made safe, and ids and
// tags become single words. The folder is written whole into a working folder
// beside the old one and swapped in by rename.
//
// Index of this file:
// [SECTION] Safe values
// [SECTION] Header lines
// [SECTION] Element lines
// [SECTION] Checked file output
// [SECTION] Folder swap
// [SECTION] writeMapFolder

#include "map/map_writer.h"

#include "base/section_reader.h"
#include "base/text.h"
#include "map/area_options.h"
#include "map/height_picture.h"
#include "map/map_paths.h"
#include "map/map_reader.h"

#include <stb_image_write.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <system_error>

namespace bkn {

namespace fs = std::filesystem;

namespace {

// Turns a MapDef into a folder of map.ini, pictures and copied files, and can undo that step.
// planFolder checks the map and builds the pictures and the text in memory as a FolderPlan;
// saveFolder then fills a hidden working folder through carryOver and writePlannedFiles, and
// swapIn puts it in place. The text comes from one function per group of lines, which share num,
// deg, mapWord and Extent so that clamping and rounding follow the same rules. Index numbers in
// Bridge and FieldShape lines count written lines, so the skipping of elements and the numbering
// must stay in step. A KeptMapFolder records where the replaced folder went, for a later
// restoreMapFolder or dropPreviousMapFolder.
constexpr float kRadToDeg = 57.29578f;
// Degrees beyond this are written as the same turn within one circle: their
// hundredths would no longer be exact, and far out they overflow.
constexpr float kMaxWrittenDegrees = 1.0e6f;
// Half sizes of a field stay within what the reader takes back.
constexpr float kMaxFieldHalf = kMaxFieldSide / 2.0f;

// ---------------------------------------------------------------------------
// [SECTION] Safe values
// ---------------------------------------------------------------------------


float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// The value the reader will see for a written number.
float asWritten(float value) {
    // Goes through the very text that is written, so a test on the result agrees with the file:
    // 0.004 gives 0 and 0.996 gives 1. Text that doesn't parse counts as 0.
    float read = 0.0f;
    return parseFloatText(formatMapNumber(value), read) ? read : 0.0f;
}

// finiteOr comes first because std::clamp would hand a NaN straight through. The bounds must be in
// order, x0 <= x1 and z0 <= z1, or std::clamp is undefined.
MapPoint clampPoint(MapPoint p, float x0, float z0, float x1, float z1) {
    return {std::clamp(finiteOr(p.x, 0.0f), x0, x1), std::clamp(finiteOr(p.z, 0.0f), z0, z1)};
}

// What the writer needs of the map's extent: points on it, or within the margin.
struct Extent {
    // Size in metres, with the map's corner at 0, 0, as the lower bounds in onMap show.
    float width = 0.0f;
    float depth = 0.0f;

    MapPoint onMap(MapPoint p) const { return clampPoint(p, 0.0f, 0.0f, width, depth); }
    MapPoint nearMap(MapPoint p) const {
        return clampPoint(p, -kMapPointMargin, -kMapPointMargin, width + kMapPointMargin, depth + kMapPointMargin);
    }
    // Takes the list by value, so the clamping changes a copy and the caller's points stay as they
    // are. The count of points is kept, which matters for indexes into the list such as an area's
    // gate.
    std::vector<MapPoint> onMap(std::vector<MapPoint> points) const {
        for (MapPoint& p : points) p = onMap(p);
        return points;
    }
    std::vector<MapPoint> nearMap(std::vector<MapPoint> points) const {
        for (MapPoint& p : points) p = nearMap(p);
        return points;
    }
};

// Key left-justified in 12 characters, then "= ".
std::string key(const char* name) {
    // A name of 12 or more characters gets one blank instead of padding: "Name" is filled up to
    // column 12, while "TownClearance", with 13, becomes "TownClearance = ".
    std::string text = name;
    if (text.size() < 12) text.resize(12, ' ');
    else text += ' ';
    return text + "= ";
}

// formatMapNumber alone would print a NaN or an infinity as a word, so those become 0 here.
std::string num(float value) { return formatMapNumber(finiteOr(value, 0.0f)); }

// A quarter turn of 1.5707964 gives "90". The product can overflow to infinity even for finite
// radians; fmod of that would be NaN, hence the second finite test, which writes 0.
std::string deg(float radians) {
    float degrees = finiteOr(radians, 0.0f) * kRadToDeg;
    if (!(std::fabs(degrees) < kMaxWrittenDegrees)) degrees = std::isfinite(degrees) ? std::fmod(degrees, 360.0f) : 0.0f;
    return formatMapNumber(degrees);
}

// A name read back as words joined by one blank: commas and runs of blanks go.
std::string nameWords(std::string_view text) {
    // safeMapText runs first so that a ';' has already become a comma and then falls away as a
    // separator. Text with no word in it gives an empty string, which the callers replace with a
    // name of their own.
    std::string joined;
    for (const std::string& word : splitValueWords(safeMapText(text))) {
        if (!joined.empty()) joined += ' ';
        joined += word;
    }
    return joined;
}

// ---------------------------------------------------------------------------
// [SECTION] Header lines
// ---------------------------------------------------------------------------

void writeHeader(std::ostream& out, const MapDef& map, const std::string& prefix, float lo, float hi,
                 const bool paintWritten[3], const std::string& pictureName) {
    // These two lines start with ';' and stand before the section line, as notes to someone who
    // opens the file by hand.
    out << "; Made with the map editor (quillmoor-editor " << map.id << "). The editor rewrites this\n";
    out << "; file when it saves; positions are metres, angles degrees.\n";
    out << "[Map " << map.id << "]\n";
    out << key("Name") << safeMapText(map.name) << "\n";
    // The test is on the cleaned text, so a description of nothing but blanks or control
    // characters writes no line at all.
    if (const std::string text = safeMapText(map.description); !text.empty()) out << key("Description") << text << "\n";
    if (map.hidden) out << key("Hidden") << "yes  ; work in progress: not in the game's map lists\n";
    if (map.stamp) out << key("Stamp") << "yes  ; a copied region (map editor stamp)\n";
    if (map.islands) out << key("Islands") << "yes\n";
    if (map.defaultMap)
        out << key("Default") << "yes  ; listed first: behind the menu, and the default skirmish map\n";
    if (const std::string text = safeMapText(map.weather); !text.empty()) out << key("Weather") << text << "\n";
    if (const std::string text = safeMapText(map.townStyle); !text.empty()) out << key("TownStyle") << text << "\n";
    if (map.light != MapLight::Day)  // a value beyond the table is written Night
        out << key("Light") << kLights[std::min<size_t>(size_t(map.light), std::size(kLights) - 1)] << "\n";
    // A negative elevation leaves the line out, and so does NaN, since the comparison is then
    // false. The two fmod calls bring a bearing into 0 up to 360 from either side: -90 stays -90,
    // plus 360 is 270, and the second fmod leaves 270.
    if (map.sunElevation >= 0.0f) {
        // The reader takes elevations of 2..89 degrees and folds the bearing itself.
        float bearing = std::isfinite(map.sunBearing) ? std::fmod(std::fmod(map.sunBearing, 360.0f) + 360.0f, 360.0f)
                                                       : 0.0f;
        // 359.996 is below 360 but prints as "360", so the test looks at the written value.
        if (asWritten(bearing) >= 360.0f) bearing = 0.0f;  // rounds up to a full turn
        out << key("Sun") << num(std::clamp(map.sunElevation, 2.0f, 89.0f)) << " " << num(bearing)
            << "  ; elevation, compass bearing (degrees)\n";
    }
    // The first of the four values decides for the whole line: below zero there is no Shore line.
    // The others are held at zero or above, and a value that isn't finite is written as 0.
    if (map.shore[0] >= 0.0f) {
        out << key("Shore");
        for (int i = 0; i < 4; ++i) out << (i > 0 ? " " : "") << num(std::max(finiteOr(map.shore[i], 0.0f), 0.0f));
        out << "  ; foam reach (m of depth), foam opacity, wet band (m), wet darkening\n";
    }
    if (const std::string text = safeMapText(map.sky); !text.empty()) out << key("Sky") << text << "\n";
    out << key("Seed") << map.seed << "\n";
    // Cells are 2 metres wide, so 512 cells are written as 1024. The second number appears only
    // when the depth is set and differs from the width; a square map has a single number.
    out << key("Size") << 2 * map.widthCells;
    if (map.depthCells > 0 && map.depthCells != map.widthCells) out << " " << 2 * map.depthCells;
    out << "\n";
    out << key("Border") << (map.border ? "yes" : "no") << "\n";
    // Start lines set the count themselves; without them the reader takes Players.
    if (const int32_t players = std::clamp(map.players, 2, 8);
        map.starts.size() < 2 && players != MapDef{}.players)
        out << key("Players") << players << "  ; the starts are laid out for this many\n";
    // Keeps the digits 0 to 4 and drops the rest, so "1, 2 5" is written as "12".
    std::string teams;
    for (const char c : map.teams)
        if (c >= '0' && c <= '4') teams += c;
    if (!teams.empty()) out << key("Teams") << teams << "  ; each start's team by default\n";
    // The comparison uses the written value, since 0.004 would print as "0"; a negative or
    // non-finite clearance leaves the line out too.
    if (const float clearance = finiteOr(map.townClearance, 0.0f); asWritten(clearance) > 0.0f)
        out << key("TownClearance") << num(clearance) << "  ; m its zoned buildings keep from the starts\n";
    if (!map.districts) out << key("Districts") << "no  ; only the Town zones and stations below are capture points\n";
    // The picture and its range belong together: sample 0 stands for lo and 65535 for hi, the same
    // values planFolder scaled the heights with. Writing one without the others would change the
    // heights read back.
    if (!map.heights.empty()) {
        out << key("Heightmap") << prefix << "height.png\n";
        out << key("HeightMin") << num(lo) << "\n";
        out << key("HeightMax") << num(hi) << "\n";
    }
    // These flags are set after a layer has been encoded, so a line appears just for the layers
    // that writePlannedFiles puts into the folder.
    if (paintWritten[0]) out << key("Paint") << prefix << "paint.png\n";
    if (paintWritten[1]) out << key("Paint2") << prefix << "paint2.png\n";
    if (paintWritten[2]) out << key("Paint3") << prefix << "paint3.png\n";
    // The name is fixed whatever the source was called, and it must match the one in
    // writePlannedFiles, which copies the photo's bytes under it.
    if (!map.aerial.empty()) out << key("Aerial") << prefix << "aerial.jpg\n";
    // The reader takes the cover with or without a photo.
    if (const float cover = std::max(finiteOr(map.aerialCover, 1.0f), 1.0f);
        !map.aerial.empty() || asWritten(cover) != MapDef{}.aerialCover)
        out << key("AerialCover") << num(cover) << "\n";
    if (!map.picture.empty()) out << key("Picture") << prefix << pictureName << "\n";
    if (!map.outer.empty())
        out << key("Outer") << prefix << "outer.ini  ; the real country beyond the edge (mapimport.py --outer)\n";
}

// ---------------------------------------------------------------------------
// [SECTION] Element lines
// ---------------------------------------------------------------------------

void writeTownsAndStations(std::ostream& out, const MapDef& map, const Extent& extent) {
    for (const MapTown& t : map.towns) {
        const MapPoint p = extent.onMap({t.x, t.z});
        // A radius that isn't finite takes the default of a new MapTown before the clamp, so it
        // doesn't end at one of the limits.
        const float radius = std::clamp(finiteOr(t.radius, MapTown{}.radius), kMinTownRadius, kMaxTownRadius);
        std::string name = nameWords(t.name);
        if (name.empty()) name = "Town";  // the reader needs a name word
        out << key("Town") << num(p.x) << " " << num(p.z) << " " << num(radius) << " " << t.income << " " << name
            << "\n";
    }
    for (const MapStation& s : map.stations) {
        const MapPoint p = extent.onMap({s.x, s.z});
        // Split into a list because the last two words are examined, and perhaps joined, before
        // the line is written.
        std::vector<std::string> words = splitValueWords(nameWords(s.name));
        if (words.empty()) words.push_back("Station");
        // A name ending in "delivery N" would read back as a delivery count: join the two words.
        if (s.delivery < 0 && words.size() >= 3 && equalsNoCase(words[words.size() - 2], "delivery")) {
            // "Fuel delivery 3" becomes "Fuel delivery-3". With a real count this isn't needed,
            // since " delivery N" is then written after the name and the last two words are the
            // count.
            words[words.size() - 2] += "-" + words.back();
            words.pop_back();
        }
        out << key("Station") << num(p.x) << " " << num(p.z) << " " << s.income;
        for (const std::string& word : words) out << " " << word;
        // A negative delivery means that no count is given.
        if (s.delivery >= 0) out << " delivery " << s.delivery;
        out << "\n";
    }
}

// A value beyond the table falls back to its first entry. A negative enum value turns into a huge
// size_t in the callers' casts and so ends there too. The table is taken as an array reference, so
// N is its real length and can't get out of step.
template <size_t N>
const char* wordOf(const char* const (&table)[N], size_t value) {
    return table[value < N ? value : 0];
}

void writeRoads(std::ostream& out, const MapDef& map, const Extent& extent) {
    // Both lists run in parallel and hold the roads that got a RoadPath line. Bridge lines name a
    // road by its place among those lines: if the first of three roads has a single point, the
    // second is road 0 in the file.
    std::vector<const RoadPath*> written;
    std::vector<std::vector<MapPoint>> points;
    for (const RoadPath& road : map.roadPaths) {
        if (road.points.size() < 2) continue;  // the reader needs two points
        written.push_back(&road);
        points.push_back(extent.onMap(road.points));
        out << key("RoadPath") << wordOf(kRoadKinds, size_t(road.kind));
        // The lane count is joined to the kind word without a blank, and counts above 3 are
        // written as 3. Zero, or a kind that doesn't take lanes, leaves the bare word.
        if (road.lanes > 0 && road.allowsLanes()) out << std::min(road.lanes, 3);
        out << " " << wordOf(kMaterials, size_t(road.material));
        if (const std::string lights = mapWord(road.lights); !lights.empty()) out << " Lights=" << lights;
        if (road.fixed) out << " Fixed";
        // Ends the line as well, so any further option has to be written before it.
        writePointList(out, points.back());
    }
    for (size_t r = 0; r < written.size(); ++r) {
        // The reader measures the road as written and allows a little slack for the rounding.
        RoadPath asRead;
        // Rounding to hundredths moves the points slightly and so changes the length; the limit
        // for the spans must come from the rounded points, not from those in memory.
        for (const MapPoint& p : points[r]) asRead.points.push_back({asWritten(p.x), asWritten(p.z)});
        const float limit = asRead.length() + kSpanSlackPerPoint * float(asRead.points.size());
        const auto end = [limit](float value) {
            // With a limit of 100.007 the clamped end would print as 100.01, past the limit, so it
            // steps back to 100.
            float v = asWritten(std::clamp(value, 0.0f, limit));
            if (v > limit) v = asWritten(v - 0.01f);  // rounded up past the end: one hundredth back
            return v;
        };
        for (const SpanProfile& s : written[r]->spans) {
            // An extended span is written with its authored ends and deck heights instead of the
            // ones it holds now, so the figures in the file remain the authored ones.
            const bool authored = s.extended;
            const float from = authored ? s.authoredFrom : s.from;
            const float to = authored ? s.authoredTo : s.to;
            if (!std::isfinite(from) || !std::isfinite(to)) continue;
            // Both ends are clamped and rounded before they are compared: a span from 10.001 to
            // 10.004 has a length in memory but would be written as 10 to 10, so it is left out.
            const float a = end(from);
            const float b = end(to);
            if (!(a < b)) continue;  // the reader takes spans that run forward only
            // r is the index among the written roads, not the one in map.roadPaths.
            out << key("Bridge") << r << " " << num(a) << " " << num(b) << " "
                << num(authored ? s.authoredDeckFrom : s.deckFrom) << " " << num(authored ? s.authoredDeckTo : s.deckTo);
            if (s.level) out << " level";
            out << "\n";
        }
    }
}

void writeFarmsFieldsCities(std::ostream& out, const MapDef& map, const Extent& extent) {
    for (const MapFarm& farm : map.farms) {
        if (farm.outline.size() < 3) continue;
        out << key("Farm") << wordOf(kEdges, size_t(farm.edge));
        writePointList(out, extent.onMap(farm.outline));
    }
    // The fields that got a Field line, in file order. FieldShape lines refer to that order, so a
    // field skipped for its empty crop must not be counted.
    std::vector<const MapField*> fields;
    for (const MapField& f : map.fields) {
        const std::string crop = mapWord(f.crop);
        if (crop.empty()) continue;
        fields.push_back(&f);
        const MapPoint p = extent.onMap({f.x, f.z});
        // Held as half sizes but written as full sides: the least half of 1 gives a side of 2
        // metres, and kMaxFieldHalf gives just kMaxFieldSide.
        const float halfLength = std::clamp(finiteOr(f.halfLength, MapField{}.halfLength), 1.0f, kMaxFieldHalf);
        const float halfWidth = std::clamp(finiteOr(f.halfWidth, MapField{}.halfWidth), 1.0f, kMaxFieldHalf);
        // The last number packs two flags, trackOtherSide as 2 and trackOneSide as 1, so a field
        // with both gets 3.
        out << key("Field") << crop << " " << num(p.x) << " " << num(p.z) << " " << num(halfLength * 2.0f) << " "
            << num(halfWidth * 2.0f) << " " << deg(f.angle) << " " << int(f.variation) << " "
            << (2 * int(f.trackOtherSide) + int(f.trackOneSide));
        // The cut holds x, z, x, z of two corners and is optional at the end of the line. It is
        // written when its second x lies beyond the first, both in memory and after clamping and
        // rounding; a cut pushed wholly against the margin would collapse to one x and is dropped.
        // A NaN in either x fails the first test.
        const MapPoint c0 = extent.nearMap({f.cut[0], f.cut[1]});
        const MapPoint c1 = extent.nearMap({f.cut[2], f.cut[3]});
        if (f.cut[2] > f.cut[0] && asWritten(c1.x) > asWritten(c0.x))
            out << " " << num(c0.x) << " " << num(c0.z) << " " << num(c1.x) << " " << num(c1.z);
        out << "\n";
    }
    // Runs after the loop over the fields, so each shape's index points to a Field line further up
    // in the file.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i]->shape.size() < 3) continue;
        out << key("FieldShape") << i;
        writePointList(out, extent.onMap(fields[i]->shape));
    }
    for (const MapCity& c : map.cities) {
        const std::string plot = mapWord(c.plot);
        if (plot.empty()) continue;
        const MapPoint p = extent.onMap({c.x, c.z});
        // Supplies the values for sizes and heights that aren't finite; finite ones outside the
        // range go to the nearest limit.
        const MapCity defaults;
        out << key("City") << plot << " " << num(p.x) << " " << num(p.z) << " "
            << num(std::clamp(finiteOr(c.frontage, defaults.frontage), kMinCitySide, kMaxCitySide)) << " "
            << num(std::clamp(finiteOr(c.depth, defaults.depth), kMinCitySide, kMaxCitySide)) << " " << deg(c.heading) << " "
            << num(std::clamp(finiteOr(c.eaves, defaults.eaves), 1.0f, kMaxCityHeight)) << " "
            << num(std::clamp(finiteOr(c.roof, defaults.roof), 0.0f, kMaxCityHeight)) << " " << int(c.color) << " " << int(c.roofColor);
        // Style 0 stands for itself by being left out.
        if (c.style != 0) out << " style " << c.style;
        out << "\n";
    }
}

void writeLotsAreasBoundaries(std::ostream& out, const MapDef& map, const Extent& extent) {
    // The loop takes a copy so that the position can be clamped; formatLotOptions then gets the
    // lot with its other members unchanged.
    for (MapLot lot : map.lots) {
        const MapPoint p = extent.nearMap({lot.x, lot.z});
        lot.x = p.x;
        lot.z = p.z;
        out << key("Lot") << formatLotOptions(lot) << "\n";
    }
    for (const MapArea& a : map.areas) {
        if (a.points.size() < 3) continue;
        MapArea area = a;
        area.points = extent.nearMap(area.points);
        // The gate is an index into the outline: with 4 points 0 to 3 are valid, and 4 turns into
        // -1, which means none. Clamping keeps the count of points, so the test holds for the
        // written outline.
        if (area.gate >= 0 && size_t(area.gate) >= area.points.size()) area.gate = -1;
        area.gateWidth = std::max(finiteOr(area.gateWidth, MapArea{}.gateWidth), 0.5f);
        out << key("Area") << formatAreaOptions(area) << "\n";
    }
    for (const MapBoundary& b : map.boundaries) {
        if (b.points.size() < 2) continue;
        // A fresh boundary takes over the kind, height and points alone. A height that isn't
        // finite becomes the default for its kind before it is held within 0.2 to 6.
        MapBoundary boundary;
        boundary.kind = b.kind;
        boundary.height = std::clamp(finiteOr(b.height, defaultBoundaryHeight(b.kind)), 0.2f, 6.0f);
        boundary.points = extent.nearMap(b.points);
        out << key("Boundary") << formatBoundaryOptions(boundary) << "\n";
    }
}

void writeWaterAndLines(std::ostream& out, const MapDef& map, const Extent& extent) {
    for (const RiverDef& river : map.rivers) {
        if (river.points.size() < 2) continue;
        const float width = finiteOr(river.width, RiverDef{}.width);
        // 0.01 is the smallest width that doesn't print as 0. The comparison is written so that
        // zero and negative widths end there as well.
        out << key("River") << num(width > 0.01f ? width : 0.01f);
        // Levels never rise, also after rounding.
        float previous = std::numeric_limits<float>::max();
        // Each level is rounded first and then capped by the one before: 12.5, 12.8, 12.1 is
        // written as 12.5, 12.5, 12.1. Starting from the largest float leaves the first level
        // uncapped.
        for (const RiverPoint& rp : river.points) {
            const MapPoint p = extent.onMap({rp.x, rp.z});
            const float level = std::min(asWritten(finiteOr(rp.level, 0.0f)), previous);
            previous = level;
            out << " " << num(p.x) << " " << num(p.z) << " " << num(level);
        }
        out << "\n";
    }
    for (const MapAmbience& a : map.ambiences) {
        const std::string sound = mapWord(a.sound);
        // Without a sound word the x coordinate would stand in the word's place, so the element is
        // skipped.
        if (sound.empty()) continue;
        const MapPoint p = extent.onMap({a.x, a.z});
        out << key("Ambience") << sound << " " << num(p.x) << " " << num(p.z) << " "
            << num(std::max(finiteOr(a.radius, 1.0f), 1.0f)) << "\n";
    }
    for (const MapLake& lake : map.lakes) {
        const MapPoint p = extent.onMap({lake.x, lake.z});
        // The level isn't clamped to a range; num merely turns a value that isn't finite into 0.
        out << key("Lake") << num(p.x) << " " << num(p.z) << " " << num(lake.level) << "\n";
    }
    for (const MapPowerLine& line : map.powerLines) {
        const std::string kind = mapWord(line.kind);
        if (kind.empty() || line.points.size() < 2) continue;
        out << key("PowerLine") << kind;
        writePointList(out, extent.onMap(line.points));
    }
}

std::vector<MapObject> placedOnMap(const std::vector<MapObject>& objects, const Extent& extent) {
    std::vector<MapObject> placed;
    // Works on copies and keeps their order. An object whose id has no usable character is left
    // out, since the line would otherwise start with a coordinate.
    for (MapObject o : objects) {
        o.id = mapWord(o.id);
        if (o.id.empty()) continue;
        const MapPoint p = extent.onMap({o.x, o.z});
        o.x = p.x;
        o.z = p.z;
        placed.push_back(std::move(o));
    }
    return placed;
}

void writeUnits(std::ostream& out, const MapDef& map, const Extent& extent) {
    // All units, then all structures: the order the reader gives them back in.
    for (const bool units : {true, false}) {
        // The whole list is gone through twice, and each pass skips the other sort, so the order
        // within units and within structures stays as it was.
        for (const MapUnit& u : map.units) {
            const std::string id = mapWord(u.id);
            if (u.isUnit != units || id.empty()) continue;
            const MapPoint p = extent.onMap({u.x, u.z});
            out << key(u.isUnit ? "Unit" : "Structure");
            // Any negative player is written as "hostile"; numbers above 7 are held at 7.
            if (u.player < 0) out << "hostile";
            else out << std::min(u.player, 7);
            out << " " << id << " " << num(p.x) << " " << num(p.z) << " " << deg(u.heading);
            if (const std::string tag = mapWord(u.tag); !tag.empty()) out << " tag " << tag;
            // Zero or less writes no hp, and NaN fails the test too. Anything above zero is raised
            // to at least 1, so 0.3 doesn't turn into a unit with no hit points.
            if (u.hp > 0.0f) out << " hp " << num(std::max(finiteOr(u.hp, 1.0f), 1.0f));
            // Each flag belongs to one sort: immobile is written for units and nopower for
            // structures, even if the other flag is set.
            if (u.immobile && u.isUnit) out << " immobile";
            if (u.nopower && !u.isUnit) out << " nopower";
            out << "\n";
        }
    }
}

void writeElements(std::ostream& out, const MapDef& map) {
    const auto [width, depth] = map.extent();
    // The clamping functions share this one extent, so the lines agree on where the map ends.
    const Extent extent{width, depth};
    // Two to eight starts, or none: the reader refuses any other count.
    if (map.starts.size() >= 2)
        for (size_t i = 0; i < std::min<size_t>(map.starts.size(), 8); ++i) {
            // A map with more than eight starts keeps the first eight; the order is kept, as the
            // Teams digits go by start.
            const MapPoint p = extent.onMap(map.starts[i]);
            out << key("Start") << num(p.x) << " " << num(p.z) << "\n";
        }
    for (const MapCache& c : map.caches) {
        const MapPoint p = extent.onMap({c.x, c.z});
        out << key("Cache") << num(p.x) << " " << num(p.z) << " " << c.amount << "\n";
    }
    writeTownsAndStations(out, map, extent);
    writeRoads(out, map, extent);
    writeFarmsFieldsCities(out, map, extent);
    writeLotsAreasBoundaries(out, map, extent);
    writeWaterAndLines(out, map, extent);
    // The key is padded to 11 characters because writeObjectLines adds " = " itself; the equals
    // sign then stands in the same column as in lines made with key().
    writeObjectLines(out, "Building   ", placedOnMap(map.buildings, extent));
    writeUnits(out, map, extent);
    writeObjectLines(out, "Road       ", placedOnMap(map.roads, extent));
    writeObjectLines(out, "Decor      ", placedOnMap(map.decor, extent));
}

// ---------------------------------------------------------------------------
// [SECTION] Checked file output
// ---------------------------------------------------------------------------

std::string systemMessage(int code) { return std::generic_category().message(code); }

// Writes, flushes to the disk and closes one file; false with the reason.
bool writeFileChecked(const fs::path& path, const void* data, size_t size, std::string& reason) {
    // O_TRUNC empties an existing file in place. The path must therefore not be a hard link shared
    // with the old folder, which is why carryOver passes over the names in its written set.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = systemMessage(errno);
        return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    // write may take fewer bytes than asked for, so the loop goes on from where it stopped. An
    // interrupted call is simply repeated.
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A result of 0 sets no errno, so it is reported as EIO; repeating it could loop for
            // ever.
            reason = systemMessage(n < 0 ? errno : EIO);
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    // The bytes must be on the disk before the folder is swapped in, or a power cut after the
    // rename could leave the new name with incomplete files.
    if (::fsync(fd) != 0) {
        reason = systemMessage(errno);
        ::close(fd);
        return false;
    }
    // Some file systems report a failed write only on close, so its result counts too. The
    // descriptor isn't closed again after a failure.
    if (::close(fd) != 0) {
        reason = systemMessage(errno);
        return false;
    }
    return true;
}

// Copies a file's bytes through writeFileChecked; false with the reason.
bool copyFileChecked(const fs::path& source, const fs::path& destination, std::string& reason) {
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = systemMessage(errno);
        return false;
    }
    // The whole file is gathered in memory before the destination is opened, so a source that
    // can't be read leaves no partial copy.
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = systemMessage(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    return writeFileChecked(destination, bytes.data(), bytes.size(), reason);
}

// The callback for stbi_write_png_to_func: context is the target vector, and the bytes are
// appended so that several calls add up to one picture.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// ---------------------------------------------------------------------------
// [SECTION] Folder swap
// ---------------------------------------------------------------------------

// The working folders beside a map's folder. Their names start with '.', which
// the map listing passes over and no map id may start with.
fs::path savingFolder(const fs::path& dir) { return dir.parent_path() / ("." + dir.filename().string() + ".saving"); }
// For maps/coast this is maps/.coast.previous. It has the same parent as the map's folder, so
// moving between them is a rename within one directory.
fs::path previousFolder(const fs::path& dir) {
    return dir.parent_path() / ("." + dir.filename().string() + ".previous");
}

// Swaps two folders in one step where the system can; false when it can't.
bool exchangeFolders(const fs::path& a, const fs::path& b) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    // Both paths must exist. The exchange is atomic, so there is no moment at which the map's
    // folder is missing. It fails on file systems without support for it, and the callers then
    // fall back to two renames.
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
#else
    (void)a, (void)b;
    return false;
#endif
}

// Puts `fresh` in the place of `dir`; the folder that stood there ends at `aside`
// (empty when there was none). False with the reason, everything as before.
bool swapIn(const fs::path& fresh, const fs::path& dir, fs::path& aside, std::string& reason) {
    std::error_code ec;
    aside.clear();
    if (!fs::exists(dir, ec)) {
        // With nothing to replace one rename is enough, and aside stays empty; saveFolder takes
        // that as the sign of a new map.
        fs::rename(fresh, dir, ec);
        if (ec) reason = ec.message();
        return !ec;
    }
    if (exchangeFolders(fresh, dir)) {
        // After the exchange the path called fresh holds the old folder.
        aside = fresh;
        return true;
    }
    const fs::path previous = previousFolder(dir);
    // A folder can't be renamed onto one that has files in it, so an older leftover has to go
    // first.
    fs::remove_all(previous, ec);
    // From here to the second rename the map has no folder under its own name. If the program
    // stops in between, the next saveFolder finds the previous folder and puts it back.
    fs::rename(dir, previous, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    fs::rename(fresh, dir, ec);
    if (ec) {
        reason = ec.message();
        std::error_code back;
        // Puts the old folder back. It has its own error code, so the reason reported is that of
        // the rename that failed first.
        fs::rename(previous, dir, back);
        return false;
    }
    aside = previous;
    return true;
}

// The files of the old folder that this save doesn't write come along unchanged,
// as hard links where the file system allows (files here are never changed in place).
bool carryOver(const fs::path& from, const fs::path& to, const std::set<std::string>& written, std::string& error) {
    std::error_code ec;
    // A new map has no old folder, which isn't an error: there is just nothing to carry over.
    if (!fs::is_directory(from, ec)) return true;
    // On a read error increment sets ec and the loop ends, so the test after the loop tells a
    // complete listing from a broken one.
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (written.count(name)) continue;
        const fs::path target = to / name;
        std::error_code step;
        std::string reason;
        // The link test comes first because is_directory follows links; a link to a folder would
        // otherwise be copied with its whole content.
        if (it->is_symlink(step)) fs::copy_symlink(it->path(), target, step);
        else if (it->is_directory(step)) fs::copy(it->path(), target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, step);
        else {
            fs::create_hard_link(it->path(), target, step);
            // A failed link, as on a file system without hard links, falls back to a copy of the
            // bytes; the save fails only if that fails too.
            if (step && !copyFileChecked(it->path(), target, reason)) {
                error = "can't keep " + it->path().string() + ": " + reason;
                return false;
            }
            // Clears the error of a failed link, which the copy has made good; otherwise the test
            // below would refuse the file.
            step.clear();
        }
        if (step) {
            error = "can't keep " + it->path().string() + ": " + step.message();
            return false;
        }
    }
    if (ec) error = "can't read " + from.string() + ": " + ec.message();
    return !ec;
}

// The first folder on the way to `path` that does not exist yet (empty if all do).
fs::path firstMissing(const fs::path& path) {
    fs::path missing;
    std::error_code ec;
    // Walks upwards and remembers the last missing folder: if only /data exists on the way to
    // /data/a/maps, the result is /data/a. saveFolder removes that one on failure and with it
    // whatever it created below.
    for (fs::path p = path; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing = p;
        // The root is its own parent, so without this the loop would not end if it were reported
        // missing.
        if (p == p.parent_path()) break;
    }
    return missing;
}

// ---------------------------------------------------------------------------
// [SECTION] writeMapFolder
// ---------------------------------------------------------------------------

struct FolderPlan {
    // The map's final folder. The files go to the working folder first, but error messages name
    // this path.
    fs::path              dir;
    std::vector<uint8_t>  heightPng;
    // The height range in metres that the samples of heightPng are scaled to; without heights it
    // is not written to the file.
    float                 lo = 0.0f;
    float                 hi = 1.0f;
    std::vector<uint8_t>  paintPng[3];
    bool                  paintWritten[3] = {false, false, false};
    std::string           pictureName;
    std::vector<std::string> outskirtsPictures;  // relative to the folder
    std::string           ini;
};

// Indexed like paintPng and paintWritten; writeHeader spells out the same names, so a change has
// to be made in both places.
constexpr const char* kPaintNames[3] = {"paint.png", "paint2.png", "paint3.png"};

// Everything that can be checked and built before the disk is touched.
bool planFolder(const MapDef& map, const std::string& root, FolderPlan& plan, std::string& error) {
    // The id becomes a folder name and the section's id: one word, no way out of "maps".
    if (!isMapIdWord(map.id)) {
        error = "can't save the map: " + mapIdWordMessage(map.id);
        return false;
    }
    // Sizes are checked in metres, two per cell. A depth of 0 passes without the size check, since
    // a map may give its width alone.
    if (!isValidMapSize(map, 2 * map.widthCells) || map.depthCells < 0 ||
        (map.depthCells > 0 && !isValidMapSize(map, 2 * map.depthCells))) {
        error = "can't save the map " + map.id + ": " + std::to_string(map.widthCells) + " x " +
                std::to_string(map.depthCells) + " cells is not a map size";
        return false;
    }
    // The folder name is the id in lower case, so ids that differ only in case lead to the same
    // folder.
    plan.dir = fs::path(root) / "maps" / toLowerCopy(map.id);
    const int width = map.gridColumns();
    const int height = map.gridRows();
    // Widened before multiplying, so the product isn't formed in int.
    const size_t vertices = size_t(width) * size_t(height);

    if (!map.heights.empty()) {
        const std::string path = (plan.dir / "height.png").string();
        // The loops below go by vertices, so a list of another length would be read past its end
        // or be spread wrongly over the rows.
        if (map.heights.size() != vertices) {
            error = "can't write " + path + ": the map holds " + std::to_string(map.heights.size()) +
                    " heights, not " + std::to_string(width) + " x " + std::to_string(height);
            return false;
        }
        // Heights the reader's HeightMin and HeightMax can't reach are held at the limit,
        // a tenth below the top so that the range above them fits too.
        const auto heightAt = [&](size_t i) {
            return std::clamp(finiteOr(map.heights[i], 0.0f), -kMapHeightLimit, kMapHeightLimit - 0.1f);
        };
        // Both start from the first height, so the range covers just heights that occur.
        float mn = heightAt(0), mx = mn;
        for (size_t i = 1; i < vertices; ++i) mn = std::min(mn, heightAt(i)), mx = std::max(mx, heightAt(i));
        // Whole tenths outward; a height a hair off a tenth (as read back from a
        // picture) snaps to it, so that saving a loaded map keeps its range.
        constexpr float kSnap = 0.001f;  // of a tenth
        // Heights from 1.23 to 4.56 give 1.2 to 4.6. The snap keeps 1.29995 at 1.3, where a plain
        // floor would go down to 1.2 and widen the range.
        plan.lo = std::floor(mn * 10.0f + kSnap) / 10.0f;
        // A flat map at 5 gets 5 to 5.1; without that least span of a tenth the scaling below
        // would divide by zero.
        plan.hi = std::min(std::max(plan.lo + 0.1f, std::ceil(mx * 10.0f - kSnap) / 10.0f), kMapHeightLimit);
        std::vector<uint16_t> samples(vertices);
        for (size_t i = 0; i < vertices; ++i) {
            // The snap can put lo slightly above the lowest height, or hi slightly below the
            // highest. The clamp keeps those from leaving 0 to 65535, where the conversion to
            // uint16_t would go wrong.
            const float t = std::clamp((heightAt(i) - plan.lo) / (plan.hi - plan.lo), 0.0f, 1.0f) * 65535.0f;
            samples[i] = uint16_t(std::nearbyint(t));
        }
        if (!encodeGrey16Png(width, height, samples, plan.heightPng)) {
            error = "can't write " + path + ": the picture could not be encoded";
            return false;
        }
    }

    const std::vector<uint32_t>* layers[3] = {&map.paint1, &map.paint2, &map.paint3};
    for (int i = 0; i < 3; ++i) {
        if (layers[i]->empty()) continue;
        const std::string path = (plan.dir / kPaintNames[i]).string();
        if (layers[i]->size() != vertices) {
            error = "can't write " + path + ": the layer holds " + std::to_string(layers[i]->size()) +
                    " colours, not " + std::to_string(width) + " x " + std::to_string(height);
            return false;
        }
        // Four bytes per pixel and width * 4 per row. The words are passed as they lie in memory,
        // so their bytes must stand in the order R, G, B, A.
        if (!stbi_write_png_to_func(&appendBytes, &plan.paintPng[i], width, height, 4, layers[i]->data(), width * 4)) {
            error = "can't write " + path + ": the picture could not be encoded";
            return false;
        }
        plan.paintWritten[i] = true;
    }
    // Keeps the source's extension, since the bytes are copied and not converted: a source ending
    // in .jpg becomes picture.jpg.
    if (!map.picture.empty()) plan.pictureName = "picture" + fs::path(map.picture).extension().string();

    std::ostringstream out;
    // Comes after the pictures, because the header needs their range and the flags of the layers
    // that were encoded.
    writeHeader(out, map, mapFolderPrefix(map.id), plan.lo, plan.hi, plan.paintWritten, plan.pictureName);
    writeElements(out, map);
    plan.ini = out.str();
    return true;
}

// The pictures a map's outskirts file names (its last [Outer] section's
// Heightmap and Paint), as paths relative to the file's folder. Only names
// that stay inside that folder once links are followed count, and only files
// that are there: a hostile file must not pull other files into a map folder.
std::vector<std::string> outskirtsPictures(const std::string& outerPath) {
    std::vector<IniSection> sections;
    std::string             unread;
    if (outerPath.empty() || !readIniFile(outerPath, sections, unread)) return {};
    const IniSection* outer = nullptr;
    for (const IniSection& section : sections)
        if (equalsNoCase(section.type, "Outer")) outer = &section;
    if (!outer) return {};
    std::error_code ec;
    // Links are resolved here and again for each file, so that the comparison below is between
    // real places.
    const fs::path  folder = fs::weakly_canonical(fs::path(outerPath).parent_path(), ec);
    if (ec) return {};
    std::vector<std::string> names;
    for (const char* key : {"Heightmap", "Paint"}) {
        const IniEntry* entry = outer->findEntry(key);
        if (!entry || entry->value.empty()) continue;
        const fs::path name(entry->value);
        if (name.is_absolute() || name.has_root_name() || entry->value.find('\\') != std::string::npos) continue;
        // Turns away names with a step upwards before the path is joined; links inside the folder
        // are dealt with by resolving the joined path.
        if (std::any_of(name.begin(), name.end(), [](const fs::path& part) { return part == ".."; })) continue;
        const fs::path file = fs::weakly_canonical(folder / name, ec);
        if (ec || !fs::is_regular_file(file, ec)) continue;
        // Compares part by part: the folder must be used up and something must remain of the file.
        // With /m/coast, the file /m/coastal/a.png already differs at the second name, though as
        // plain text it begins the same.
        const auto [end, at] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
        if (end != folder.end() || at == file.end()) continue;
        // Both keys may name the same picture; it is then listed once.
        if (std::find(names.begin(), names.end(), name.lexically_normal().string()) == names.end())
            names.push_back(name.lexically_normal().string());
    }
    return names;
}

// Writes the planned folder into `into`; false with the file and the reason.
bool writePlannedFiles(const MapDef& map, const FolderPlan& plan, const fs::path& into, std::string& error) {
    std::string reason;
    const auto write = [&](const char* name, const void* data, size_t size) {
        if (writeFileChecked(into / name, data, size, reason)) return true;
        // Names the file's final place, as the working folder is removed when the save fails.
        error = "can't write " + (plan.dir / name).string() + ": " + reason;
        return false;
    };
    if (!plan.heightPng.empty() && !write("height.png", plan.heightPng.data(), plan.heightPng.size())) return false;
    for (int i = 0; i < 3; ++i)
        if (plan.paintWritten[i] && !write(kPaintNames[i], plan.paintPng[i].data(), plan.paintPng[i].size()))
            return false;
    const struct {
        // A reference into map, good for as long as this call runs.
        const std::string& source;
        std::string        name;
        const char*        what;
    } copies[] = {{map.picture, plan.pictureName, "the loading picture"},
                  {map.aerial, "aerial.jpg", "the aerial photo"},
                  {map.outer, "outer.ini", "the outskirts file"}};
    for (const auto& copy : copies) {
        // An empty source means the map has no such file, and map.ini has no line for it either.
        if (copy.source.empty()) continue;
        if (!copyFileChecked(copy.source, into / copy.name, reason)) {
            error = std::string("can't copy ") + copy.what + " " + copy.source + ": " + reason;
            return false;
        }
    }
    // The outskirts file's pictures come along, so that it reads the same from the new folder.
    for (const std::string& name : plan.outskirtsPictures) {
        // Read relative to the outskirts file the map came with, not to the copy just made.
        const fs::path  source = fs::path(map.outer).parent_path() / name;
        std::error_code ec;
        // A name may lie in a subfolder. The error code isn't looked at, because a folder that
        // couldn't be made shows up as a failed copy right below.
        fs::create_directories((into / name).parent_path(), ec);
        if (!copyFileChecked(source, into / name, reason)) {
            error = "can't copy the outskirts picture " + source.string() + ": " + reason;
            return false;
        }
    }
    return write("map.ini", plan.ini.data(), plan.ini.size());
}

bool saveFolder(const MapDef& map, const std::string& root, bool keep, KeptMapFolder& kept, std::string& error) {
    FolderPlan plan;
    // A map that can't be written is refused here, before anything on the disk changes.
    if (!planFolder(map, root, plan, error)) return false;
    const fs::path& dir = plan.dir;
    const fs::path saving = savingFolder(dir);
    const fs::path previous = previousFolder(dir);
    std::error_code ec;

    // A crash between the two renames of a swap left the old folder aside: put it back.
    if (!fs::exists(dir, ec) && fs::exists(previous, ec)) fs::rename(previous, dir, ec);
    // Has to be found before create_directories makes the missing folders; afterwards there would
    // be nothing left to tell which ones are new.
    const fs::path created = firstMissing(dir.parent_path());
    const auto fail = [&](const std::string& message) {
        std::error_code cleanup;
        fs::remove_all(saving, cleanup);
        if (!created.empty()) fs::remove_all(created, cleanup);  // a new map leaves nothing behind
        error = message;
        return false;
    };
    fs::create_directories(dir.parent_path(), ec);
    // Each step runs only if the one before worked, so ec still holds the first failure when it is
    // reported.
    if (!ec) fs::remove_all(saving, ec);  // left by a crash
    if (!ec) fs::create_directory(saving, ec);
    if (ec) return fail("can't create " + dir.string() + ": " + ec.message());

    // Has to list each file that is written directly into the folder. A name left out would be
    // hard linked by carryOver and then truncated through the link, which would change the old
    // folder as well.
    std::set<std::string> written = {"map.ini"};
    if (!plan.heightPng.empty()) written.insert("height.png");
    for (int i = 0; i < 3; ++i)
        if (plan.paintWritten[i]) written.insert(kPaintNames[i]);
    if (!plan.pictureName.empty()) written.insert(plan.pictureName);
    if (!map.aerial.empty()) written.insert("aerial.jpg");
    if (!map.outer.empty()) written.insert("outer.ini");
    // A name the writer writes itself is the map's own file, never an outskirts picture.
    for (const std::string& name : outskirtsPictures(map.outer)) {
        if (written.count(name)) continue;
        plan.outskirtsPictures.push_back(name);
        // A picture in a subfolder isn't entered, since carryOver compares names at the top level.
        // Subfolders are copied rather than linked there, so writing over such a file doesn't
        // reach the old folder.
        if (fs::path(name).parent_path().empty()) written.insert(name);
    }
    // Carrying over comes first, then the new files. The old folder stays in its place throughout,
    // so sources that lie in it can still be read.
    std::string message;
    if (!carryOver(dir, saving, written, message) || !writePlannedFiles(map, plan, saving, message))
        return fail(message);

    fs::path aside;
    std::string reason;
    if (!swapIn(saving, dir, aside, reason)) return fail("can't replace " + dir.string() + ": " + reason);
    // kept is filled once the swap has worked; after a failure it holds what the caller put in.
    kept.folder = dir.string();
    kept.previous.clear();
    // kept.previous stays empty for a new map, which tells restoreMapFolder to remove the folder
    // instead of putting one back.
    if (aside.empty()) return true;
    if (!keep) {
        // The new folder is already in place, so a leftover that can't be removed doesn't make the
        // save fail.
        fs::remove_all(aside, ec);
        return true;
    }
    // After an exchange the old folder lies under the working name, which the next save would
    // clear. It therefore moves to the previous name, once an older one there is gone.
    if (aside != previous) {
        fs::remove_all(previous, ec);
        fs::rename(aside, previous, ec);
    }
    kept.previous = (ec ? aside : previous).string();  // where it is, if it couldn't be renamed
    return true;
}

}  // namespace

// Characters are replaced one for one, so positions in out and text agree and the '#' test can
// look ahead in the original. "a;b" becomes "a,b", "#ff8800" stays, and "# 3" becomes "3" once the
// ends are trimmed.
std::string safeMapText(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) out[i] = ' ';
        else if (c == ';') out[i] = ',';
        else if (c == '#' && !(i + 1 < text.size() && isHexDigit(text[i + 1]))) out[i] = ' ';
    }
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Characters are dropped and not replaced, so the result stays one word: "old mill#2" becomes
// "oldmill2". Bytes from 0x80 up are kept, which leaves UTF-8 letters whole; the cast to unsigned
// is what keeps them from counting as negative. The result may be empty, and callers have to check
// for that.
std::string mapWord(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == ',' || c == ';' || c == '#') continue;
        out += c;
    }
    return out;
}

// The buffer holds even the largest float, which has 39 digits before the point. 12.50 becomes
// "12.5" and 3.00 becomes "3"; zeros before the point are kept, as the stripping stops at it, so
// 100.00 becomes "100". -0.004 prints as "-0.00" and ends as "0".
std::string formatMapNumber(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", double(value));
    std::string text = buffer;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

// Each point brings its own leading blank, so the caller writes its last word without one.
void writePointList(std::ostream& out, const std::vector<MapPoint>& points) {
    for (const MapPoint& p : points) out << " " << num(p.x) << " " << num(p.z);
    out << "\n";
}

void writeObjectLines(std::ostream& out, const std::string& key, const std::vector<MapObject>& objects) {
    // Tests the beginning only, because the key arrives padded with blanks.
    const bool tagged = key.rfind("Building", 0) == 0;  // the reader takes tags on Building lines only
    for (const MapObject& o : objects) {
        // Optional words by the values the reader will see.
        const float lift = asWritten(finiteOr(o.lift, 0.0f));
        const float scale = asWritten(finiteOr(o.scale, 1.0f));
        out << key << " = " << mapWord(o.id) << " " << num(o.x) << " " << num(o.z) << " " << deg(o.yaw);
        const bool liftOrScale = lift != 0.0f || scale != 1.0f;
        // The numbers are read by position, so pitch has to be written, even as 0, when lift or
        // scale follow. A scale of 1.5 alone gives " 0 0 1.5" after the yaw.
        if (deg(o.pitch) != "0" || liftOrScale) out << " " << deg(o.pitch);
        if (liftOrScale) out << " " << num(lift) << " " << num(scale);
        if (const std::string tag = mapWord(o.tag); tagged && !tag.empty()) out << " tag " << tag;
        out << "\n";
    }
}

bool writeMapFolder(const MapDef& map, const std::string& root, std::string& error) {
    // Filled by saveFolder and then dropped: with keep false the replaced folder is deleted, so
    // there is nothing to hand on.
    KeptMapFolder kept;
    return saveFolder(map, root, false, kept, error);
}

// The replaced folder stays on the disk until the caller passes kept to restoreMapFolder or
// dropPreviousMapFolder, or a later save of the same map clears it.
bool writeMapFolder(const MapDef& map, const std::string& root, KeptMapFolder& kept, std::string& error) {
    return saveFolder(map, root, true, kept, error);
}

bool restoreMapFolder(const KeptMapFolder& kept, std::string& error) {
    std::error_code ec;
    const fs::path dir = kept.folder;
    // The save had created the map, so undoing it means removing the folder.
    if (kept.previous.empty()) {
        fs::remove_all(dir, ec);
        if (ec) error = "can't remove " + dir.string() + ": " + ec.message();
        return !ec;
    }
    const fs::path previous = kept.previous;
    if (exchangeFolders(previous, dir)) {
        // After the exchange this path holds the newer folder, which is no longer wanted. The map
        // is already back, so an error here isn't reported.
        fs::remove_all(previous, ec);
        return true;
    }
    const fs::path saved = savingFolder(dir);
    fs::remove_all(saved, ec);
    // The newer folder is moved aside and not deleted yet, so that it can return if the old one
    // can't be put in place.
    fs::rename(dir, saved, ec);
    if (!ec) {
        fs::rename(previous, dir, ec);
        std::error_code back;
        // ec keeps the reason of the failed rename for the message, which is why this step has a
        // code of its own.
        if (ec) fs::rename(saved, dir, back);
        else fs::remove_all(saved, back);
    }
    if (ec) error = "can't put back " + previous.string() + ": " + ec.message();
    return !ec;
}

void dropPreviousMapFolder(const KeptMapFolder& kept) {
    // Errors are passed over, as a leftover folder doesn't affect the saved map. kept isn't
    // changed, so a later restoreMapFolder with it would look for a folder that is gone and report
    // an error.
    std::error_code ec;
    if (!kept.previous.empty()) fs::remove_all(kept.previous, ec);
}

}  // namespace bkn
