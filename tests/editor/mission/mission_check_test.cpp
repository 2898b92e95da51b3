// The mission check: the game's own mission reader over the open document, its
// first error traced back to the section and key line it names.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/ini.h"
#include "data/rules.h"
#include "data/startup_load.h"
#include "defs/mission_def.h"
#include "editor/mission/mission_file.h"
#include "test_support.h"

namespace bkn {
namespace {

// Runs documents through MissionFile::check against the shipped rules, which are loaded once and
// shared by the tests here. Each test gets a fixture object of its own, and with it a fresh folder
// for the files that read() writes.
class MissionCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    }

    // The mission M of text, read from a file of its own.
    MissionFile read(const std::string& text, const std::string& name = "doc.ini") const {
        const std::string path = dir.write("missions/" + name, text);
        MissionFile       file;
        std::string       error;
        // A fatal assertion can't be used in a function that returns a value, so a failed read is
        // reported here and the test goes on with the file as it stands.
        EXPECT_TRUE(readMissionFile(file, path, "M", error)) << error;
        return file;
    }

    test::TempDir dir;
};

const std::string kCheckMission =
    "[Mission M]\n"
    "Name = Test\n"
    "Map = Kessel\n"
    "Player = AtlanticCompact Human\n"
    "Player = RedDirectorate AI\n"
    "Area = Gate 384 220 40\n";

const std::string kCheckTriggers =
    "[Trigger Victory]\n"
    "When = Defeated 1\n"
    "Do = Win\n";

TEST_F(MissionCheck, AcceptsAMissionTheGameReadsAndFillsItsRecord) {
    const MissionFile file = read("; notes are not passed\n" + kCheckMission + "\n; nor here\n" + kCheckTriggers);
    MissionDef        mission;
    // The outputs start with stale values, so the test sees that a successful check clears the
    // error and sets both numbers to -1.
    std::string       error = "old";
    int               section = 5, line = 5;
    EXPECT_TRUE(file.check(mission, error, section, line, "")) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(section, -1);
    EXPECT_EQ(line, -1);
    EXPECT_EQ(mission.id, "M");
    EXPECT_EQ(mission.name, "Test");
    ASSERT_EQ(mission.triggers.size(), 1u);
    EXPECT_EQ(mission.triggers[0].id, "Victory");
}

TEST_F(MissionCheck, TakesTheOpenMapAsKnown) {
    std::string text = kCheckMission;
    text.replace(text.find("Kessel"), 6, "Fresh");
    const MissionFile file = read(text);
    MissionDef        mission;
    std::string       error;
    int               section = 0, line = 0;
    EXPECT_FALSE(file.check(mission, error, section, line, ""));
    EXPECT_EQ(error, "[Mission M] Map = Fresh: no such map");
    EXPECT_EQ(section, 0);
    // An unknown map is traced to the [Mission] section but not to its Map line, although the
    // error text quotes that line.
    EXPECT_EQ(line, -1);
    // The same document passes once its map is named as the open one, and the names match without
    // regard to case.
    EXPECT_TRUE(file.check(mission, error, section, line, "fresh")) << error;
}

TEST_F(MissionCheck, NamesTheSectionAndLineOfTheFirstError) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;
        int         section, line;
    };
    // Sections count from 0 with the [Mission], so the repeated trigger is number 2, and line -1
    // stands for its header. In the last row the trigger that Enable names is missing from the
    // whole mission, so the error points at no section and no line.
    const Case cases[] = {
        {"third key line of the second section",
         kCheckMission + kCheckTriggers + "Do = Frobnicate 3\n",
         "[Trigger Victory] Do = Frobnicate 3: unknown action Frobnicate", 1, 2},
        {"a key line of the [Mission]", kCheckMission + "Fog = maybe\n",
         "[Mission M] Fog = maybe: expected yes/no", 0, 5},
        {"a [Trigger] header", kCheckMission + kCheckTriggers + kCheckTriggers,
         "[Trigger Victory] a second [Trigger Victory] in mission M", 2, -1},
        {"not about a line", kCheckMission + "[Trigger T]\nDo = Enable Nope\n",
         "[Mission M]: no [Trigger Nope] in it", -1, -1},
    };
    for (const Case& c : cases) {
        // A name with a colon and a blank in it is cut off whole.
        const MissionFile file = read(c.text, "my: mission 7.ini");
        MissionDef        mission;
        std::string       error;
        // 9 is not an expected result in the table, so a number that check leaves unset shows up.
        int               section = 9, line = 9;
        EXPECT_FALSE(file.check(mission, error, section, line, "")) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(section, c.section) << c.what << ": " << error;
        EXPECT_EQ(line, c.line) << c.what << ": " << error;
    }
}

TEST_F(MissionCheck, AnEmptyDocumentIsNotAboutALine) {
    MissionFile file;
    file.path = "missions/doc.ini";
    MissionDef  mission;
    std::string error;
    // 0 would point at a real section, so check has to write -1 itself even when the document has
    // no sections.
    int         section = 0, line = 0;
    EXPECT_FALSE(file.check(mission, error, section, line, ""));
    EXPECT_EQ(error, "a mission starts with its [Mission] section");
    EXPECT_EQ(section, -1);
    EXPECT_EQ(line, -1);
}

// Ten thousand lines and more in a section still map back each to its own line.
TEST_F(MissionCheck, LongSectionsKeepTheirLinesApart) {
    struct Case {
        size_t section, line;
    };
    // Both would share one number if each section counted its lines in ten thousands.
    const Case cases[] = {{1, 10050}, {2, 50}};
    for (const Case& c : cases) {
        MissionFile file = read(kCheckMission);
        for (const char* id : {"Long", "Next"}) {
            // The reference holds only until the next emplace_back, which may move the sections,
            // so the trigger is filled within the same pass.
            MissionSection& trigger = file.sections.emplace_back();
            trigger.type = "Trigger";
            trigger.id   = id;
            // 10060 lines make index 10050 exist. They all hold a known action, so the one changed
            // below is the first error.
            trigger.lines.assign(10060, MissionLine{"Do", "Win", "", "", {}});
        }
        file.sections[c.section].lines[c.line].value = "Frobnicate";
        MissionDef  mission;
        std::string error;
        int         section = -1, line = -1;
        EXPECT_FALSE(file.check(mission, error, section, line, ""));
        EXPECT_EQ(error, std::string("[Trigger ") + (c.section == 1 ? "Long" : "Next") +
                             "] Do = Frobnicate: unknown action Frobnicate");
        EXPECT_EQ(section, int(c.section));
        EXPECT_EQ(line, int(c.line));
    }
}

// Every mission shipped with the game reads to its file's bytes, and checks
// out with no map open into the record the data load made of it.
TEST_F(MissionCheck, EveryShippedMissionReadsToItsBytesAndChecksOut) {
    // Counts the missions compared, since a loop that found no files would otherwise pass without
    // testing a thing.
    size_t checked = 0;
    for (const std::string& path : listMissionFiles(test::shippedDataDir())) {
        const std::string bytes = test::fileBytes(path);
        std::vector<IniSection> sections;
        std::string             error;
        // This plain read only supplies the mission ids. A file may hold several missions, and
        // each is opened as a document of its own that must still give back the bytes of the whole
        // file.
        ASSERT_TRUE(readIniFile(path, sections, error)) << error;
        for (const IniSection& section : sections) {
            if (!equalsNoCase(section.type, "Mission")) continue;
            MissionFile file;
            ASSERT_TRUE(readMissionFile(file, path, section.id, error)) << error;
            EXPECT_EQ(file.text(), bytes) << section.id;
            MissionDef mission;
            int        faultSection = 0, faultLine = 0;
            EXPECT_TRUE(file.check(mission, error, faultSection, faultLine, "")) << section.id << ": " << error;
            const MissionDef* loaded = rules().missions.find(section.id);
            ASSERT_NE(loaded, nullptr) << section.id;
            // Compares the whole record, so a value that check reads differently from the data
            // load fails here even when both accept the mission.
            EXPECT_TRUE(mission == *loaded) << section.id;
            ++checked;
        }
    }
    // Ties the count to the missions the data load knows, so one missing from the file list is
    // noticed.
    EXPECT_EQ(checked, rules().missionOrder.size());
}

}  // namespace
}  // namespace bkn
