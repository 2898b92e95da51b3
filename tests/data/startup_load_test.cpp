/*
 * Loads whole data folders from disk through Rules::loadAll, with and without a user folder of
 * maps and missions beside them. Nearly all tests build a temporary folder with writeMinimalData,
 * add or spoil files in it, load, and compare the error text, the list of left-out user files or
 * the definitions that came out. A fault in the data folder makes loadAll return false, while a
 * fault in a user file only adds a message to leftOutUserFiles. Tests with user files create a
 * UserFolderScope before loadAll and keep it alive during the call.
 */
#include "data/folders.h"
#include "data/rules.h"
#include "data/startup_load.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace bkn {
namespace {

using test::TempDir;

using test::UserFolderScope;

TEST(StartupLoad, MissingRequiredFileStopsTheLoad) {
    TempDir t;
    const std::string data = test::writeMinimalData(t);
    std::filesystem::remove(data + "/zoning.ini");
    t.write("data/maps/m/map.ini", "[Map M\n");  // would fail too, but is never read
    Rules r;
    std::string error;
    EXPECT_FALSE(Rules::loadAll(r, data, error));
    // A file that can't be opened is named by its full path, while a fault inside a data file is
    // named by the bare file name, such as rules.ini.
    EXPECT_EQ(error, "cannot open " + data + "/zoning.ini");
}

// Two factions and their unit, for missions.
void writeTwoFactions(TempDir& t) {
    // Model and BuiltAt both name HQ, so this relies on the minimal data defining a model and a
    // building of that id.
    t.write("data/units.ini", "[Unit Rifle]\nModel = HQ\nBuiltAt = HQ\n");
    t.write("data/factions.ini", "[Faction Blue]\nArmyUnit = Rifle\n[Faction Red]\nArmyUnit = Rifle\n");
}

TEST(StartupLoad, DataFolderMapsAndMissionsAreReadInPathOrder) {
    TempDir t;
    const std::string data = test::writeMinimalData(t);
    t.write("data/maps/b/map.ini", "[Map Bravo]\n");
    t.write("data/maps/a/map.ini", "[Map Alpha]\n");
    t.write("data/maps/B2/map.ini", "[Map Capital]\n");  // capitals sort first
    // A folder without a map.ini is passed over: four map folders give three maps.
    t.write("data/maps/empty/readme.txt", "");
    writeTwoFactions(t);
    t.write("data/missions/one.ini", "[Mission One]\nMap = Alpha\nPlayer = Blue Human\nPlayer = Red AI\n");
    t.write("data/missions/two.INI", "[Weapons X]\n");  // not read: extension compared with case
    // Only one.ini is listed. If two.INI were read, its section would have to get past the loader
    // as well.
    EXPECT_EQ(listMissionFiles(data).size(), 1u);
    Rules r;
    std::string error;
    ASSERT_TRUE(Rules::loadAll(r, data, error)) << error;
    ASSERT_EQ(r.mapOrder.size(), 3u);
    // The order follows the folder names B2, a, b and not the map ids; 'B' is 66 and 'a' is 97
    // when compared byte by byte.
    EXPECT_EQ(r.mapOrder[0]->id, "Capital");
    EXPECT_EQ(r.mapOrder[1]->id, "Alpha");
    EXPECT_EQ(r.mapOrder[2]->id, "Bravo");
    EXPECT_EQ(r.missionOrder.size(), 1u);
    EXPECT_EQ(r.dataFolder, data);
}

TEST(StartupLoad, BrokenUserFilesAreLeftOutOneByOne) {
    TempDir t;
    const std::string data = test::writeMinimalData(t);
    t.write("data/maps/home/map.ini", "[Map Home]\n");
    UserFolderScope scope(t.str() + "/user");
    // write returns the path of the new file, which the expected messages below start with.
    const std::string unitMap = t.write("user/maps/a/map.ini", "[Map Fine]\n[Unit Tank]\n");
    const std::string copyMap = t.write("user/maps/b/map.ini", "; mine\n[Map HOME]\n");
    t.write("user/maps/c/map.ini", "[Map Mine]\nDefault = yes\n");
    const std::string badMission = t.write("user/missions/a.ini", "[Trigger Early]\n[Mission Late]\n");
    writeTwoFactions(t);
    // This mission plays on Mine, a map from the user folder, so user maps have to be loaded
    // before user missions.
    t.write("user/missions/b.ini", "[Mission Good]\nMap = Mine\nPlayer = Blue Human\nPlayer = Red AI\n");
    Rules r;
    std::string error;
    ASSERT_TRUE(Rules::loadAll(r, data, error)) << error;
    EXPECT_EQ(error, "");
    // Messages come in reading order, maps before missions and by path within each.
    const std::vector<std::string> expected = {
        unitMap + ":2: [Unit] isn't read from your own folder",
        copyMap + ":2: [Map HOME] is already map.ini:1",
        badMission + ":1 [Trigger Early] a [Trigger] belongs to the [Mission] before it in the same file",
    };
    EXPECT_EQ(r.leftOutUserFiles, expected);
    ASSERT_NE(r.findMap("Mine"), nullptr);
    EXPECT_TRUE(r.findMap("Mine")->fromUserFolder);
    // Default = yes has no effect on a map from the user folder.
    EXPECT_FALSE(r.findMap("Mine")->defaultMap);
    EXPECT_NE(r.missions.find("Good"), nullptr);
    // [Map Fine] was sound, but the bad section after it drops the whole file, not just that
    // section.
    EXPECT_EQ(r.findMap("Fine"), nullptr);
    ASSERT_EQ(r.builtInMenuMaps.size(), 1u);
    EXPECT_EQ(r.builtInMenuMaps[0]->id, "Home");
    // menuMaps holds Home and Mine; builtInMenuMaps leaves out the user's map.
    EXPECT_EQ(r.menuMaps.size(), 2u);
}

TEST(StartupLoad, LaterUserFilesSeeTheOnesKeptBeforeThem) {
    TempDir t;
    const std::string data = test::writeMinimalData(t);
    UserFolderScope scope(t.str() + "/user");
    writeTwoFactions(t);
    t.write("data/maps/k/map.ini", "[Map K]\n");
    const std::string playable = "Map = K\nPlayer = Blue Human\nPlayer = Red AI\n";
    t.write("user/missions/a.ini", "[Mission Same]\n" + playable);
    // The campaign finds Same, which was kept from a.ini, and [Trigger X] belongs to Other, the
    // mission before it in this file.
    t.write("user/missions/b.ini", "[Campaign C]\nMission = Same\n[Mission Other]\n" + playable + "[Trigger X]\n");
    // Other, the last mission of b.ini, doesn't carry over into this file, so the trigger has no
    // mission and the file is left out.
    t.write("user/missions/c.ini", "[Trigger Lost]\n");
    Rules r;
    std::string error;
    ASSERT_TRUE(Rules::loadAll(r, data, error)) << error;
    ASSERT_EQ(r.leftOutUserFiles.size(), 1u);
    EXPECT_NE(r.leftOutUserFiles[0].find("c.ini:1 [Trigger Lost]"), std::string::npos);
    EXPECT_EQ(r.campaigns.find("C")->missions.size(), 1u);
}

// Files saved by editors that start UTF-8 text with a byte-order mark read as
// without it; the mark anywhere else is text as before.
TEST(StartupLoad, AByteOrderMarkAtAFilesStartIsPassedOver) {
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        const char* file;  // below the temporary folder
        std::string text;
        std::string leftOut;  // after the user folder; empty: nothing left out
    };
    const std::string playable = "Map = K\nPlayer = Blue Human\nPlayer = Red AI\n";
    const Case cases[] = {
        {"user mission", "user/missions/m.ini", mark + "[Mission M]\n" + playable, ""},
        {"user mission with a comment first", "user/missions/m.ini", mark + "; mine\n[Mission M]\n" + playable, ""},
        {"user map", "user/maps/u/map.ini", mark + "[Map U]\n", ""},
        {"data file", "data/sky.ini", mark + "[Sky Plain]\n", ""},
        {"a key before any section", "user/missions/m.ini", mark + "Map = K\n",
         "/missions/m.ini: m.ini:1: expected 'Key = value' inside a section"},
        {"a mark on a later line", "user/missions/m.ini", "[Mission M]\n" + playable + mark + "[Trigger T]\n",
         "/missions/m.ini: m.ini:5: expected 'Key = value' inside a section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases write the same m.ini, so each gets a folder of its own.
        TempDir t;
        const std::string data = test::writeMinimalData(t);
        writeTwoFactions(t);
        t.write("data/maps/k/map.ini", "[Map K]\n");
        UserFolderScope scope(t.str() + "/user");
        t.write(c.file, c.text);
        Rules r;
        std::string error;
        ASSERT_TRUE(Rules::loadAll(r, data, error)) << error;
        if (c.leftOut.empty()) {
            EXPECT_EQ(r.leftOutUserFiles, std::vector<std::string>{});
        } else {
            EXPECT_EQ(r.leftOutUserFiles, std::vector<std::string>{t.str() + "/user" + c.leftOut});
        }
    }
    std::vector<IniSection> sections;
    std::istringstream in(mark + "[Rules]\n" + mark + "\n");
    std::string error;
    EXPECT_FALSE(parseIni(in, "rules.ini", sections, error));
    EXPECT_EQ(error, "rules.ini:2: expected 'Key = value' inside a section");
    // The section read before the faulty line stays in the list although parseIni failed.
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].type, "Rules");
}

TEST(StartupLoad, DataThatDoesNotLoadFailsEvenWithUserFiles) {
    TempDir t;
    const std::string data = test::writeMinimalData(t);
    t.write("data/rules.ini", "[Rules]\n");
    UserFolderScope scope(t.str() + "/user");
    t.write("user/maps/a/map.ini", "[Map Fine]\n");
    Rules r;
    std::string error;
    EXPECT_FALSE(Rules::loadAll(r, data, error));
    EXPECT_EQ(error, "rules.ini: no StartBuilding in [Rules] and no factions defined");
}

TEST(StartupLoad, FingerprintCoversTheDataFolderOnly) {
    TempDir t;
    const std::string data = test::writeMinimalData(t);
    // Each call loads into new Rules, so a fingerprint depends on the files alone.
    auto fingerprint = [&]() {
        Rules r;
        std::string error;
        EXPECT_TRUE(Rules::loadAll(r, data, error)) << error;
        return r.dataFingerprint;
    };
    const uint64_t base = fingerprint();
    // Comments, blank lines and spaces around names and values don't count towards the
    // fingerprint.
    t.write("data/rules.ini", "; rules, commented again\n\n[Rules]   ; same\n  StartBuilding   =   HQ  \n\n");
    EXPECT_EQ(fingerprint(), base);
    {
        UserFolderScope scope(t.str() + "/user");
        t.write("user/maps/a/map.ini", "[Map Mine]\n");
        EXPECT_EQ(fingerprint(), base);
    }
    // Letter case does count, in keys as in values, even though both spellings still load.
    t.write("data/rules.ini", "[Rules]\nstartBuilding = HQ\n");
    EXPECT_NE(fingerprint(), base);
    t.write("data/rules.ini", "[Rules]\nStartBuilding = hq\n");
    EXPECT_NE(fingerprint(), base);
}

TEST(StartupLoad, ShippedDataLoads) {
    Rules r;
    std::string error;
    EXPECT_TRUE(Rules::loadAll(r, test::shippedDataDir(), error)) << error;
}

}  // namespace
}  // namespace bkn
