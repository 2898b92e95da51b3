/*
 * Checks how the reader handles a map section apart from its element lines: the header keys with
 * their defaults and limits, the pictures, the files a map may name and the id in the section
 * header. Most tests pass a body of text to MapRun::read, compare the returned message and then
 * look at the MapDef. Tests that need real files build them in a temporary folder and hand it over
 * as the folder that names are resolved against. The last test goes through parseIni and
 * Rules::loadSections instead, to show that map ids are looked up in the rules being filled.
 */
#include "map_test_support.h"
#include "test_support.h"

#include "map/height_picture.h"

#include <stb_image_write.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace bkn {
namespace {

using test::MapRun;
using test::mapMessage;

TEST(MapReader, BareSectionGivesTheDefaults) {
    MapRun run;
    MapDef map;
    map.starts.push_back({1, 1});  // the read starts from a fresh map
    EXPECT_EQ(run.read("", map), "");
    EXPECT_EQ(map.id, "Test");
    // No Name is given, so the name falls back to the id from the section header.
    EXPECT_EQ(map.name, "Test");
    EXPECT_EQ(map.widthCells, 256);
    // 0 stands for a square map, as deep as it is wide. The width of 256 cells is 512 m, at 2 m
    // per cell.
    EXPECT_EQ(map.depthCells, 0);
    EXPECT_EQ(map.seed, 1962u);
    EXPECT_EQ(map.players, 4);
    EXPECT_TRUE(map.border);
    EXPECT_TRUE(map.districts);
    EXPECT_TRUE(map.starts.empty());
    EXPECT_TRUE(map.heights.empty());
}

// Sets the header keys to values that differ from the defaults, some of them out of range, and
// expects no message for any. Light = dusk also shows that the value may be lower case.
TEST(MapReader, HeaderKeys) {
    MapRun run;
    MapDef map;
    const std::string body =
        "Name = Low Fen\nName = Second\nDescription = Flat, wet\nHidden = yes\nSize = 1024 512\nStamp = no\n"
        "Seed = 4000000000\nPlayers = 6\nBorder = no\nTeams = 1200\nSky = ClearDay\nWeather = Rain\n"
        "TownStyle = Northern\nLight = dusk\nSun = 30 -90\nAerialCover = 0.5\nShore = 1 0.5 2 -1\n"
        "TownClearance = -5\nDistricts = no\nIslands = yes\nDefault = yes\nSettlement = old line\n";
    ASSERT_EQ(run.read(body, map), "");
    // Name stands twice, and the first one counts.
    EXPECT_EQ(map.name, "Low Fen");
    EXPECT_EQ(map.description, "Flat, wet");
    EXPECT_TRUE(map.hidden);
    EXPECT_EQ(map.widthCells, 512);
    EXPECT_EQ(map.depthCells, 256);
    // 4000000000 doesn't fit a signed 32-bit number, so the seed has to be read as unsigned.
    EXPECT_EQ(map.seed, 4000000000u);
    // There are no Start lines, so Players stands as written.
    EXPECT_EQ(map.players, 6);
    EXPECT_FALSE(map.border);
    EXPECT_EQ(map.teams, "1200");
    EXPECT_EQ(map.light, MapLight::Dusk);
    EXPECT_FLOAT_EQ(map.sunElevation, 30.0f);
    // A bearing is brought into the range of a full circle: -90 + 360 = 270.
    EXPECT_FLOAT_EQ(map.sunBearing, 270.0f);
    // Values outside the range are corrected in silence: 0.5 is raised to 1 here, and the -1 in
    // Shore and the -5 of TownClearance become 0.
    EXPECT_FLOAT_EQ(map.aerialCover, 1.0f);
    EXPECT_FLOAT_EQ(map.shore[0], 1.0f);
    EXPECT_FLOAT_EQ(map.shore[3], 0.0f);
    EXPECT_FLOAT_EQ(map.townClearance, 0.0f);
    EXPECT_FALSE(map.districts);
    EXPECT_TRUE(map.islands);
    EXPECT_TRUE(map.defaultMap);
    // The extent is in metres, so the cells are doubled again: 512 x 256 cells give 1024 x 512.
    EXPECT_EQ(map.extent(), std::make_pair(1024.0f, 512.0f));
}

TEST(MapReader, HeaderMessages) {
    struct Case {
        const char* body;
        const char* key;
        const char* message;
    };
    const Case cases[] = {
        {"Size = 510", "Size", "expected a width and depth 256..8000 m, multiples of 4"},
        {"Size = 8", "Size", "expected a width and depth 256..8000 m, multiples of 4"},
        {"Size = 512 512 512", "Size", "expected a width and depth 256..8000 m, multiples of 4"},
        {"Size = 8004", "Size", "expected a width and depth 256..8000 m, multiples of 4"},
        {"Size = 6\nStamp = yes", "Size", "expected a width and depth 8..8000 m, multiples of 4"},
        {"Players = 9", "Players", "expected 2..8"},
        {"Teams = 1 2", "Teams", "expected a team digit (1..4, 0 none) per start"},
        {"Teams = 15", "Teams", "expected a team digit (1..4, 0 none) per start"},
        {"Light = Noon", "Light", "expected Day, Dusk or Night"},
        {"Sun = 95 -90", "Sun", "expected an elevation 2..89 and a compass bearing (degrees)"},
        {"Sun = 40", "Sun", "expected two numbers"},
        {"Shore = 1 2 3", "Shore", "expected 'foamDepth foamOpacity wetBand wetDarken'"},
        {"HeightMin = 3", "HeightMin", "unknown key"},
        {"Colour = red", "Colour", "unknown key"},
        {"Heightmap = nowhere.png", "Heightmap", "can't read image: ./nowhere.png"},
        {"Paint2 = nowhere.png", "Paint2", "can't read image: ./nowhere.png"},
        {"Aerial = nowhere.jpg", "Aerial", "file not found: ./nowhere.jpg"},
        {"Outer = outer.ini", "Outer", "file not found: ./outer.ini"},
    };
    for (const Case& c : cases) {
        MapRun run;
        MapDef map;
        EXPECT_EQ(run.read(c.body, map), mapMessage(2, c.key, c.message)) << c.body;
    }
    // A name longer than the file system allows is reported, not thrown.
    const std::string longName(300, 'n');
    // 300 characters is more than the 255 that common file systems allow for one name, so opening
    // it fails in the system and not just because the file is absent.
    MapRun run;
    MapDef map;
    // The end of this message is the system's own error text, so the comparison depends on the
    // platform's wording.
    EXPECT_EQ(run.read("Outer = " + longName, map),
              mapMessage(2, "Outer", "cannot open ./" + longName + ": File name too long"));
}

// A map stays usable after a message: a number out of range is held at the nearest limit, and a
// value that can't be used leaves the default.
TEST(MapReader, HeaderValuesAfterErrors) {
    MapRun run;
    MapDef map;
    // The returned message is not looked at, since all four lines are faulty and only the values
    // matter here.
    run.read("Sun = 95 -90\nPlayers = 12\nShore = 1 2 3\nLight = Noon", map);
    EXPECT_FLOAT_EQ(map.sunElevation, 89.0f);
    EXPECT_FLOAT_EQ(map.sunBearing, 270.0f);
    EXPECT_EQ(map.players, 8);
    // Three numbers where four are needed change nothing, not even the first entry, which stays at
    // -1.
    EXPECT_FLOAT_EQ(map.shore[0], -1.0f);
    EXPECT_EQ(map.light, MapLight::Day);

    // Size rounds to a whole number first; a stamp may be small wherever Stamp stands.
    EXPECT_EQ(run.read("Size = 511.6", map), "");
    // 511.6 m becomes 512 and then 256 cells. Checked before rounding, it would fail as not a
    // multiple of 4.
    EXPECT_EQ(map.widthCells, 256);
    EXPECT_EQ(run.read("Size = 8\nStamp = yes", map), "");
    EXPECT_EQ(map.widthCells, 4);
    EXPECT_EQ(run.read("Size = 1024 1024", map), "");
    // Equal width and depth are stored like a single number, with a depth of 0 for square.
    EXPECT_EQ(map.depthCells, 0);

    // Header keys are read before element lines, whatever the file order.
    EXPECT_EQ(run.read("Start = 1 1 1\nSize = 510", map),
              mapMessage(3, "Size", "expected a width and depth 256..8000 m, multiples of 4"));
}

TEST(MapReader, Pictures) {
    const test::TempDir dir;
    // A 256 m map has 129 x 129 vertices.
    std::vector<uint16_t> grey(129 * 129, 0);
    // One full pixel among zeros: 0 must come out as HeightMin and 65535 as HeightMax.
    grey[1] = 65535;
    ASSERT_TRUE(writeGrey16Png(dir.str() + "/h.png", 129, 129, grey));
    // One row too few, for the size check at the end.
    ASSERT_TRUE(writeGrey16Png(dir.str() + "/short.png", 129, 128, std::vector<uint16_t>(129 * 128)));
    std::vector<uint32_t> paint(129 * 129, 0);
    // Four different bytes, so that swapped channels would show. They are copied as bytes, which
    // keeps the order red, green, blue, alpha whatever the byte order of the machine.
    const uint8_t rgba[4] = {10, 20, 30, 40};
    std::memcpy(&paint[5], rgba, 4);
    ASSERT_TRUE(stbi_write_png((dir.str() + "/p.png").c_str(), 129, 129, 4, paint.data(), 129 * 4));

    MapRun run;
    MapDef map;
    // The picture names are resolved against the temporary folder passed as the third argument.
    ASSERT_EQ(run.read("Size = 256\nHeightmap = h.png\nHeightMin = 2\nHeightMax = 12\nPaint3 = p.png", map, dir.str()),
              "");
    ASSERT_EQ(map.heights.size(), 129u * 129u);
    EXPECT_FLOAT_EQ(map.heights[0], 2.0f);
    EXPECT_FLOAT_EQ(map.heights[1], 12.0f);
    // Giving only Paint3 must not fill another paint layer.
    EXPECT_TRUE(map.paint1.empty());
    ASSERT_EQ(map.paint3.size(), 129u * 129u);
    EXPECT_EQ(std::memcmp(&map.paint3[5], rgba, 4), 0);

    EXPECT_EQ(run.read("Size = 256\nHeightmap = short.png", map, dir.str()),
              mapMessage(3, "Heightmap", "expected 129 x 129 pixels (Size / 2 + 1)"));
    // The heights of the read before must be gone too, and not stay behind after a refused
    // picture.
    EXPECT_TRUE(map.heights.empty());
}

// A user map names files for the next save to copy: they must stay in its folder.
TEST(MapReader, UserMapFilesStayInTheirFolder) {
    const test::TempDir user;
    user.write("maps/fen/picture.jpg", "jpeg");
    // Lies in the data folder but outside maps/fen, so it is the target that no accepted row may
    // reach.
    user.write("secret.txt", "private");
    const std::string file = user.str() + "/maps/fen/map.ini";
    struct Case {
        const char* line;
        const char* message;  // empty: accepted
    };
    // Links inside the folder that lead out of it, to a file and to a folder.
    std::filesystem::create_symlink(user.path() / "secret.txt", user.path() / "maps/fen/link.jpg");
    // This link leads from the map's folder back to the top, so a path through it can leave the
    // folder or come back into it.
    std::filesystem::create_symlink(user.path(), user.path() / "maps/fen/up");
    // What counts is where a path ends once links and ".." are followed, not how it is spelled.
    // maps/fen/link.jpg looks right but ends at secret.txt, while the way through up and back to
    // picture.jpg ends inside. The folder itself is refused because it is not a file in it.
    const Case cases[] = {
        {"Picture = maps/fen/picture.jpg", ""},
        {"Picture = maps/fen/./picture.jpg", ""},
        {"Picture = maps/fen/link.jpg", "Picture: a user map's file must lie in its own folder maps/fen/, not maps/fen/link.jpg"},
        {"Aerial = maps/fen/up/secret.txt",
         "Aerial: a user map's file must lie in its own folder maps/fen/, not maps/fen/up/secret.txt"},
        {"Heightmap = maps/fen/link.jpg",
         "Heightmap: a user map's file must lie in its own folder maps/fen/, not maps/fen/link.jpg"},
        {"Heightmap = ../secret.txt", "Heightmap: a user map's file must lie in its own folder maps/fen/, not ../secret.txt"},
        {"Paint = /etc/passwd", "Paint: a user map's file must lie in its own folder maps/fen/, not /etc/passwd"},
        {"Picture = maps/fen/up/maps/fen/picture.jpg", ""},  // out and back in: the file is the folder's own
        {"Paint3 = maps/other/p.png", "Paint3: a user map's file must lie in its own folder maps/fen/, not maps/other/p.png"},
        {"Picture = maps/fen/../../secret.txt",
         "Picture: a user map's file must lie in its own folder maps/fen/, not maps/fen/../../secret.txt"},
        {"Aerial = /etc/passwd", "Aerial: a user map's file must lie in its own folder maps/fen/, not /etc/passwd"},
        {"Outer = maps/other/outer.ini",
         "Outer: a user map's file must lie in its own folder maps/fen/, not maps/other/outer.ini"},
        {"Picture = maps/fen", "Picture: a user map's file must lie in its own folder maps/fen/, not maps/fen"},
    };
    for (const Case& c : cases) {
        MapRun run;
        MapDef map;
        // The last argument, the user folder, puts the rule in force; the read after the loop
        // leaves it out.
        const std::string error = run.read(c.line, map, user.str(), file, "[Map Fen]", user.str());
        if (*c.message == '\0') {
            EXPECT_EQ(error, "") << c.line;
            // Cuts the value out of the line, from behind "= " to the end. All accepted rows use
            // Picture, so map.picture is the field to compare.
            const std::string value = std::string(c.line).substr(std::string(c.line).find("= ") + 2);
            // The path is kept as written behind the folder, including a "./" or a link, and not
            // in its resolved form.
            EXPECT_EQ(map.picture, user.str() + "/" + value) << c.line;
        } else {
            // Put together by hand, since the file and section differ from the usual ones and the
            // key is already part of the message.
            EXPECT_EQ(error, file + ":2 [Map Fen] " + c.message) << c.line;
            // A refused name must leave no path and no pixels behind for later code to use.
            EXPECT_TRUE(map.picture.empty() && map.aerial.empty() && map.outer.empty() && map.heights.empty() &&
                        map.paint1.empty() && map.paint2.empty() && map.paint3.empty())
                << c.line;
        }
    }
    // The game's own maps may name any file of the data folder.
    MapRun run;
    MapDef map;
    // The same secret.txt that is refused above is accepted when no user folder is passed.
    EXPECT_EQ(run.read("Picture = secret.txt", map, user.str()), "");
}

TEST(MapReader, IdMustBeOneFolderName) {
    for (const char* id : {"../../x", "a/b", "c:\\x", "..", "."}) {
        MapRun run;
        MapDef map;
        EXPECT_EQ(run.read("", map, ".", "maps.ini", std::string("[Map ") + id + "]"),
                  std::string("maps.ini:1 [Map ") + id + "] the map id '" + id +
                      "' can't be a folder name: use no '/', '\\' or ':', and not '.' or '..'");
    }
    MapRun run;
    MapDef map;
    // A dot or a dash inside an id is fine; only "." and ".." as the whole id are refused.
    EXPECT_EQ(run.read("", map, ".", "maps.ini", "[Map Green-Valley.2]"), "");
}

}  // namespace
}  // namespace bkn

namespace bkn {
namespace {

// The loader reads maps against the database it is filling, so a trial load
// into a scratch Rules sees the same ids as the final one.
TEST(MapReader, LoaderChecksIdsAgainstTheRulesBeingLoaded) {
    std::vector<IniSection> sections;
    std::string error;
    std::istringstream in("[Model HQ]\n[Building HQ]\n[Rules]\nStartBuilding = HQ\n"
                          "[Map LoaderForm]\nStructure = 0 HQ 10 10 0\nUnit = 0 NoSuchUnit 10 10 0\n");
    ASSERT_TRUE(parseIni(in, "maps.ini", sections, error));
    Rules trial;
    EXPECT_FALSE(Rules::loadSections(trial, sections, ".", error));
    EXPECT_EQ(error, "maps.ini:7 [Map LoaderForm] Unit: no [Unit NoSuchUnit]");
    // Section 3 is the map, after Model, Building and Rules, and its last entry is the faulty Unit
    // line.
    sections[3].entries.pop_back();
    // A new Rules, so that nothing from the failed load can help or disturb the second one.
    Rules fresh;
    EXPECT_TRUE(Rules::loadSections(fresh, sections, ".", error)) << error;
    // The one that is left is the Structure, which is kept in the units list.
    EXPECT_EQ(fresh.findMap("LoaderForm")->units.size(), 1u);
}

}  // namespace
}  // namespace bkn
