// A mission's life on disk: new missions from the template, saves that keep
// others' changes and never leave a half-written file, and the mission list.

#include "editor/mission/mission_life.h"

#include "base/ini.h"
#include "data/faction_def.h"
#include "data/folders.h"
#include "data/rules.h"
#include "defs/mission_def.h"
#include "game/user_folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace bkn {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The names directly in a folder, sorted.
std::vector<std::string> lifeEntries(const std::string& folder) {
    // The iterator gives entries in no fixed order, so the sort is what lets callers compare with
    // a literal list. Folders are listed as well as files, which the tests with a folder named
    // like an ini file rely on.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Replaces the first match and leaves later ones. A text that isn't found fails the test at once,
// because an expectation built from an unchanged string could otherwise pass by accident. The text
// is taken by value, so shared constants such as onDisk stay as they are.
std::string lifeReplaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The rules' faction list for one test, restored afterwards.
class LifeFactionScope {
public:
    explicit LifeFactionScope(const std::vector<std::string>& ids) : saved(rules().factionOrder) {
        // Sized once, before an address is taken: growing the vector inside the loop could move
        // its elements and leave the pointers already in factionOrder dangling.
        owned.resize(ids.size());
        rules().factionOrder.clear();
        for (size_t i = 0; i < ids.size(); ++i) {
            owned[i].id = ids[i];
            rules().factionOrder.push_back(&owned[i]);
        }
    }
    // The destructor's body runs before the members are destroyed, so the shared rules have their
    // old list back before the factions in owned go away.
    ~LifeFactionScope() { rules().factionOrder = saved; }

private:
    // Borrowed pointers to the definitions that were listed before; this class doesn't own them.
    std::vector<FactionDef*> saved;
    // Storage for the test's factions. While the scope lives, factionOrder points into it.
    std::vector<FactionDef>  owned;
};

// The template for "Raid" on Kessel with starts at (100, 200) and (300, 400).
const std::string kLifeRaidTemplate =
    "[Mission Raid]\n"
    "Name      = The raid\n"
    "Map       = Kessel\n"
    "Briefing  = What the player is told before the mission: one line a paragraph.\n"
    "Player    = AtlanticCompact Human team 1 base yes\n"
    "Player    = RedDirectorate AI team 2 base yes\n"
    "Area      = Start1 100 200 40\n"
    "Area      = Start2 300 400 40\n"
    "Objective = Win Primary Destroy the enemy\n"
    "\n"
    "[Trigger Victory]\n"
    "When = Defeated 1\n"
    "Do   = Complete Win\n"
    "Do   = Win\n";

// Order matters: the first point becomes Start1 and the second Start2 in the template above.
const std::vector<MapPoint> kLifeTwoStarts = {{100.0f, 200.0f}, {300.0f, 400.0f}};

// ---------------------------------------------------------------------------
// New mission
// ---------------------------------------------------------------------------

TEST(MissionLifeCreate, AppendsAfterExactlyOneBlankLine) {
    // The template's Player lines take the first two factions of the list, human first. Fixing the
    // list here makes the expected text independent of which rules are loaded.
    const LifeFactionScope factions({"AtlanticCompact", "RedDirectorate"});
    // Has no final line feed, so that each case below can add its own ending.
    const std::string other = "; mine\n[Mission Other]\nMap = Kessel";
    struct Case {
        const char* what;
        bool        exists;
        std::string before;
        std::string kept;  // what stands before the new mission
    };
    // Line feeds and carriage returns at the end are dropped, then two line feeds are put back:
    // one ends the last line, one makes the blank line. With four line feeds after "Map = Kessel",
    // two remain. If nothing but line ends was there, the mission starts at the first byte. Blanks
    // count as text, so the line holding two of them stays.
    const Case cases[] = {
        {"no file", false, "", ""},
        {"empty file", true, "", ""},
        {"only line ends", true, "\n\r\n\n", ""},
        {"one final line feed", true, other + "\n", other + "\n\n"},
        {"no final line feed", true, other, other + "\n\n"},
        {"blank lines", true, other + "\n\n\n\n", other + "\n\n"},
        {"carriage returns", true, other + "\r\n\r\n\r\n", other + "\n\n"},
        {"a blank line with spaces is text", true, other + "\n  \n", other + "\n  \n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        // In the case with no file the test writes nothing under missions, so createMissionFile
        // has to manage without the folder being prepared.
        const std::string path = (t.path() / "missions" / "raid.ini").string();
        if (c.exists) t.write("missions/raid.ini", c.before);
        MissionFile file;
        std::string error;
        EXPECT_TRUE(createMissionFile(file, path, "Raid", "The raid", "Kessel", kLifeTwoStarts, error)) << error;
        EXPECT_EQ(test::fileBytes(path), c.kept + kLifeRaidTemplate);
        // A single entry shows that no helper file was left beside the mission file.
        EXPECT_EQ(lifeEntries(t.str() + "/missions"), std::vector<std::string>{"raid.ini"});
        EXPECT_EQ(file.path, path);
        EXPECT_EQ(file.missionId, "Raid");
        // An ASSERT, since the next line indexes the second section. The count covers the new
        // mission and its trigger; the other mission already in the file isn't among the sections.
        ASSERT_EQ(file.sections.size(), 2u);
        EXPECT_EQ(file.sections[1].id, "Victory");
        EXPECT_FALSE(file.changed);
        // savedText holds this mission's own text without what stood before it. It is what a later
        // save compares with the disk to notice changes made by others.
        EXPECT_EQ(file.savedText, kLifeRaidTemplate);
    }
}

TEST(MissionLifeCreate, AreasForTheFirstTwoStartsOnly) {
    const LifeFactionScope factions({"AtlanticCompact", "RedDirectorate"});
    struct Case {
        std::vector<MapPoint>    starts;
        std::vector<std::string> areaLines;
    };
    // A third start gets no area, and fewer than two starts give just as many areas. The value 2.5
    // is there because rounding halves to the even number would give 2 where 3 is expected; 100.49
    // must go down to 100.
    const Case cases[] = {
        {{{100.0f, 200.0f}, {300.0f, 400.0f}, {500.0f, 600.0f}},
         {"Area      = Start1 100 200 40", "Area      = Start2 300 400 40"}},
        // Whole metres, halves away from zero.
        {{{90.5f, 100.49f}, {2.5f, 0.4f}}, {"Area      = Start1 91 100 40", "Area      = Start2 3 0 40"}},
        {{{384.0f, 100.0f}}, {"Area      = Start1 384 100 40"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starts.size());
        TempDir t;
        const std::string path = t.str() + "/raid.ini";
        MissionFile file;
        std::string error;
        // The result isn't checked here, since a failed call would show up in the file's lines
        // below.
        createMissionFile(file, path, "Raid", "The raid", "Kessel", c.starts, error);
        std::vector<std::string> areas;
        std::istringstream in(test::fileBytes(path));
        // Both flags are gathered with |=, so a later line that doesn't match can't clear them.
        // They show that the objective and the trigger are written even when there are no starts.
        bool objective = false, victory = false;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Area", 0) == 0) areas.push_back(line);
            objective |= line == "Objective = Win Primary Destroy the enemy";
            victory |= line == "[Trigger Victory]";
        }
        EXPECT_EQ(areas, c.areaLines);
        EXPECT_TRUE(objective);
        EXPECT_TRUE(victory);
    }
}

TEST(MissionLifeCreate, NamesAndFactionsAsWritten) {
    struct Case {
        std::vector<std::string> factions;
        std::string              name;
        std::string              nameLine;
        std::string              humanLine;
        std::string              aiLine;
    };
    // A name must not start a comment when it is read back, so ";" becomes "," and the "#" of
    // "#one" becomes a blank, which leaves two blanks in a row. The "#" of "#2" stays. With one
    // faction both players get it; with none both fall back to AtlanticCompact.
    const Case cases[] = {
        {{"Blue", "Red", "Green"}, "Night; raid #one", "Name      = Night, raid  one",
         "Player    = Blue Human team 1 base yes", "Player    = Red AI team 2 base yes"},
        {{"Blue"}, "Raid #2", "Name      = Raid #2", "Player    = Blue Human team 1 base yes",
         "Player    = Blue AI team 2 base yes"},
        {{}, "Tab\there", "Name      = Tab here", "Player    = AtlanticCompact Human team 1 base yes",
         "Player    = AtlanticCompact AI team 2 base yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LifeFactionScope factions(c.factions);
        TempDir t;
        const std::string path = t.str() + "/raid.ini";
        MissionFile file;
        std::string error;
        createMissionFile(file, path, "Raid", c.name, "Kessel", {}, error);
        const std::string text = test::fileBytes(path);
        // The line feeds on both sides make this match a whole line, not a part of a longer one.
        // The next check also fixes that the computer player follows directly after the human.
        EXPECT_NE(text.find("\n" + c.nameLine + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\n" + c.humanLine + "\n" + c.aiLine + "\n"), std::string::npos) << text;
    }
}

// What can't be read whole is never written over: a folder or a FIFO at the path.
TEST(MissionLifeCreate, UnreadablePathIsRefusedAndNothingWritten) {
    TempDir t;
    const std::string folder = t.str() + "/missions/raid.ini";
    // Also creates the missions folder, which mkfifo below needs.
    fs::create_directories(folder);
    const std::string fifo = t.str() + "/missions/pipe.ini";
    // Opening a FIFO for reading normally waits for a writer, and here there is none. Code that
    // simply opened the path would hang instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {folder, fifo}) {
        SCOPED_TRACE(path);
        MissionFile file;
        // A mark to show that a refused call leaves the caller's document alone.
        file.missionId = "Before";
        std::string error;
        EXPECT_FALSE(createMissionFile(file, path, "Raid", "The raid", "Kessel", kLifeTwoStarts, error));
        EXPECT_EQ(error, "can't read " + path);
        EXPECT_EQ(file.missionId, "Before");
    }
    EXPECT_EQ(lifeEntries(t.str() + "/missions"), (std::vector<std::string>{"pipe.ini", "raid.ini"}));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(MissionLifeCreate, FailedWriteLeavesTheFileByteForByte) {
    const LifeFactionScope factions({"AtlanticCompact", "RedDirectorate"});
    TempDir t;
    // 332 bytes, so the limit below is 432. The new mission's text alone needs far more than the
    // 100 bytes left over, and the write has to fail part of the way.
    const std::string before = "[Mission Other]\nMap = Kessel\n; " + std::string(300, 'x') + "\n";
    const std::string path = t.write("missions/raid.ini", before);
    // Room for the old text, not for the old text and the new mission.
    const auto [created, error] = test::runWithFileSizeLimit(before.size() + 100, [&] {
        MissionFile file;
        std::string message;
        const bool ok = createMissionFile(file, path, "Raid", "The raid", "Kessel", kLifeTwoStarts, message);
        return std::pair{ok, message};
    });
    EXPECT_FALSE(created);
    // The message names the mission file itself, whereas a failed saveMissionFile names the file
    // ending in ".saving".
    EXPECT_EQ(error, "can't write " + path + ": File too large");
    EXPECT_EQ(test::fileBytes(path), before);
    EXPECT_EQ(lifeEntries(t.str() + "/missions"), std::vector<std::string>{"raid.ini"});
}

// ---------------------------------------------------------------------------
// Save
// ---------------------------------------------------------------------------

// Three missions in one file; the document is the middle one, with an edit.
class MissionLifeSave : public ::testing::Test {
protected:
    void SetUp() override {
        path = t.write("missions/three.ini", onDisk);
        ASSERT_TRUE(readMissionFile(file, path, "Ours", error)) << error;
        file.sections[0].setValue("Name", "Ours edited");
        // setValue works on a section and can't reach the document's flag, so it is set
        // separately. The copy below is taken after both steps: it is the edited document, not the
        // one that was read.
        file.changed = true;
        edited = file;
    }

    // The document is as it was before the save: the edit and the changed flag kept.
    void expectDocumentKept() const {
        // savedText must not move on a refused save. If it took over the text on disk, the next
        // save would find no difference and write over the other person's change without asking.
        EXPECT_EQ(file.sections, edited.sections);
        EXPECT_TRUE(file.changed);
        EXPECT_EQ(file.savedText, edited.savedText);
    }

    // The mission's own text runs from its header to the end of its trigger. The comment directly
    // above the header counts as text before the mission, and "; after" as text behind it, so
    // changes to either on disk don't block a save.
    const std::string onDisk =
        "; missions of the test\n"
        "[Mission Other]\n"
        "Name = Other\n"
        "Map = Kessel\n"
        "\n"
        "; ours\n"
        "[Mission Ours]\n"
        "Name = Ours\n"
        "Map = Kessel\n"
        "Briefing = ; to be written\n"
        "Player = AtlanticCompact Human\n"
        "\n"
        "[Trigger Go]\n"
        "When = Time 10\n"
        "Do = Win\n"
        "\n"
        "; after\n"
        "[Mission Third]\n"
        "Map = Kessel\n";
    TempDir     t;
    std::string path;
    MissionFile file;
    MissionFile edited;
    std::string error;
};

TEST_F(MissionLifeSave, WritesTheEditAndKeepsTheRest) {
    // The last argument is the force flag. With false, a save is refused if the mission's own
    // lines on disk differ from savedText.
    ASSERT_TRUE(saveMissionFile(file, error, false)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(test::fileBytes(path), lifeReplaced(onDisk, "Name = Ours\n", "Name = Ours edited\n"));
    EXPECT_FALSE(file.changed);
    // The baseline moves on to what was just written, otherwise the next save would take its own
    // output for a change by someone else.
    EXPECT_EQ(file.savedText, file.write());
    EXPECT_EQ(lifeEntries(t.str() + "/missions"), std::vector<std::string>{"three.ini"});
}

// A line with no value but a comment reads back as it was written, so the
// next save does not take it for a change on disk.
TEST_F(MissionLifeSave, SavesAgainAfterASave) {
    ASSERT_TRUE(saveMissionFile(file, error, false)) << error;
    file.sections[0].setValue("Name", "Ours again");
    file.changed = true;
    // Not forced on purpose: it succeeds only if the text read back from disk equals the savedText
    // left by the first save.
    ASSERT_TRUE(saveMissionFile(file, error, false)) << error;
    MissionFile back;
    ASSERT_TRUE(readMissionFile(back, path, "Ours", error)) << error;
    EXPECT_EQ(back.sections[0].value("Name"), "Ours again");
    EXPECT_NE(back.text().find("\nBriefing = ; to be written\n"), std::string::npos);
}

TEST_F(MissionLifeSave, OutsideEditsOnDiskAreKept) {
    // Three places outside the mission: another mission, the comment directly above our header,
    // and the text behind our last line, which also gains a new mission.
    std::string outside = lifeReplaced(onDisk, "Name = Other\n", "Name = Other renamed\n");
    outside = lifeReplaced(outside, "; ours\n", "; ours, noted\n");
    outside = lifeReplaced(outside, "; after\n", "; after, noted\n[Mission Fourth]\n");
    t.write("missions/three.ini", outside);
    ASSERT_TRUE(saveMissionFile(file, error, false)) << error;
    EXPECT_EQ(test::fileBytes(path), lifeReplaced(outside, "Name = Ours\n", "Name = Ours edited\n"));
    // The document takes over the surrounding lines as they now are on disk, so what it holds in
    // memory matches the file after the save.
    EXPECT_EQ(file.headLines.back(), "; ours, noted");
    EXPECT_FALSE(file.changed);
}

TEST_F(MissionLifeSave, OwnLinesChangedOnDiskAreRefusedUntilForced) {
    // One change inside our mission, in its trigger, and one in another mission. The first causes
    // the refusal; the second has to survive the forced save.
    std::string theirs = lifeReplaced(onDisk, "Do = Win\n", "Do = Lose\n");
    theirs = lifeReplaced(theirs, "Name = Other\n", "Name = Other renamed\n");
    t.write("missions/three.ini", theirs);
    EXPECT_FALSE(saveMissionFile(file, error, false));
    EXPECT_EQ(error, "it was changed on disk since it was opened (Revert, or Save over it)");
    EXPECT_EQ(test::fileBytes(path), theirs);
    expectDocumentKept();

    ASSERT_TRUE(saveMissionFile(file, error, true)) << error;
    // The editor's version of the mission, the rest of the file as it is now.
    const std::string kept = lifeReplaced(onDisk, "Name = Other\n", "Name = Other renamed\n");
    // Built from onDisk and not from theirs: "Do = Lose" gives way to the editor's "Do = Win",
    // while the renamed other mission stays.
    EXPECT_EQ(test::fileBytes(path), lifeReplaced(kept, "Name = Ours\n", "Name = Ours edited\n"));
    EXPECT_FALSE(file.changed);
}

TEST_F(MissionLifeSave, MissionGoneFromTheFileCountsAsChanged) {
    // With its header renamed, our mission can't be found by its id. The two extra line feeds test
    // the trimming of the forced save below, which must again leave exactly one blank line before
    // the added mission.
    const std::string theirs = lifeReplaced(onDisk, "[Mission Ours]", "[Mission Renamed]") + "\n\n";
    t.write("missions/three.ini", theirs);
    EXPECT_FALSE(saveMissionFile(file, error, false));
    EXPECT_EQ(error, "it was changed on disk since it was opened (Revert, or Save over it)");
    EXPECT_EQ(test::fileBytes(path), theirs);
    expectDocumentKept();

    // Forced: the file as it is now, a blank line, then the mission.
    ASSERT_TRUE(saveMissionFile(file, error, true)) << error;
    // The renamed mission keeps its lines and its own copy of the trigger. Ours is added at the
    // end as a second mission, and the "; ours" comment stays where it was, above the renamed one.
    EXPECT_EQ(test::fileBytes(path), lifeReplaced(onDisk, "[Mission Ours]", "[Mission Renamed]") +
                                       "\n"
                                       "[Mission Ours]\n"
                                       "Name = Ours edited\n"
                                       "Map = Kessel\n"
                                       "Briefing = ; to be written\n"
                                       "Player = AtlanticCompact Human\n"
                                       "\n"
                                       "[Trigger Go]\n"
                                       "When = Time 10\n"
                                       "Do = Win\n");
    EXPECT_FALSE(file.changed);
}

TEST_F(MissionLifeSave, FileGoneIsWrittenAgain) {
    fs::remove(path);
    // A file that is gone is no conflict, unlike a mission gone from a file that still exists. The
    // text around the mission comes from the document, so the other missions and comments are back
    // too.
    ASSERT_TRUE(saveMissionFile(file, error, false)) << error;
    EXPECT_EQ(test::fileBytes(path), lifeReplaced(onDisk, "Name = Ours\n", "Name = Ours edited\n"));
}

TEST_F(MissionLifeSave, UnreadableFileIsRefused) {
    fs::remove(path);
    fs::create_directories(path);
    // Forced, and still refused: the flag lets a save pass over changed lines, not over a path
    // that can't be read.
    EXPECT_FALSE(saveMissionFile(file, error, true));
    EXPECT_EQ(error, "can't read " + path);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(fs::is_empty(path));
    EXPECT_EQ(lifeEntries(t.str() + "/missions"), std::vector<std::string>{"three.ini"});
    expectDocumentKept();
}

TEST_F(MissionLifeSave, FailedWriteLeavesTheFileByteForByte) {
    // A briefing too long for the limit.
    file.sections[0].setValue("Briefing", std::string(4000, 'b'));
    // The 4000 letters of the briefing pass the limit of 2000 on their own, while the old file is
    // well below it.
    const auto [saved, said] = test::runWithFileSizeLimit(2000, [&] {
        std::string message;
        const bool ok = saveMissionFile(file, message, false);
        // The flag travels inside the message, because the pair carries just a bool and a string.
        // It must still be set, so that the editor goes on showing unsaved work.
        return std::pair{ok, message + (file.changed ? "|changed" : "|clear")};
    });
    EXPECT_FALSE(saved);
    // The new text goes to a neighbour ending in ".saving" first, which is why the failure names
    // that file and the mission file keeps its bytes. The check of the folder below shows that the
    // partial neighbour is removed.
    EXPECT_EQ(said, "can't write " + path + ".saving: File too large|changed");
    EXPECT_EQ(test::fileBytes(path), onDisk);
    EXPECT_EQ(lifeEntries(t.str() + "/missions"), std::vector<std::string>{"three.ini"});
}

// ---------------------------------------------------------------------------
// Mission list
// ---------------------------------------------------------------------------

TEST(MissionLifeList, ByPathThenSectionOrder) {
    TempDir t;
    const std::string b = t.write("missions/b.ini",
                                  "[Mission Second]\nName = Second one\nMap = Kessel\n[Trigger T]\nWhen = Time 1\n"
                                  "[Campaign C]\n[mission First]\nMap = Hamlet\n");
    const std::string a = t.write("missions/a.ini", "; no name\n[Mission Alpha]\nMap = Proving\n");
    const std::string capital = t.write("missions/B2.ini", "[Mission Capital]\nName = Capital\n");
    // This file and the four after it must add nothing to the list: an extension in capitals, a
    // header that never closes, another extension, a file within a folder named like an ini file,
    // and a file outside missions.
    t.write("missions/X.INI", "[Mission Shouting]\n");
    t.write("missions/c.ini", "[Mission Broken\n");
    t.write("missions/notes.txt", "[Mission Notes]\n");
    t.write("missions/d.ini/inner.ini", "[Mission Inner]\n");
    t.write("e.ini", "[Mission Outside]\n");
    // Fields are id, name, map and path. Paths compare by byte, so "B2.ini" comes before "a.ini".
    // Within b.ini the order is that of the file, Second before First. A mission without a Name is
    // listed under its id, and "[mission First]" counts despite its small letter.
    const std::vector<MissionListEntry> expected = {
        {"Capital", "Capital", "", capital},
        {"Alpha", "Alpha", "Proving", a},
        {"Second", "Second one", "Kessel", b},
        {"First", "First", "Hamlet", b},
    };
    EXPECT_EQ(scanMissionList(t.str()), expected);
    // A folder that doesn't exist gives an empty list, not an error.
    EXPECT_EQ(scanMissionList(t.str() + "/none"), std::vector<MissionListEntry>{});
}

TEST(MissionLifeList, EmptyFolderMeansTheUserFolder) {
    TempDir t;
    const std::string mine = t.write("user/missions/mine.ini", "[Mission Mine]\n");
    setUserFolder(t.str() + "/user");
    const std::vector<MissionListEntry> listed = scanMissionList("");
    // The user folder is shared by the whole process, so it is reset before the result is checked.
    setUserFolder("");
    EXPECT_EQ(listed, (std::vector<MissionListEntry>{{"Mine", "Mine", "", mine}}));
}

// ---------------------------------------------------------------------------
// Round trip through the game's reader
// ---------------------------------------------------------------------------

// The shipped data with an empty user folder of the test's own.
class MissionLifeRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        user = (t.path() / "user").string();
        fs::create_directories(user);
        // The order matters: the variable has to be set before userFolder looks for the folder,
        // and the folder has to be in place before the rules load. The ASSERT on the path stops
        // the test before it could work in another folder.
        setenv("BKN_USERDIR", user.c_str(), 1);
        setUserFolder(userFolder(test::shippedDataDir()));
        ASSERT_EQ(userFolderPath(), user);
        ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    }
    void TearDown() override {
        setUserFolder("");
        setenv("BKN_USERDIR", "none", 1);
        // Loads again so that later tests in this process don't see the mission saved here. This
        // runs while the temporary folder still exists, as members are destroyed after TearDown.
        Rules::loadAll(rules(), test::shippedDataDir(), error);
    }

    TempDir     t;
    std::string user;
    std::string error;
};

TEST_F(MissionLifeRoundTrip, NewMissionEditedCheckedSavedAndLoaded) {
    const MapDef* kessel = rules().findMap("Kessel");
    ASSERT_NE(kessel, nullptr);
    const std::string path = user + "/missions/ambush.ini";
    MissionFile file;
    ASSERT_TRUE(createMissionFile(file, path, "KesselAmbush", "Ambush; at #Kessel", kessel->id, kessel->starts, error))
        << error;

    // Becomes the third area, behind the two that the template made from the map's starts.
    file.sections[0].insertLine("Area", "Pass 384 500 60");
    MissionSection ambush;
    ambush.type = "Trigger";
    ambush.id = "Ambush";
    // One empty line above the header, which keeps a blank line between the two triggers in the
    // saved text.
    ambush.commentsAbove = {""};
    // push_back copies the section, so the lines below have to go in through back(); adding them
    // to ambush would change nothing in the document.
    file.sections.push_back(ambush);
    file.sections.back().insertLine("When", "Inside 0 Pass");
    file.sections.back().insertLine("Do", "Spawn 1 T72B Pass count 3 tag Ambushers");
    file.sections.back().insertLine("Do", "Message Control: Armour at the pass.");
    file.changed = true;

    MissionDef checked;
    // Both start at 0 so that the -1 expected below proves that check wrote them.
    int faultSection = 0, faultLine = 0;
    ASSERT_TRUE(file.check(checked, error, faultSection, faultLine, kessel->id)) << error;
    EXPECT_EQ(faultSection, -1);
    EXPECT_EQ(faultLine, -1);
    EXPECT_EQ(checked.name, "Ambush, at  Kessel");
    ASSERT_EQ(checked.areas.size(), 3u);
    EXPECT_EQ(checked.areas[2].name, "Pass");
    ASSERT_EQ(checked.triggers.size(), 2u);
    EXPECT_EQ(checked.triggers[1].actions.size(), 2u);
    ASSERT_TRUE(saveMissionFile(file, error, false)) << error;

    std::vector<IniSection> sections;
    ASSERT_TRUE(readIniFile(path, sections, error)) << error;
    MissionDef back;
    ASSERT_TRUE(Rules::readMissionDoc(rules(), sections, back, error, "")) << error;
    // The definition checked in the editor and the one read from disk by the game's reader must
    // agree as a whole, not just in the fields tested above.
    EXPECT_EQ(back, checked);

    MissionFile reread;
    ASSERT_TRUE(readMissionFile(reread, path, "KesselAmbush", error)) << error;
    EXPECT_EQ(reread.text(), file.text());
    // The file holds nothing but this mission, so its bytes equal the document's text.
    EXPECT_EQ(test::fileBytes(path), file.text());

    ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    // A user file that the rules couldn't take would be named here, so the empty list shows that
    // the new mission was accepted in a full load.
    EXPECT_EQ(rules().leftOutUserFiles, std::vector<std::string>{});
    const MissionDef* loaded = rules().missions.find("KesselAmbush");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->triggers.size(), 2u);
    EXPECT_EQ(scanMissionList(""),
              (std::vector<MissionListEntry>{{"KesselAmbush", "Ambush, at  Kessel", "Kessel", path}}));
}

}  // namespace
}  // namespace bkn
