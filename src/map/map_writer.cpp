#include "map/map_writer.h"

#include "map/area_options.h"
#include "map/height_picture.h"
#include "map/map_paths.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace bkn {

namespace fs = std::filesystem;

namespace {

constexpr float kRadToDeg = 57.29578f;


template <size_t N>
const char* wordOf(const char* const (&table)[N], int32_t value) {
    return table[(value >= 0 && size_t(value) < N) ? size_t(value) : 0];
}

// Key left-justified in 12 characters, then "= ".
std::string key(const char* name) {
    std::string text = name;
    if (text.size() < 12) text.resize(12, ' ');
    else text += ' ';
    return text + "= ";
}

std::string num(float value) { return formatMapNumber(value); }

// A free text on one line: a line break typed into a name would start a new key
// or section in map.ini.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}
std::string deg(float radians) { return formatMapNumber(radians * kRadToDeg); }

// Copies source over destination unless they already are one file.
bool copyInto(const std::string& source, const fs::path& destination, std::error_code& ec) {
    std::error_code sameError;
    if (fs::equivalent(source, destination, sameError) && !sameError) return true;
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

void writeHeader(std::ostream& out, const MapDef& map, const std::string& prefix, float lo, float hi,
                 const bool paintWritten[3], const std::string& pictureName) {
    out << "; Made with the map editor (QuillmoorEditor.exe " << map.id << "). The editor rewrites this\n";
    out << "; file when it saves; positions are metres, angles degrees.\n";
    out << "[Map " << map.id << "]\n";
    out << key("Name") << oneLine(map.name) << "\n";
    if (!map.description.empty()) out << key("Description") << oneLine(map.description) << "\n";
    if (map.hidden) out << key("Hidden") << "yes  ; work in progress: not in the game's map lists\n";
    if (map.stamp) out << key("Stamp") << "yes  ; a copied region (map editor stamp)\n";
    if (map.defaultMap)
        out << key("Default") << "yes  ; listed first: behind the menu, and the default skirmish map\n";
    if (!map.weather.empty()) out << key("Weather") << map.weather << "\n";
    if (!map.townStyle.empty()) out << key("TownStyle") << map.townStyle << "\n";
    if (map.light != 0) out << key("Light") << (map.light == 1 ? "Dusk" : "Night") << "\n";
    if (map.sunElevation >= 0.0f)
        out << key("Sun") << num(map.sunElevation) << " " << num(map.sunBearing)
            << "  ; elevation, compass bearing (degrees)\n";
    if (map.shore[0] >= 0.0f)
        out << key("Shore") << num(map.shore[0]) << " " << num(map.shore[1]) << " " << num(map.shore[2]) << " "
            << num(map.shore[3]) << "  ; foam reach (m of depth), foam opacity, wet band (m), wet darkening\n";
    if (!map.sky.empty()) out << key("Sky") << map.sky << "\n";
    out << key("Seed") << map.seed << "\n";
    out << key("Size") << 2 * map.widthCells;
    if (map.depthCells > 0) out << " " << 2 * map.depthCells;
    out << "\n";
    out << key("Border") << (map.border ? "yes" : "no") << "\n";
    if (!map.teams.empty()) out << key("Teams") << map.teams << "  ; each start's team by default\n";
    if (map.townClearance > 0.0f)
        out << key("TownClearance") << num(map.townClearance) << "  ; m its zoned buildings keep from the starts\n";
    if (!map.districts) out << key("Districts") << "no  ; only the Town zones and stations below are capture points\n";
    if (!map.heights.empty()) {
        out << key("Heightmap") << prefix << "height.png\n";
        out << key("HeightMin") << num(lo) << "\n";
        out << key("HeightMax") << num(hi) << "\n";
    }
    if (paintWritten[0]) out << key("Paint") << prefix << "paint.png\n";
    if (paintWritten[1]) out << key("Paint2") << prefix << "paint2.png\n";
    if (paintWritten[2]) out << key("Paint3") << prefix << "paint3.png\n";
    if (!map.aerial.empty()) {
        out << key("Aerial") << prefix << "aerial.jpg\n";
        out << key("AerialCover") << num(map.aerialCover) << "\n";
    }
    if (!map.picture.empty()) out << key("Picture") << prefix << pictureName << "\n";
    if (!map.outer.empty())
        out << key("Outer") << prefix << "outer.ini  ; the real country beyond the edge (mapimport.py --outer)\n";
}

void writeElements(std::ostream& out, const MapDef& map) {
    for (const MapPoint& p : map.starts) out << key("Start") << num(p.x) << " " << num(p.z) << "\n";
    for (const MapCache& c : map.caches) out << key("Cache") << num(c.x) << " " << num(c.z) << " " << c.amount << "\n";
    for (const MapTown& t : map.towns)
        out << key("Town") << num(t.x) << " " << num(t.z) << " " << num(t.radius) << " " << t.income << " " << oneLine(t.name)
            << "\n";
    for (const MapStation& s : map.stations) {
        out << key("Station") << num(s.x) << " " << num(s.z) << " " << s.income << " " << oneLine(s.name);
        if (s.delivery >= 0) out << " delivery " << s.delivery;
        out << "\n";
    }
    for (const RoadPath& road : map.roadPaths) {
        out << key("RoadPath") << wordOf(kRoadKinds, int32_t(road.kind));
        if (road.lanes > 0) out << road.lanes;
        out << " " << wordOf(kMaterials, int32_t(road.material));
        if (!road.lights.empty()) out << " Lights=" << road.lights;
        if (road.fixed) out << " Fixed";
        writePointList(out, road.points);
    }
    for (size_t r = 0; r < map.roadPaths.size(); ++r) {
        for (const SpanProfile& s : map.roadPaths[r].spans) {
            const bool authored = s.extended;
            out << key("Bridge") << r << " " << num(authored ? s.authoredFrom : s.from) << " "
                << num(authored ? s.authoredTo : s.to) << " " << num(authored ? s.authoredDeckFrom : s.deckFrom) << " "
                << num(authored ? s.authoredDeckTo : s.deckTo);
            if (s.level) out << " level";
            out << "\n";
        }
    }
    for (const MapFarm& farm : map.farms) {
        out << key("Farm") << wordOf(kEdges, farm.edge);
        writePointList(out, farm.outline);
    }
    for (const MapField& f : map.fields) {
        out << key("Field") << f.crop << " " << num(f.x) << " " << num(f.z) << " " << num(f.halfLength * 2.0f) << " "
            << num(f.halfWidth * 2.0f) << " " << deg(f.angle) << " " << int(f.variation) << " "
            << (2 * int(f.trackOtherSide) + int(f.trackOneSide));
        if (f.cut[2] > f.cut[0])
            out << " " << num(f.cut[0]) << " " << num(f.cut[1]) << " " << num(f.cut[2]) << " " << num(f.cut[3]);
        out << "\n";
    }
    for (size_t i = 0; i < map.fields.size(); ++i) {
        if (map.fields[i].shape.size() < 3) continue;
        out << key("FieldShape") << i;
        writePointList(out, map.fields[i].shape);
    }
    for (const MapCity& c : map.cities) {
        out << key("City") << c.plot << " " << num(c.x) << " " << num(c.z) << " " << num(c.frontage) << " "
            << num(c.depth) << " " << deg(c.heading) << " " << num(c.eaves) << " " << num(c.roof) << " "
            << int(c.color) << " " << int(c.roofColor);
        if (c.style != 0) out << " style " << c.style;
        out << "\n";
    }
    for (const MapLot& lot : map.lots) out << key("Lot") << formatLotOptions(lot) << "\n";
    for (const MapArea& area : map.areas) out << key("Area") << formatAreaOptions(area) << "\n";
    for (const MapBoundary& b : map.boundaries) out << key("Boundary") << formatBoundaryOptions(b) << "\n";
    for (const RiverDef& river : map.rivers) {
        out << key("River") << num(river.width);
        for (const RiverPoint& p : river.points) out << " " << num(p.x) << " " << num(p.z) << " " << num(p.level);
        out << "\n";
    }
    for (const MapAmbience& a : map.ambiences)
        out << key("Ambience") << a.sound << " " << num(a.x) << " " << num(a.z) << " " << num(a.radius) << "\n";
    for (const MapLake& lake : map.lakes)
        out << key("Lake") << num(lake.x) << " " << num(lake.z) << " " << num(lake.level) << "\n";
    for (const MapPowerLine& line : map.powerLines) {
        out << key("PowerLine") << line.kind;
        writePointList(out, line.points);
    }
    writeObjectLines(out, "Building   ", map.buildings);
    for (const MapUnit& u : map.units) {
        out << key(u.isUnit ? "Unit" : "Structure");
        if (u.player < 0) out << "hostile";
        else out << u.player;
        out << " " << u.id << " " << num(u.x) << " " << num(u.z) << " " << deg(u.heading);
        if (!u.tag.empty()) out << " tag " << u.tag;
        if (u.hp > 0.0f) out << " hp " << num(u.hp);
        if (u.immobile) out << " immobile";
        if (u.nopower) out << " nopower";
        out << "\n";
    }
    writeObjectLines(out, "Road       ", map.roads);
    writeObjectLines(out, "Decor      ", map.decor);
}

}  // namespace

std::string formatMapNumber(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", double(value));
    std::string text = buffer;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

void writePointList(std::ostream& out, const std::vector<MapPoint>& points) {
    for (const MapPoint& p : points) out << " " << num(p.x) << " " << num(p.z);
    out << "\n";
}

void writeObjectLines(std::ostream& out, const std::string& key, const std::vector<MapObject>& objects) {
    for (const MapObject& o : objects) {
        out << key << " = " << o.id << " " << num(o.x) << " " << num(o.z) << " " << deg(o.yaw);
        const bool liftOrScale = !(o.lift == 0.0f) || !(o.scale == 1.0f);
        if (!(o.pitch == 0.0f) || liftOrScale) out << " " << deg(o.pitch);
        if (liftOrScale) out << " " << num(o.lift) << " " << num(o.scale);
        if (!o.tag.empty()) out << " tag " << o.tag;
        out << "\n";
    }
}

bool writeMapFolder(const MapDef& map, const std::string& root, std::string& error) {
    // The id becomes a folder name: refuse anything that would land outside "maps".
    if (!isSafeMapId(map.id)) {
        error = "can't save the map: " + unsafeMapIdMessage(map.id);
        return false;
    }
    if (map.widthCells < 4 || map.widthCells > 4000 || map.depthCells < 0 || map.depthCells > 4000) {
        error = "can't save the map " + map.id + ": " + std::to_string(map.widthCells) + " x " +
                std::to_string(map.depthCells) + " cells is not a map size";
        return false;
    }
    const fs::path dir = fs::path(root) / "maps" / toLowerCopy(map.id);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "can't create " + dir.string() + ": " + ec.message();
        return false;
    }
    const int width = map.gridColumns();
    const int height = map.gridRows();
    const size_t vertices = size_t(width) * size_t(height);
    const std::string prefix = mapFolderPrefix(map.id);

    float lo = 0.0f, hi = 1.0f;
    if (!map.heights.empty()) {
        const std::string path = (dir / "height.png").string();
        if (map.heights.size() != vertices) {
            error = "can't write " + path + ": the map holds " + std::to_string(map.heights.size()) +
                    " heights, not " + std::to_string(width) + " x " + std::to_string(height);
            return false;
        }
        const auto [mn, mx] = std::minmax_element(map.heights.begin(), map.heights.end());
        lo = std::floor(*mn * 10.0f) / 10.0f;
        hi = std::max(lo + 0.1f, std::ceil(*mx * 10.0f) / 10.0f);
        std::vector<uint16_t> samples(vertices);
        for (size_t i = 0; i < vertices; ++i) {
            const float t = std::clamp((map.heights[i] - lo) / (hi - lo), 0.0f, 1.0f) * 65535.0f;
            samples[i] = uint16_t(std::nearbyint(t));
        }
        if (!writeGrey16Png(path, width, height, samples)) {
            error = "can't write " + path;
            return false;
        }
    }

    // A layer of the wrong size is left out, and so is its Paint line: a line
    // without its picture would read back a stale picture or fail.
    const std::vector<uint32_t>* layers[3] = {&map.paint1, &map.paint2, &map.paint3};
    const char* names[3] = {"paint.png", "paint2.png", "paint3.png"};
    bool paintWritten[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        if (layers[i]->size() != vertices) continue;
        const std::string path = (dir / names[i]).string();
        if (!stbi_write_png(path.c_str(), width, height, 4, layers[i]->data(), width * 4)) {
            error = "can't write " + path;
            return false;
        }
        paintWritten[i] = true;
    }

    std::string pictureName;
    if (!map.picture.empty()) {
        pictureName = "picture" + fs::path(map.picture).extension().string();
        if (!copyInto(map.picture, dir / pictureName, ec)) {
            error = "can't copy the loading picture " + map.picture + ": " + ec.message();
            return false;
        }
    }
    if (!map.aerial.empty() && !copyInto(map.aerial, dir / "aerial.jpg", ec)) {
        error = "can't copy the aerial photo " + map.aerial + ": " + ec.message();
        return false;
    }

    const std::string iniPath = (dir / "map.ini").string();
    std::ofstream out(iniPath, std::ios::trunc);
    if (!out) {
        error = "can't write " + iniPath;
        return false;
    }
    writeHeader(out, map, prefix, lo, hi, paintWritten, pictureName);
    writeElements(out, map);
    if (!out) {
        error = "can't write " + iniPath;
        return false;
    }
    return true;
}

}  // namespace bkn
