// Renaming an area, a trigger, a tag or an objective through a whole mission:
// which headers and lines change, which keep their text, and the count.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/mission/mission_file.h"

namespace bkn {
namespace {

MissionLine renameLineOf(const std::string& key, const std::string& value, const std::string& rest = "") {
    MissionLine line;
    line.key     = key;
    line.value   = value;
    // The blank after the key stands for the spacing of a written line. A rename has to keep it,
    // which the area test checks as "Area ".
    line.keyText = key + " ";
    line.rest    = rest;
    return line;
}

MissionSection renameSectionOf(const std::string& type, const std::string& id,
                               const std::vector<std::pair<std::string, std::string>>& lines) {
    MissionSection section;
    section.type = type;
    section.id   = id;
    // Lines made here have an empty rest; a test that needs a comment behind a value sets it
    // afterwards.
    for (const auto& [key, value] : lines) section.lines.push_back(renameLineOf(key, value));
    return section;
}

// The values of a section's lines, in order.
std::vector<std::string> renameValuesOf(const MissionSection& section) {
    std::vector<std::string> values;
    for (const MissionLine& line : section.lines) values.push_back(line.value);
    return values;
}

// Every name is used in several roles, so that only the renamed role may change.
class MissionRename : public ::testing::Test {
protected:
    void SetUp() override {
        file.path      = "m.ini";
        file.missionId = "M";
        // Tests below address these lines by position, so a new line belongs at the end. "Base" is
        // an area, an objective, a tag in the Later trigger, the start of "BaseCamp" and a word in
        // free text; "Ambush" is both an area and a trigger.
        file.sections.push_back(renameSectionOf("Mission", "M",
                                                {{"Map", "Kessel"},
                                                 {"Area", "Base 100 200 40"},
                                                 {"Area", "North 300 300 40"},
                                                 {"Area", "Ambush 10 10 10"},
                                                 {"Area", "BaseCamp 50 50 20"},
                                                 {"Camera", "Base"},
                                                 {"Objective", "Main Primary Hold the Base"},
                                                 {"Objective", "Base Secondary hidden Keep Alpha alive"},
                                                 {"Start", "Enable Ambush"},
                                                 {"Start", "Spawn 0 Tank Base count 2 tag Alpha aboard Alpha"},
                                                 {"Waves", "1 Base tag Alpha"},
                                                 {"WaveFrom", "North Base"}}));
        file.sections[0].lines[1].rest = " ; where it starts";
        // "inside,0  Base" is written unevenly on purpose: it shows whether a line was rebuilt or
        // left as it stood.
        file.sections.push_back(renameSectionOf("Trigger", "Ambush",
                                                {{"When", "After Ambush 30"},
                                                 {"When", "inside,0  Base tag Alpha"},
                                                 {"When", "Done Main"},
                                                 {"When", "Dead Alpha 2"},
                                                 {"Do", "Patrol Alpha North then Base then North"},
                                                 {"Do", "Escort Alpha Alpha"},
                                                 {"Do", "Message Ambush at Base, Alpha: Main"},
                                                 {"Do", "Spawn 1 Tank Base colour red"},
                                                 {"Do", "Complete Main"},
                                                 {"Do", "Disable Ambush"}}));
        // Type, keys and one trigger name are in small letters here, so matching has to ignore
        // case in all three.
        file.sections.push_back(renameSectionOf("trigger", "Later",
                                                {{"when", "After ambush 10"},
                                                 {"do", "Move Base North"},
                                                 {"do", "Enable Ambush"}}));
        // Raw text behind the mission. It looks just like the trigger above, yet it belongs to the
        // rest of the file and must not change.
        file.tailLines = {"[Trigger Ambush]", "When = After Ambush 30"};
    }

    MissionFile file;
};

TEST_F(MissionRename, TriggerRenamesItsHeaderAndItsUses) {
    const MissionFile before = file;
    // Six places: the header, the Start line "Enable Ambush", the After and Disable lines of the
    // trigger itself, and the After and Enable lines of the Later trigger.
    EXPECT_EQ(file.renameReferences("Ambush", "Raid", ReferenceKind::Trigger), 6);
    EXPECT_EQ(file.sections[1].id, "Raid");
    EXPECT_EQ(renameValuesOf(file.sections[0])[8], "Enable Raid");
    // The uneven "inside,0  Base" line comes back as it was, because it doesn't name a trigger.
    // "Message Ambush" stays as well: there the word is part of the text for the player.
    EXPECT_EQ(renameValuesOf(file.sections[1]),
              (std::vector<std::string>{"After Raid 30", "inside,0  Base tag Alpha", "Done Main", "Dead Alpha 2",
                                        "Patrol Alpha North then Base then North", "Escort Alpha Alpha",
                                        "Message Ambush at Base, Alpha: Main", "Spawn 1 Tank Base colour red",
                                        "Complete Main", "Disable Raid"}));
    EXPECT_EQ(renameValuesOf(file.sections[2]),
              (std::vector<std::string>{"After Raid 10", "Move Base North", "Enable Raid"}));
    // The area of the same name and the file outside the document stay.
    EXPECT_EQ(file.sections[0].lines[3].value, "Ambush 10 10 10");
    EXPECT_EQ(file.tailLines, before.tailLines);
}

TEST_F(MissionRename, AreaRenamesDefinitionCameraAndArguments) {
    // Five lines: the definition, the camera, the Start line that spawns at Base, the Inside
    // condition and the patrol. "Spawn 1 Tank Base colour red" isn't counted and keeps its old
    // name.
    EXPECT_EQ(file.renameReferences("Base", "Keep", ReferenceKind::Area), 5);
    const MissionSection& mission = file.sections[0];
    EXPECT_EQ(mission.lines[1].value, "Keep 100 200 40");
    // The comment behind the value and the spacing of the key are kept apart from the value, so
    // renaming leaves both alone.
    EXPECT_EQ(mission.lines[1].rest, " ; where it starts");
    EXPECT_EQ(mission.lines[1].keyText, "Area ");
    // Names match as whole words: "BaseCamp" begins with the old name but is another area.
    EXPECT_EQ(mission.lines[4].value, "BaseCamp 50 50 20");
    EXPECT_EQ(mission.lines[5].value, "Keep");
    EXPECT_EQ(mission.lines[7].value, "Base Secondary hidden Keep Alpha alive");  // an objective named Base
    EXPECT_EQ(mission.lines[9].value, "Spawn 0 Tank Keep count 2 tag Alpha aboard Alpha");
    // Survival wave lines are never touched.
    EXPECT_EQ(mission.lines[10].value, "1 Base tag Alpha");
    EXPECT_EQ(mission.lines[11].value, "North Base");

    // A changed line is written as the forms write it; the tag Base and the free text stay.
    EXPECT_EQ(renameValuesOf(file.sections[1]),
              (std::vector<std::string>{"After Ambush 30", "Inside 0 Keep tag Alpha", "Done Main", "Dead Alpha 2",
                                        "Patrol Alpha North then Keep then North", "Escort Alpha Alpha",
                                        "Message Ambush at Base, Alpha: Main", "Spawn 1 Tank Base colour red",
                                        "Complete Main", "Disable Ambush"}));
    // The first argument of Move is a tag, so this Base stays when the area is renamed.
    EXPECT_EQ(file.sections[2].lines[1].value, "Move Base North");
    EXPECT_EQ(file.sections[1].id, "Ambush");
}

TEST_F(MissionRename, TagRenamesArgumentsAndOptions) {
    // The count is of lines, not of words: the Start line and "Escort Alpha Alpha" each name the
    // tag twice, so seven words change in five lines. The old name is given in small letters and
    // still finds "Alpha".
    EXPECT_EQ(file.renameReferences("alpha", "Bravo", ReferenceKind::Tag), 5);
    EXPECT_EQ(file.sections[0].lines[7].value, "Base Secondary hidden Keep Alpha alive");
    EXPECT_EQ(file.sections[0].lines[9].value, "Spawn 0 Tank Base count 2 tag Bravo aboard Bravo");
    // The wave line keeps its tag, just as it keeps its area in the test before.
    EXPECT_EQ(file.sections[0].lines[10].value, "1 Base tag Alpha");
    EXPECT_EQ(renameValuesOf(file.sections[1]),
              (std::vector<std::string>{"After Ambush 30", "Inside 0 Base tag Bravo", "Done Main", "Dead Bravo 2",
                                        "Patrol Bravo North then Base then North", "Escort Bravo Bravo",
                                        "Message Ambush at Base, Alpha: Main", "Spawn 1 Tank Base colour red",
                                        "Complete Main", "Disable Ambush"}));
}

TEST_F(MissionRename, ObjectiveRenamesDefinitionAndUses) {
    EXPECT_EQ(file.renameReferences("Main", "Hold", ReferenceKind::Objective), 3);
    // The first "Hold" is the new name, the second belongs to the objective's text, which was
    // there before.
    EXPECT_EQ(file.sections[0].lines[6].value, "Hold Primary Hold the Base");
    EXPECT_EQ(file.sections[1].lines[2].value, "Done Hold");
    EXPECT_EQ(file.sections[1].lines[6].value, "Message Ambush at Base, Alpha: Main");
    EXPECT_EQ(file.sections[1].lines[8].value, "Complete Hold");
    // The objective named Base is another one.
    EXPECT_EQ(file.renameReferences("Base", "Side", ReferenceKind::Objective), 1);
    EXPECT_EQ(file.sections[0].lines[7].value, "Side Secondary hidden Keep Alpha alive");
    // The area of the same name keeps its definition after the objective Base has become Side.
    EXPECT_EQ(file.sections[0].lines[1].value, "Base 100 200 40");
}

TEST_F(MissionRename, NamesThatWouldBreakALineChangeNothing) {
    // A full copy, so that each refused rename is compared with the whole document. One document
    // can serve all the cases in turn because none of them may change it.
    const MissionFile before = file;
    struct Case {
        const char*   oldName;
        const char*   newName;
        ReferenceKind kind;
    };
    const Case cases[] = {
        {"Base", "", ReferenceKind::Area},            // would drop the word and shift the rest
        {"Base", "New Base", ReferenceKind::Area},    // two words
        {"Base", "New,Base", ReferenceKind::Area},
        {"Base", "Base;2", ReferenceKind::Area},      // a comment would cut the line
        {"Base", "Base#x", ReferenceKind::Area},
        {"Ambush", "Raid]", ReferenceKind::Trigger},  // the header would end early
        {"", "Raid", ReferenceKind::Trigger},
        {"Base", "Base", ReferenceKind::Area},        // the same name changes nothing
        {"Nowhere", "Else", ReferenceKind::Area},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldName) + " -> " + c.newName);
        // Zero and an unchanged document together: a refusal must come before the first line is
        // touched, not halfway through.
        EXPECT_EQ(file.renameReferences(c.oldName, c.newName, c.kind), 0);
        EXPECT_EQ(file, before);
    }
    // Only the case changing is a change.
    EXPECT_EQ(file.renameReferences("ambush", "AMBUSH", ReferenceKind::Trigger), 6);
    // The same six places as in the rename to Raid. Names match without regard to case, but the
    // test for "the same name" is exact, so a new spelling is still written.
    EXPECT_EQ(file.sections[1].id, "AMBUSH");
}

}  // namespace
}  // namespace bkn
