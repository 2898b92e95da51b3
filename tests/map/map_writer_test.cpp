/*
 * Checks that a map saved by the writer reads back as the same map, and that ids, sizes and
 * sources which can't be stored are refused with an exact message. The round trip runs from
 * richMap through writeMapFolder into a temporary folder, back through readBack, and is then
 * written once more to compare the two map.ini files. Other tests compare the written text or the
 * folder's entries directly. Ids in the sample map must be known to the Rules in MapRun, or
 * reading back fails. Tolerances follow from the rounding of numbers in the text and of heights in
 * the picture.
 */
#include "map_test_support.h"
#include "test_support.h"

#include "map/map_paths.h"
#include "map/map_writer.h"

#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bkn {
namespace {

namespace fs = std::filesystem;

// Reads root/maps/<lower id>/map.ini back through the reader.
std::string readBack(test::MapRun& run, const std::string& root, const std::string& id, MapDef& map) {
    // Returns "" on success. The result of readMapDef can be dropped because its error text is
    // empty exactly when it succeeds. The base is root and not the map's folder, since map.ini
    // names its pictures as "maps/<id>/height.png".
    std::vector<IniSection> sections;
    std::string error;
    if (!readIniFile((fs::path(root) / "maps" / toLowerCopy(id) / "map.ini").string(), sections, error)) return error;
    if (sections.size() != 1) return "expected one section";
    readMapDef(run.rules, sections[0], root, map, error);
    return error;
}

std::vector<std::string> entriesOfFolder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    // directory_iterator has no fixed order, so callers can compare with a sorted list only after
    // this.
    std::sort(names.begin(), names.end());
    return names;
}

// A map that uses nearly every kind of entry, mostly with values other than the defaults, so that
// a key lost in writing or reading shows up. A field added to the format needs a value here and a
// check in the round trip.
MapDef richMap() {
    MapDef m;
    m.id = "Fen";
    m.name = "Low Fen";
    m.description = "Wet, flat";
    m.seed = 77;
    m.widthCells = 160;
    m.depthCells = 128;
    // One vertex more than cells each way: 160 x 128 cells need 161 x 129 heights. paint2 stays
    // empty between two filled layers, so a reader that shifted layers would be noticed.
    const size_t vertices = 161 * 129;
    // Each row climbs from -3.21 to -3.21 + 160 x 0.3805 = 57.67, so the range has to be rounded
    // outward at both ends.
    for (size_t i = 0; i < vertices; ++i) m.heights.push_back(-3.21f + float(i % 161) * 0.3805f);
    m.paint1.assign(vertices, 0x11223344u);
    m.paint3.assign(vertices, 0x80000000u);
    m.sky = "ClearDay";
    m.weather = "Rain";
    m.light = MapLight::Night;
    m.sunElevation = 40.0f;
    m.sunBearing = 300.5f;
    m.townStyle = "Northern";
    m.shore[0] = 1.5f, m.shore[1] = 0.5f, m.shore[2] = 2.0f, m.shore[3] = 0.25f;
    m.hidden = true;
    m.defaultMap = true;
    m.border = false;
    m.teams = "12";
    m.starts = {{10, 10}, {200.5f, 100}};
    m.players = 2;
    m.caches = {{50, 50, 1500}};
    // The values after the id are x, z, yaw, pitch, lift, scale and tag. The first building sets
    // them all; the second has the defaults, which the writer may leave out of the line.
    m.buildings = {{"CivChurch", 20, 20, 0.5f, 0.1f, 1.5f, 2.0f, "HQ"}, {"CivChurch", 30, 30, 0, 0, 0, 1, ""}};
    m.decor = {{"TreeOak", 5, 5, 1.0f, 0, 0, 1.0f, ""}};
    m.roads = {{"TreeOak", 6, 6, 0, 0.2f, 0, 1, ""}};
    MapUnit tank;
    tank.player = -1;
    tank.id = "Tank";
    tank.x = 100, tank.z = 60, tank.heading = 1.0f, tank.tag = "Guard", tank.hp = 250, tank.immobile = true;
    MapUnit depot;
    // Depot is a building in MapRun's rules, so the units list holds both kinds and isUnit = false
    // has to come back.
    depot.player = 1, depot.id = "Depot", depot.isUnit = false, depot.x = 80, depot.z = 40, depot.nopower = true;
    m.units = {tank, depot};
    m.towns = {{"Old Mill", 60, 60, 80, 150}};
    m.stations = {{"North End", 70, 70, 100, 200}, {"Halt", 72, 70, 90, -1}};
    RoadPath road;
    road.kind = RoadKind::Dual;
    road.lanes = 2;
    road.material = BridgeMaterial::Concrete;
    road.lights = "Town";
    road.fixed = true;
    road.points = {{0, 10}, {100, 10}, {200, 20}};
    SpanProfile span;
    span.from = 10, span.to = 30, span.deckFrom = 2, span.deckTo = 2.5f, span.level = true;
    road.spans.push_back(span);
    // A span whose ends were moved keeps the original ones in the authored fields. Those are what
    // goes to the file: 40 to 60 here, not 5 to 30.
    SpanProfile moved = span;
    moved.extended = true;
    moved.from = 5, moved.authoredFrom = 40, moved.authoredTo = 60, moved.authoredDeckFrom = 1,
    moved.authoredDeckTo = 1, moved.level = false;
    road.spans.push_back(moved);
    m.roadPaths = {road};
    RoadPath rail;
    rail.kind = RoadKind::RailElectric;
    rail.points = {{0, 100}, {250, 100}};
    m.roadPaths.push_back(rail);
    m.farms = {{EdgeKind::Wall, {{0, 0}, {40, 0}, {40, 40}}}};
    MapField wheat;
    wheat.crop = "Wheat", wheat.x = 100, wheat.z = 50, wheat.halfLength = 30, wheat.halfWidth = 12,
    wheat.angle = 0.7f, wheat.variation = 9, wheat.trackOtherSide = true;
    wheat.cut[0] = 70, wheat.cut[1] = 30, wheat.cut[2] = 130, wheat.cut[3] = 70;
    MapField barley;
    barley.crop = "Barley", barley.x = 150, barley.z = 50;
    // This field is given by an outline and has no cut, while the wheat has a cut and no outline,
    // so both forms go through the file.
    barley.shape = {{140, 40}, {160, 40}, {150, 60}};
    m.fields = {wheat, barley};
    MapCity city;
    city.plot = "Shops", city.x = 90, city.z = 90, city.heading = 1.5f, city.roof = 2.5f, city.color = 7,
    city.roofColor = 200, city.style = -3;
    // A tower beyond the reader's range is written at its edge, so the line reads back.
    MapCity tower = city;
    tower.eaves = 1e6f, tower.roof = 1e38f;
    m.cities = {city, tower};
    MapLot lot;
    // A single high bit, 32768, checks that the mask isn't narrowed or rounded like a measured
    // number.
    lot.x = 90, lot.z = 90, lot.garden = 1, lot.left = 3, lot.without = 1u << 15;
    m.lots = {lot};
    MapArea area;
    // One edge for each side of the triangle, including None; gate = -1 must survive as a negative
    // number.
    area.kind = AreaKind::Courtyard, area.points = {{0, 0}, {10, 0}, {10, 10}}, area.edges = {EdgeKind::Hedge, EdgeKind::Wall, EdgeKind::None}, area.gate = -1,
    area.props = 2, area.without = 3;
    m.areas = {area};
    MapBoundary fence;
    fence.kind = BoundaryKind::ChainLink, fence.height = 2.4f, fence.points = {{1, 1}, {20, 1}};
    m.boundaries = {fence};
    m.powerLines = {{"WoodPole", {{10, 120}, {50, 120}}}};
    RiverDef river;
    river.width = 12;
    // River points are x, level, z, with the water level in the middle, unlike the x, z pairs of
    // the other lines.
    river.points = {{0, 3, 50}, {100, 2.5f, 55}};
    m.rivers = {river};
    m.lakes = {{30, 110, -1}};
    m.ambiences = {{"AmbienceWind", 40, 40, 30}};
    m.townClearance = 40;
    m.districts = false;
    return m;
}

// ASSERT_EQ needs a void function and leaves only this one, so after a size mismatch the calling
// test goes on. The tolerance 0.005 is the most that rounding to two decimals can move a value.
void expectPoints(const std::vector<MapPoint>& a, const std::vector<MapPoint>& b, const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 0.005f) << what;
        EXPECT_NEAR(a[i].z, b[i].z, 0.005f) << what;
    }
}

// The file holds degrees. 0.5 radians is 28.648 degrees; written as 28.65 it reads back as
// 0.50004, well within this bound.
constexpr float kAngle = 0.0002f;  // 0.01 degree

TEST(MapWriter, RoundTripKeepsEverything) {
    const test::TempDir dir;
    const MapDef m = richMap();
    std::string error;
    ASSERT_TRUE(writeMapFolder(m, dir.str(), error)) << error;
    test::MapRun run;
    MapDef r;
    ASSERT_EQ(readBack(run, dir.str(), m.id, r), "");

    EXPECT_EQ(r.id, m.id);
    EXPECT_EQ(r.name, m.name);
    EXPECT_EQ(r.description, m.description);
    EXPECT_EQ(r.seed, m.seed);
    EXPECT_EQ(r.widthCells, 160);
    EXPECT_EQ(r.depthCells, 128);
    ASSERT_EQ(r.heights.size(), m.heights.size());
    // Heights are stored as 16-bit steps between the rounded ends -3.3 and 57.7. A step is 61 /
    // 65535 = 0.00093 m, and rounding to the nearest one is off by half of that at most.
    for (size_t i = 0; i < m.heights.size(); ++i) ASSERT_NEAR(r.heights[i], m.heights[i], 0.001f) << i;
    EXPECT_EQ(r.paint1, m.paint1);
    EXPECT_TRUE(r.paint2.empty());
    EXPECT_EQ(r.paint3, m.paint3);
    EXPECT_EQ(r.sky, m.sky);
    EXPECT_EQ(r.weather, m.weather);
    EXPECT_EQ(r.light, MapLight::Night);
    EXPECT_NEAR(r.sunBearing, 300.5f, 0.005f);
    EXPECT_EQ(r.townStyle, m.townStyle);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.shore[i], m.shore[i], 0.005f);
    EXPECT_TRUE(r.hidden && r.defaultMap && !r.border && !r.districts);
    EXPECT_EQ(r.teams, "12");
    EXPECT_FLOAT_EQ(r.townClearance, 40.0f);
    expectPoints(r.starts, m.starts, "starts");
    ASSERT_EQ(r.caches.size(), 1u);
    EXPECT_EQ(r.caches[0].amount, 1500);

    ASSERT_EQ(r.buildings.size(), 2u);
    EXPECT_EQ(r.buildings[0].tag, "HQ");
    // Angles can't be compared exactly because they go from radians to rounded degrees and back.
    EXPECT_NEAR(r.buildings[0].yaw, 0.5f, kAngle);
    EXPECT_NEAR(r.buildings[0].pitch, 0.1f, kAngle);
    EXPECT_FLOAT_EQ(r.buildings[0].lift, 1.5f);
    EXPECT_FLOAT_EQ(r.buildings[0].scale, 2.0f);
    EXPECT_FLOAT_EQ(r.buildings[1].scale, 1.0f);
    EXPECT_NEAR(r.roads[0].pitch, 0.2f, kAngle);
    EXPECT_NEAR(r.decor[0].yaw, 1.0f, kAngle);

    ASSERT_EQ(r.units.size(), 2u);
    EXPECT_EQ(r.units[0].player, -1);
    EXPECT_EQ(r.units[0].tag, "Guard");
    EXPECT_FLOAT_EQ(r.units[0].hp, 250.0f);
    EXPECT_TRUE(r.units[0].immobile);
    EXPECT_NEAR(r.units[0].heading, 1.0f, kAngle);
    EXPECT_FALSE(r.units[1].isUnit);
    EXPECT_TRUE(r.units[1].nopower);
    EXPECT_EQ(r.units[1].player, 1);

    EXPECT_EQ(r.towns[0].name, "Old Mill");
    EXPECT_EQ(r.towns[0].income, 150);
    EXPECT_EQ(r.stations[0].delivery, 200);
    EXPECT_EQ(r.stations[1].delivery, -1);

    ASSERT_EQ(r.roadPaths.size(), 2u);
    const RoadPath& road = r.roadPaths[0];
    EXPECT_EQ(road.kind, RoadKind::Dual);
    EXPECT_EQ(road.lanes, 2);
    EXPECT_EQ(road.material, BridgeMaterial::Concrete);
    EXPECT_EQ(road.lights, "Town");
    EXPECT_TRUE(road.fixed);
    expectPoints(road.points, m.roadPaths[0].points, "road");
    ASSERT_EQ(road.spans.size(), 2u);
    // The first span isn't extended, so its own ends and the level flag come back as they were.
    EXPECT_TRUE(road.spans[0].level);
    EXPECT_FLOAT_EQ(road.spans[0].deckTo, 2.5f);
    EXPECT_FLOAT_EQ(road.spans[1].from, 40.0f);  // the authored ends of a moved span
    EXPECT_FLOAT_EQ(road.spans[1].to, 60.0f);
    // The file keeps only the authored ends, so the span reads back as one that was not moved.
    EXPECT_FALSE(road.spans[1].extended);
    EXPECT_EQ(r.roadPaths[1].kind, RoadKind::RailElectric);
    // The rail sets no material; Stone is what an unset one reads back as.
    EXPECT_EQ(r.roadPaths[1].material, BridgeMaterial::Stone);

    EXPECT_EQ(r.farms[0].edge, EdgeKind::Wall);
    expectPoints(r.farms[0].outline, m.farms[0].outline, "farm");
    ASSERT_EQ(r.fields.size(), 2u);
    EXPECT_FLOAT_EQ(r.fields[0].halfLength, 30.0f);
    EXPECT_FLOAT_EQ(r.fields[0].halfWidth, 12.0f);
    EXPECT_NEAR(r.fields[0].angle, 0.7f, kAngle);
    EXPECT_EQ(r.fields[0].variation, 9);
    EXPECT_TRUE(!r.fields[0].trackOneSide && r.fields[0].trackOtherSide);
    EXPECT_FLOAT_EQ(r.fields[0].cut[3], 70.0f);
    // A field without a cut reads back with zeros.
    EXPECT_FLOAT_EQ(r.fields[1].cut[2], 0.0f);
    expectPoints(r.fields[1].shape, m.fields[1].shape, "shape");
    EXPECT_EQ(r.cities[0].style, -3);
    EXPECT_EQ(r.cities[0].roofColor, 200);
    EXPECT_NEAR(r.cities[0].heading, 1.5f, kAngle);
    EXPECT_FLOAT_EQ(r.cities[0].roof, 2.5f);
    ASSERT_EQ(r.cities.size(), 2u);
    // Written as 1e6 and 1e38, both come back as the limit of 500, so these two can't be compared
    // with m.
    EXPECT_FLOAT_EQ(r.cities[1].eaves, 500.0f);
    EXPECT_FLOAT_EQ(r.cities[1].roof, 500.0f);
    ASSERT_EQ(r.lots.size(), 1u);
    // equals can be exact here because the numbers in the lot and the area are whole and lose
    // nothing in the text.
    EXPECT_TRUE(r.lots[0].equals(m.lots[0]));
    ASSERT_EQ(r.areas.size(), 1u);
    EXPECT_TRUE(r.areas[0].equals(m.areas[0]));
    EXPECT_EQ(r.boundaries[0].kind, BoundaryKind::ChainLink);
    EXPECT_FLOAT_EQ(r.boundaries[0].height, 2.4f);
    EXPECT_EQ(r.powerLines[0].kind, "WoodPole");
    expectPoints(r.powerLines[0].points, m.powerLines[0].points, "power line");
    EXPECT_FLOAT_EQ(r.rivers[0].width, 12.0f);
    EXPECT_FLOAT_EQ(r.rivers[0].points[1].level, 2.5f);
    EXPECT_FLOAT_EQ(r.rivers[0].points[1].z, 55.0f);
    EXPECT_FLOAT_EQ(r.lakes[0].level, -1.0f);
    EXPECT_EQ(r.ambiences[0].sound, "AmbienceWind");

    // Writing what was read gives the same file.
    const std::string first = test::fileBytes(dir.path() / "maps/fen/map.ini");
    const test::TempDir again;
    ASSERT_TRUE(writeMapFolder(r, again.str(), error)) << error;
    EXPECT_EQ(test::fileBytes(again.path() / "maps/fen/map.ini"), first);
}

TEST(MapWriter, HeaderLinesAndSizes) {
    const test::TempDir dir;
    MapDef m;
    m.id = "GreenValley";
    m.name = "Green Valley";
    m.stamp = true;  // 128 m reads back only on a stamp
    m.widthCells = 128;
    m.depthCells = 64;
    m.heights.assign(129 * 65, 12.34f);
    std::string error;
    ASSERT_TRUE(writeMapFolder(m, dir.str(), error)) << error;
    const fs::path folder = dir.path() / "maps" / "greenvalley";
    // The whole file is compared, so a change to a key, its padding or the order of lines shows up
    // here. Size is in metres at 2 m a cell: 128 x 64 cells give 256 128.
    EXPECT_EQ(test::fileBytes(folder / "map.ini"),
              "; Made with the map editor (quillmoor-editor GreenValley). The editor rewrites this\n"
              "; file when it saves; positions are metres, angles degrees.\n"
              "[Map GreenValley]\n"
              "Name        = Green Valley\n"
              "Stamp       = yes  ; a copied region (map editor stamp)\n"
              "Seed        = 1962\n"
              "Size        = 256 128\n"
              "Border      = yes\n"
              "Heightmap   = maps/greenvalley/height.png\n"
              "HeightMin   = 12.3\n"
              "HeightMax   = 12.4\n");
    int w = 0, h = 0, n = 0;
    stbi_us* samples = stbi_load_16((folder / "height.png").string().c_str(), &w, &h, &n, 1);
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(w, 129);
    EXPECT_EQ(h, 65);
    // The height 12.34 lies 0.04 above HeightMin in a range of 0.1, which is 0.4 x 65535 = 26214.
    EXPECT_EQ(samples[0], 26214);
    stbi_image_free(samples);

    m.heights.assign(129 * 65, -3.21f);
    // One high vertex is enough to set the range. Both ends round away from the heights, -3.21 to
    // -3.3 and 45.67 to 45.7, so no height falls outside.
    m.heights[5] = 45.67f;
    ASSERT_TRUE(writeMapFolder(m, dir.str(), error)) << error;
    const std::string text = test::fileBytes(folder / "map.ini");
    EXPECT_NE(text.find("HeightMin   = -3.3\nHeightMax   = 45.7\n"), std::string::npos) << text;

    // A height grid of the wrong size can't be written.
    m.heights.pop_back();
    EXPECT_FALSE(writeMapFolder(m, dir.str(), error));
    EXPECT_EQ(error, "can't write " + (folder / "height.png").string() + ": the map holds 8384 heights, not 129 x 65");

    // Nor a paint layer of the wrong size; the folder stays as the last save left it.
    const std::string before = test::fileBytes(folder / "map.ini");
    // The height grid is whole again, so the short paint layer is the only reason left to refuse.
    m.heights.push_back(0.0f);
    m.paint2.assign(129 * 65 - 1, 0);
    EXPECT_FALSE(writeMapFolder(m, dir.str(), error));
    EXPECT_EQ(error, "can't write " + (folder / "paint2.png").string() + ": the layer holds 8384 colours, not 129 x 65");
    EXPECT_EQ(test::fileBytes(folder / "map.ini"), before);
    EXPECT_FALSE(fs::exists(folder / "paint2.png"));
}

// Numbers have at most two decimals, without trailing zeros or an exponent. A small negative that
// rounds to nothing must be "0", not "-0".
TEST(MapWriter, NumbersAndOptionalWords) {
    EXPECT_EQ(formatMapNumber(3.0f), "3");
    EXPECT_EQ(formatMapNumber(12.345678f), "12.35");
    EXPECT_EQ(formatMapNumber(1.5f), "1.5");
    EXPECT_EQ(formatMapNumber(-0.004f), "0");
    EXPECT_EQ(formatMapNumber(1.0e7f), "10000000");

    std::ostringstream out;
    // A scale that is not a number is written as the default, and only Building lines carry tags.
    writeObjectLines(out, "Decor      ",
                     {{"A", 1, 2, 0, 0, 0, 1, ""}, {"B", 1, 2, 0, 0, 0.5f, 1, ""}, {"C", 1, 2, 0, 0, 0, NAN, "t"}});
    // The pitch that is not a number becomes 0 and the infinite scale becomes 1; as defaults, both
    // are then left out. The tag loses its space because spaces separate the words of a line.
    writeObjectLines(out, "Building   ", {{"D", 1, 2, 0, NAN, 0, INFINITY, "north gate"}});
    // Pitch, lift and scale are left out together when all have their defaults. B has a lift of
    // 0.5, so its pitch 0 and scale 1 are written as well to keep the positions right. C loses its
    // tag "t" because it is a Decor line.
    EXPECT_EQ(out.str(),
              "Decor       = A 1 2 0\n"
              "Decor       = B 1 2 0 0 0.5 1\n"
              "Decor       = C 1 2 0\n"
              "Building    = D 1 2 0 tag northgate\n");
}

TEST(MapWriter, CopiesPicturesUnlessAlreadyThere) {
    const test::TempDir dir;
    const std::string source = dir.write("photo.JPG", "jpeg bytes");
    MapDef m;
    m.id = "Fen";
    m.picture = source;
    m.aerial = source;
    std::string error;
    ASSERT_TRUE(writeMapFolder(m, dir.str(), error)) << error;
    // The loading picture keeps the spelling of its source's ending, while the same source becomes
    // aerial.jpg in lower case as the aerial photo.
    EXPECT_EQ(test::fileBytes(dir.path() / "maps/fen/picture.JPG"), "jpeg bytes");
    EXPECT_EQ(test::fileBytes(dir.path() / "maps/fen/aerial.jpg"), "jpeg bytes");
    const std::string ini = test::fileBytes(dir.path() / "maps/fen/map.ini");
    EXPECT_NE(ini.find("Picture     = maps/fen/picture.JPG\n"), std::string::npos);
    // The test sets no cover, so 4 is the default, written along with the photo.
    EXPECT_NE(ini.find("Aerial      = maps/fen/aerial.jpg\nAerialCover = 4\n"), std::string::npos);

    // The source is now a file in the folder being replaced, so it has to be read before the old
    // folder goes away.
    m.picture = (dir.path() / "maps/fen/picture.JPG").string();  // saving over itself
    ASSERT_TRUE(writeMapFolder(m, dir.str(), error)) << error;
    EXPECT_EQ(test::fileBytes(dir.path() / "maps/fen/picture.JPG"), "jpeg bytes");

    m.picture = (dir.path() / "gone.png").string();
    EXPECT_FALSE(writeMapFolder(m, dir.str(), error));
    // Only the start of the message is compared; the reason after it is the system's own text.
    EXPECT_EQ(error.rfind("can't copy the loading picture " + m.picture + ": ", 0), 0u) << error;
}

// Saved under a new id, a map keeps its outskirts: the file and the pictures it
// names come along byte for byte. Names that leave the file's folder, or that
// the writer writes itself, are not carried.
TEST(MapWriter, SaveAsCarriesTheOutskirtsFileAndItsPictures) {
    const test::TempDir dir;
    dir.write("secret.txt", "not the map's");
    // The explicit length keeps the zero byte in the middle: 19 characters and the literal's own
    // terminator make 20. A copy that treated the file as text ending at a zero would lose the
    // rest.
    const std::string height = std::string("\x89PNG height \0 bytes", 20);
    dir.write("maps/fen/outer-height.png", height);
    dir.write("maps/fen/land/paint.png", "paint bytes");
    // Has the name of a file the writer makes itself; its bytes tell below whether the old picture
    // was carried over by mistake.
    dir.write("maps/fen/height.png", "old height");
    // Both sections name the same two files, so copying a file already copied must not fail the
    // save. land/paint.png also needs its subfolder made.
    const std::string outerText =
        "[Outer]\nExtent = 500\nHeightmap = outer-height.png\nPaint = land/paint.png\n"
        "[Outer]\nExtent = 600\nHeightmap = outer-height.png\nPaint = land/paint.png\n";
    const std::string outer = dir.write("maps/fen/outer.ini", outerText);
    MapDef m;
    m.id = "Marsh";
    // The depth isn't set, and 129 x 129 heights are accepted: an unset depth counts as the width.
    m.widthCells = 128;
    m.heights.assign(129 * 129, 1.0f);
    m.outer = outer;
    std::string error;
    ASSERT_TRUE(writeMapFolder(m, dir.str(), error)) << error;
    EXPECT_EQ(test::fileBytes(dir.path() / "maps/marsh/outer.ini"), outerText);
    EXPECT_EQ(test::fileBytes(dir.path() / "maps/marsh/outer-height.png"), height);
    EXPECT_EQ(test::fileBytes(dir.path() / "maps/marsh/land/paint.png"), "paint bytes");

    // Saved again over itself, nothing is lost.
    m.outer = (dir.path() / "maps/marsh/outer.ini").string();
    ASSERT_TRUE(writeMapFolder(m, dir.str(), error)) << error;
    EXPECT_EQ(test::fileBytes(dir.path() / "maps/marsh/outer-height.png"), height);
    EXPECT_EQ(test::fileBytes(dir.path() / "maps/marsh/land/paint.png"), "paint bytes");

    struct Case {
        std::string heightmap;
        const char* why;
    };
    // None of these stops the save. The outskirts file is still copied as it is, and only the
    // picture it names is left behind.
    const Case refused[] = {
        {"../../secret.txt", "climbs out of the folder"},
        {(dir.path() / "secret.txt").string(), "an absolute path"},
        {"height.png", "the map's own height picture"},
        {"missing.png", "not there"},
    };
    for (const Case& c : refused) {
        const std::string hostile = dir.write("maps/fen/outer.ini", std::string("[Outer]\nHeightmap = ") + c.heightmap + "\n");
        MapDef h = m;
        h.id = "Copy";
        h.outer = hostile;
        // A save keeps files it doesn't write, so without this a file carried in one case would
        // also show in the next.
        fs::remove_all(dir.path() / "maps/copy");
        ASSERT_TRUE(writeMapFolder(h, dir.str(), error)) << c.why << ": " << error;
        EXPECT_EQ(entriesOfFolder(dir.path() / "maps/copy"), (std::vector<std::string>{"height.png", "map.ini", "outer.ini"}))
            << c.why;
        // The folder has a height.png either way; the bytes show that it is the map's own and not
        // the one beside the old outskirts file.
        EXPECT_NE(test::fileBytes(dir.path() / "maps/copy/height.png"), "old height") << c.why;
    }
}

// The id becomes the folder name: anything that climbs out of "maps" is refused.
TEST(MapWriter, RefusesIdsThatAreNotOneFolderName) {
    const test::TempDir dir;
    // The id is also a word in the section header [Map id], so spaces, brackets and a semicolon,
    // which starts a comment, are refused besides path separators.
    for (const char* id : {"../../x", "a/b", "..", "", "c:x", "back\\slash", "Green Valley", ".fen", "a;b", "a#x",
                           "a,b", "[x]"}) {
        MapDef m;
        m.id = id;
        std::string error;
        EXPECT_FALSE(writeMapFolder(m, (dir.path() / "root").string(), error)) << id;
        EXPECT_EQ(error, "can't save the map: " + mapIdWordMessage(id));
    }
    // The refusal comes before any folder is made, even the root.
    EXPECT_FALSE(fs::exists(dir.path() / "root"));
    // From root/maps, "../../x" would land here, beside root.
    EXPECT_FALSE(fs::exists(dir.path() / "x"));

    MapDef bad;
    bad.id = "Zero";
    // The size is checked up front too, with a message that names the map and no file.
    bad.widthCells = 0;
    std::string error;
    EXPECT_FALSE(writeMapFolder(bad, dir.str(), error));
    EXPECT_EQ(error, "can't save the map Zero: 0 x 0 cells is not a map size");
}

// A line break in a typed name must not start a new key or section.
TEST(MapWriter, FreeTextsStayOnTheirLine) {
    const test::TempDir dir;
    MapDef m;
    m.id = "Fen";
    // Each line break character becomes one space, so "\r\n" leaves two and the bracketed text
    // stays part of the name.
    m.name = "Low\nFen\r\n[Map Evil]";
    m.towns = {{"Old\nMill", 10, 10, 50, 120}};
    std::string error;
    ASSERT_TRUE(writeMapFolder(m, dir.str(), error)) << error;
    const std::string text = test::fileBytes(dir.path() / "maps/fen/map.ini");
    EXPECT_NE(text.find("Name        = Low Fen  [Map Evil]\n"), std::string::npos) << text;
    test::MapRun run;
    MapDef r;
    // Had the break gone through, the file would hold a second section and readBack would return
    // "expected one section".
    ASSERT_EQ(readBack(run, dir.str(), "Fen", r), "");
    EXPECT_EQ(r.towns[0].name, "Old Mill");
}

TEST(MapWriter, ReportsFolderFailure) {
    const test::TempDir dir;
    dir.write("file", "x");
    MapDef m;
    m.id = "Fen";
    std::string error;
    // The root is a regular file, so no folder can be made below it. The message names the map's
    // final folder, not the parent that is in the way.
    EXPECT_FALSE(writeMapFolder(m, (dir.path() / "file").string(), error));
    EXPECT_EQ(error.rfind("can't create " + (dir.path() / "file" / "maps" / "fen").string() + ": ", 0), 0u) << error;
}

}  // namespace
}  // namespace bkn
