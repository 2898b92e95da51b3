/*
 * Covers the settings file as text and on disk. settingsText writes a UserSettings record and
 * readSettingsText reads one back, putting lines it cannot read into a list of problems and going
 * on. loadSettingsFile and saveSettingsFile add the file handling; a save writes to the path with
 * ".tmp" added and then replaces the old file. Records are largely compared through their written
 * text, which covers the stored fields in one string. Tests on disk share a fixture that must set
 * the preference folder before a path is asked for.
 */
#include "frontend/pref_paths.h"
#include "frontend/user_settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace bkn {
namespace {

namespace fs = std::filesystem;

// Every test keeps its preference folder in a temporary folder of its own.
class SettingsFile : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture, and with it a new dir, for each test before this runs. From
    // here on the path functions answer with paths inside it.
    void SetUp() override { setPrefFolder(dir.str()); }
    // The preference folder is global and outlives the fixture, so a later test in the same
    // process would otherwise still be given this test's folder.
    void TearDown() override { setPrefFolder(""); }

    // Binary mode returns the bytes as they are on disk, so they can be compared with settingsText
    // directly. A file that cannot be opened gives an empty string.
    std::string readBack(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    test::TempDir dir;
};

// The line of the written file that starts with prefix; empty when there is none.
std::string writtenLine(const UserSettings& s, const std::string& prefix) {
    // Searching the written text instead of the fields makes each case check reading and writing
    // together.
    std::istringstream in(settingsText(s));
    std::string line;
    // The first match is returned. A line shorter than the prefix simply compares as different.
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
    return {};
}

// Fixes the order, spelling and line ends of the file, so a new stored key has to be added here as
// well. A missing value shows in one of three ways: nothing after the equals sign, as for Map, a
// dash inside a slot, or no line at all, as for Medal, Best and UnlockAll.
TEST(SettingsText, DefaultsWriteTheWholeFile) {
    EXPECT_EQ(settingsText(UserSettings{}),
              "; Quillmoor settings, written by the game.\n"
              "[Settings]\n"
              "Volume = 0.8\n"
              "Music = 0.7\n"
              "Fullscreen = no\n"
              "Grass = yes\n"
              "Graphics = high\n"
              "TemporalAA = no\n"
              "RenderScale = 100\n"
              "Antialiasing = 4x\n"
              "Shadows = high\n"
              "Map = \n"
              "Faction = \n"
              "EnemyFaction = \n"
              "Difficulty = \n"
              "StartMoney = 3000\n"
              "FogOfWar = yes\n"
              "Superweapons = yes\n"
              "Chat = yes\n"
              "ShareMatches = yes\n"
              "ShareNotice = no\n"
              "InstallId = \n"
              "Slot1 = Human - - 0\n"
              "Slot2 = AI - - 0\n"
              "Slot3 = Closed - - 0\n"
              "Slot4 = Closed - - 0\n"
              "Slot5 = Closed - - 0\n"
              "Slot6 = Closed - - 0\n"
              "Slot7 = Closed - - 0\n"
              "Slot8 = Closed - - 0\n");
}

// Numbers out of range are held to the nearest limit: 1.7 becomes 1 for Volume, 30 becomes 50 for
// RenderScale, 9 becomes 4 for a medal. Text without a leading number reads as 0, and text after
// the number is ignored. Keys and words must match in letter case, and an unknown word for
// Graphics, Antialiasing or Shadows leaves the default.
TEST(SettingsText, EachKeyReadsByItsRuleAndWritesBack) {
    struct Case {
        const char* lines;     // under [Settings]
        const char* prefix;    // the written line to look at
        const char* expected;  // empty: no such line
    };
    // A slot line holds kind, faction, level and team, separated by spaces or commas. Several
    // separators in a row count as one, so "Human,usa,,2" has three words: the 2 becomes the level
    // and the team stays 0. An unknown kind becomes Closed, and teams are held between 0 and 4, so
    // 7 gives 4 and -3 gives 0. Slot numbers past 8 are ignored, and Slot10 must not be taken for
    // Slot1.
    const Case cases[] = {
        {"Volume = 1.7", "Volume", "Volume = 1"},
        {"Volume = -2", "Volume", "Volume = 0"},
        {"Volume = loud", "Volume", "Volume = 0"},
        {"Music = 0.125", "Music", "Music = 0.125"},
        {"RenderScale = 30", "RenderScale", "RenderScale = 50"},
        {"RenderScale = 120", "RenderScale", "RenderScale = 100"},
        {"RenderScale = 75", "RenderScale", "RenderScale = 75"},
        {"Fullscreen = Yes", "Fullscreen", "Fullscreen = no"},
        {"fullscreen = yes", "Fullscreen", "Fullscreen = no"},
        {"Fullscreen = yes", "Fullscreen", "Fullscreen = yes"},
        {"Graphics = medium", "Graphics", "Graphics = high"},
        {"Graphics = low", "Graphics", "Graphics = low"},
        {"Antialiasing = 8x", "Antialiasing", "Antialiasing = 4x"},
        {"Antialiasing = 2x", "Antialiasing", "Antialiasing = 2x"},
        {"Antialiasing = off", "Antialiasing", "Antialiasing = off"},
        {"Shadows = medium", "Shadows", "Shadows = medium"},
        {"Shadows = ultra", "Shadows", "Shadows = high"},
        {"Map = ", "Map", "Map = "},
        {"Map = Kessel", "Map", "Map = Kessel"},
        {"StartMoney = 12000 dollars", "StartMoney", "StartMoney = 12000"},
        {"StartMoney = lots", "StartMoney", "StartMoney = 0"},
        {"ShareNotice = seen", "ShareNotice", "ShareNotice = seen"},
        {"ShareNotice = yes", "ShareNotice", "ShareNotice = no"},
        {"InstallId = 0123456789abcdef", "InstallId", "InstallId = 0123456789abcdef"},
        {"InstallId = 0123456789ABCDEF", "InstallId", "InstallId = "},
        {"InstallId = 0123456789abcde", "InstallId", "InstallId = "},
        {"InstallId = 0123456789abcdef0", "InstallId", "InstallId = "},
        {"Medal = m1 9", "Medal", "Medal = m1 4"},
        {"Medal = m1", "Medal", ""},
        {"Medal = m1 2 3", "Medal", ""},
        {"Medal = m1 2\nMedal = m1 3", "Medal", "Medal = m1 3"},
        {"Best = stand 12 340", "Best", "Best = stand 12 340"},
        {"Best = stand 12", "Best", ""},
        {"UnlockAll = yes", "UnlockAll", "UnlockAll = yes"},
        {"UnlockAll = no", "UnlockAll", ""},
        {"Slot3 = AI", "Slot3", "Slot3 = AI - - 0"},
        {"Slot2 = Remote - easy 7", "Slot2", "Slot2 = Remote - easy 4"},
        {"Slot4 = Human,usa,-,2", "Slot4", "Slot4 = Human usa - 2"},
        {"Slot4 = Human,usa,,2", "Slot4", "Slot4 = Human usa 2 0"},
        {"Slot1 = Nobody x y -3", "Slot1", "Slot1 = Closed x y 0"},
        {"Slot1 = ", "Slot1", "Slot1 = Human - - 0"},
        {"Slot9 = AI a b 1", "Slot9", ""},
        {"Slot10 = AI a b 1", "Slot1", "Slot1 = Human - - 0"},
        // Files from before the seat table name the two sides of a skirmish.
        {"Faction = a\nEnemyFaction = b\nDifficulty = c", "Slot1", "Slot1 = Human a - 0"},
        {"Faction = a\nEnemyFaction = b\nDifficulty = c", "Slot2", "Slot2 = AI b c 0"},
        {"Faction = a\nEnemyFaction = b\nSlot5 = Closed", "Slot2", "Slot2 = AI - - 0"},
        // A Slot line without words does not count as one.
        {"Faction = a\nSlot5 = ", "Slot1", "Slot1 = Human a - 0"},
    };
    for (const Case& c : cases) {
        UserSettings s;
        std::vector<std::string> problems;
        readSettingsText(std::string("[Settings]\n") + c.lines + "\n", "settings.ini", s, problems);
        // A value that cannot be used is replaced or dropped silently; the list is for lines whose
        // form is wrong.
        EXPECT_TRUE(problems.empty()) << c.lines;
        // The added space ends the key, so that a search for Slot1 cannot stop at a line for
        // Slot10.
        EXPECT_EQ(writtenLine(s, std::string(c.prefix) + " "), c.expected) << c.lines;
    }
}

// The presence of the RenderScale key is what counts, not its value: even x, which is no number,
// settles the graphics. A file with only Graphics still leaves a preset to be chosen.
TEST(SettingsText, RenderScaleSettlesTheGraphicsAndAnyFileMarksItRead) {
    struct Case {
        const char* lines;
        bool        chosen;
    };
    const Case cases[] = {{"RenderScale = 30", true}, {"RenderScale = x", true}, {"Graphics = low", false}};
    for (const Case& c : cases) {
        UserSettings s;
        std::vector<std::string> problems;
        readSettingsText(std::string("[Settings]\n") + c.lines + "\n", "settings.ini", s, problems);
        EXPECT_EQ(s.graphicsChosen, c.chosen) << c.lines;
        EXPECT_TRUE(s.settingsRead) << c.lines;
    }
}

// A key is taken from whatever section it stands in, so the 0.4 under [Other] overwrites the 0.2.
TEST(SettingsText, SectionNamesPlayNoPartAndTheLastValueWins) {
    UserSettings s;
    std::vector<std::string> problems;
    readSettingsText("[Settings]\nVolume = 0.2\n[Other]\nVolume = 0.4\n", "settings.ini", s, problems);
    EXPECT_EQ(s.volume, 0.4f);
}

// A line the reader cannot read costs that line only: the next save must not
// wipe medals, best waves or the installation id.
TEST_F(SettingsFile, ABadLineIsReportedAndSkippedAndEveryOtherLineKept) {
    const std::string path = dir.write("settings.ini",
                                       "Volume = 0.3\n"
                                       "[Settings]\n"
                                       "Music = 0.5\n"
                                       "this line is broken\n"
                                       "Medal = m1 3\n"
                                       "[Unfinished\n"
                                       "InstallId = 0123456789abcdef\n"
                                       "Best = stand 7 95\n");
    UserSettings s;
    std::vector<std::string> problems;
    ASSERT_TRUE(loadSettingsFile(path, s, problems));
    // Messages carry the bare file name, not the whole path, and count lines from 1.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "settings.ini:1: expected 'Key = value' inside a section",
                            "settings.ini:4: expected 'Key = value' inside a section",
                            "settings.ini:6: unterminated section header",
                        }));
    EXPECT_EQ(s.volume, 0.8f);
    EXPECT_EQ(s.music, 0.5f);
    EXPECT_EQ(s.medals, (std::map<std::string, int32_t>{{"m1", 3}}));
    EXPECT_EQ(s.installationId, "0123456789abcdef");
    // Has to stop the test, because at() below throws when the key is missing.
    ASSERT_EQ(s.bestWaves.count("stand"), 1u);
    EXPECT_EQ(s.bestWaves.at("stand").wave, 7);
    EXPECT_EQ(s.bestWaves.at("stand").seconds, 95);

    std::string error;
    // Saving drops the three broken lines and keeps what was read, so the second load has nothing
    // to report and gives the same text.
    ASSERT_TRUE(saveSettingsFile(path, s, error)) << error;
    UserSettings again;
    problems.clear();
    ASSERT_TRUE(loadSettingsFile(path, again, problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(settingsText(again), settingsText(s));
}

// A missing file is an ordinary first start: the load returns false without a problem and leaves
// the record alone. Something at the path that is not a file also returns false, but is reported.
// Neither counts as settings having been read.
TEST_F(SettingsFile, AMissingFileKeepsTheDefaultsQuietlyAndAnUnreadableOneIsNamed) {
    UserSettings s;
    std::vector<std::string> problems;
    EXPECT_FALSE(loadSettingsFile(settingsPath(), s, problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_FALSE(s.settingsRead);
    EXPECT_EQ(settingsText(s), settingsText(UserSettings{}));

    // Turns the path of the settings file itself into a folder.
    fs::create_directories(settingsPath());
    EXPECT_FALSE(loadSettingsFile(settingsPath(), s, problems));
    EXPECT_EQ(problems, std::vector<std::string>{"cannot open " + settingsPath() + ": not a regular file"});
    EXPECT_FALSE(s.settingsRead);
}

// The values differ from the defaults on purpose: one that the reader failed to pick up would come
// back as its default and change the text of the second record.
TEST_F(SettingsFile, SavingAndLoadingKeepsEveryStoredField) {
    UserSettings s;
    // The text must carry enough digits to give back exactly this float, which is compared without
    // a tolerance below.
    s.volume = 0.123456f;
    s.music = 0.0f;
    s.fullscreen = true;
    s.grassOn = false;
    s.highDetail = false;
    s.temporalAA = true;
    s.renderScale = 67;
    s.antialiasing = 2;
    s.shadows = 1;
    s.skirmishMap = "Kessel";
    s.faction = "Reds";
    s.enemyFaction = "Blues";
    s.difficulty = "Hard";
    // slots[0] is written as Slot1. Its empty level goes into the file as a dash and has to come
    // back empty, not as a dash.
    s.slots[0] = {.seatKind = kSlotRemote, .faction = "Reds", .aiLevel = "", .seatTeam = 2};
    s.slots[7] = {.seatKind = kSlotAI, .faction = "", .aiLevel = "Easy", .seatTeam = 4};
    s.startMoney = 12500;
    s.fogOfWar = false;
    s.superweapons = false;
    s.chat = false;
    s.shareMatches = false;
    s.shareNoticeSeen = true;
    s.installationId = "00ff00ff00ff00ff";
    s.bestWaves = {{"stand", {9, 600}}, {"hold", {3, 45}}};
    s.medals = {{"m1", 4}, {"m2", 1}};
    s.unlockAll = true;

    std::string error;
    ASSERT_TRUE(saveSettingsFile(settingsPath(), s, error)) << error;
    EXPECT_EQ(readBack(settingsPath()), settingsText(s));
    EXPECT_FALSE(fs::exists(settingsPath() + ".tmp"));

    UserSettings back;
    std::vector<std::string> problems;
    ASSERT_TRUE(loadSettingsFile(settingsPath(), back, problems));
    EXPECT_TRUE(problems.empty());
    // Comparing texts alone would miss a field that the writer leaves out, since it would be
    // absent from both, so some fields are compared directly.
    EXPECT_EQ(back.volume, s.volume);
    EXPECT_EQ(back.slots[0].seatKind, kSlotRemote);
    EXPECT_EQ(back.slots[0].faction, "Reds");
    EXPECT_EQ(back.slots[0].aiLevel, "");
    EXPECT_EQ(back.slots[7].aiLevel, "Easy");
    EXPECT_EQ(back.slots[7].seatTeam, 4);
    EXPECT_EQ(back.medals, s.medals);
    EXPECT_EQ(settingsText(back), settingsText(s));
}

TEST_F(SettingsFile, AFailedSaveSaysWhyAndLeavesNoTemporaryFile) {
    std::string error;
    // The save does not create missing folders, so it already fails at the temporary file.
    const std::string missing = (dir.path() / "gone" / "settings.ini").string();
    EXPECT_FALSE(saveSettingsFile(missing, UserSettings{}, error));
    EXPECT_EQ(error, "cannot write " + missing + ".tmp: No such file or directory");

    // A folder where the file should be cannot be replaced; it stays as it was.
    const std::string blocked = settingsPath();
    // Writing a file below settings.ini makes settings.ini a folder with something in it. The save
    // then gets as far as the last step, the replacement, and has to remove its temporary file
    // again.
    dir.write("settings.ini/keep.txt", "kept");
    EXPECT_FALSE(saveSettingsFile(blocked, UserSettings{}, error));
    // The reason is taken from the standard library instead of being spelled out, so it follows
    // the platform's wording.
    EXPECT_EQ(error, "cannot replace " + blocked + ": " +
                         std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_FALSE(fs::exists(blocked + ".tmp"));
    EXPECT_EQ(readBack(blocked + "/keep.txt"), "kept");
}

// The reason is the system's word on the call that failed.
TEST_F(SettingsFile, AFailedWriteSaysTheSystemsReason) {
    dir.write("plain-file", "x");
    struct Case {
        std::string path;
        std::string error;
    };
    const std::string underFile = (dir.path() / "plain-file" / "settings.ini").string();
    const std::string missing = (dir.path() / "gone" / "deeper" / "settings.ini").string();
    // A plain file used as a folder and a folder that does not exist fail for different reasons,
    // so one fixed message could not satisfy both cases.
    const Case cases[] = {
        {underFile, "cannot write " + underFile + ".tmp: Not a directory"},
        {missing, "cannot write " + missing + ".tmp: No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(saveSettingsFile(c.path, UserSettings{}, error)) << c.path;
        EXPECT_EQ(error, c.error);
    }
    // A file that can't grow: the short write's reason.
    const std::string path = settingsPath();
    // The default text is longer than 100 bytes, so the write breaks off part way. Result and
    // message leave the lambda together as one pair, and nothing outside it is changed.
    const auto [saved, said] = test::runWithFileSizeLimit(100, [&] {
        std::string message;
        const bool ok = saveSettingsFile(path, UserSettings{}, message);
        return std::pair{ok, message};
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(said, "cannot write " + path + ".tmp: File too large");
    // By now part of the text may have been written, and that remainder must not stay behind.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(SettingsFile, SavingReplacesTheOldFileWhole) {
    // Longer than the default text, so a save that wrote over the old file without shortening it
    // would leave a tail of x.
    dir.write("settings.ini", std::string(4000, 'x'));
    std::string error;
    ASSERT_TRUE(saveSettingsFile(settingsPath(), UserSettings{}, error)) << error;
    EXPECT_EQ(readBack(settingsPath()), settingsText(UserSettings{}));
}

// The fixture passes dir.str(), and prefFolder returns it with a slash added, so a name can be
// appended directly. The two folder paths come without a slash at the end, and a name with a space
// passes through unchanged.
TEST_F(SettingsFile, NamedPathsLieInThePreferenceFolder) {
    struct Case {
        std::string path;
        const char* name;
    };
    const Case cases[] = {
        {settingsPath(), "settings.ini"},   {benchmarkPath(), "benchmark.txt"}, {crashesFolderPath(), "crashes"},
        {outboxFolderPath(), "outbox"},     {lastReplayPath(), "last.replay"},  {prefFilePath("x y"), "x y"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.path, dir.str() + "/" + c.name);
    EXPECT_EQ(prefFolder(), dir.str() + "/");
}

}  // namespace
}  // namespace bkn
