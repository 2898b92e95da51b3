// The Objectives, Triggers and Groups tabs in real UI frames over copies of the
// shipped missions: what each control writes into the open mission, and the
// names it makes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "data/rules.h"
#include "editor/app/ui_test_frame.h"
#include "editor/mission/mission_file.h"
#include "editor/tools/editor_fixture.h"
#include "sim/components.h"
#include "sim/match_world.h"

namespace bkn {
namespace {

// One tab of the Mission window drawn into a window of its own, over the test
// data with a tank, a depot and a civilian house, and a new 256 m map.
class MissionTabs : public UiFrameTest {
protected:
    // Chooses which of the three tab functions draw() calls. A test sets it before drawing a
    // frame, because nothing is drawn again until the next frame.
    enum class Tab { Objectives, Triggers, Groups };

    // The order matters: the base fixture comes first, the ini files have to be on disk before
    // Rules::loadAll reads them, and the editor opens last, on rules that already know the tank,
    // depot and house.
    void SetUp() override {
        UiFrameTest::SetUp();
        data.dir.write("data/models.ini", "[Model HQ]\n[Model T72]\n[Model Depot]\n[Model House]\n");
        data.dir.write("data/units.ini", "[Unit T72]\nName = T-72B\n");
        data.dir.write("data/buildings.ini",
                       "[Building HQ]\n[Building Depot]\nSize = 8 4\n[Building House]\nSize = 6 4\nCivilian = yes\n");
        ASSERT_TRUE(Rules::loadAll(rules(), data.data, data.error)) << data.error;
        app->game.openEditor(nullptr, 256);
        // Stops the setup here, since the group helpers dereference this world without a check.
        ASSERT_NE(app->game.world, nullptr);
    }

    // The fixed position and size keep the layout the same from frame to frame, so a scan for an
    // item finds it where the previous frame drew it. The title has to stay "Mission", because
    // panelWindow() looks the window up by that name.
    void draw() override {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(1000.0f, 700.0f));
        ImGui::Begin("Mission");
        if (tab == Tab::Objectives) app->drawMissionObjectivesTab();
        if (tab == Tab::Triggers) app->drawMissionTriggersTab();
        if (tab == Tab::Groups) app->drawMissionGroupsTab();
        ImGui::End();
    }

    // The Mission window, or the child region named by pane.
    ImGuiWindow* panelWindow() override {
        ImGuiWindow* window = ImGui::FindWindowByName("Mission");
        if (pane.empty() || window == nullptr) return window;
        // ImGui names a child window after its parent, a slash, the child's own name, an
        // underscore and its id in hex. Searching for "/list_" with both marks keeps a pane called
        // "list" from matching a longer name that merely contains it.
        const std::string part = "/" + pane + "_";
        for (ImGuiWindow* child : GImGui->Windows)
            if (child->ParentWindow == window && std::string(child->Name).find(part) != std::string::npos)
                return child;
        // Null here means the pane has not been drawn yet. shownPane() draws a frame and asks
        // again, while clickId() and tooltipOf() need the pane to exist by the time they use its
        // rectangle.
        return nullptr;
    }
    // The pane, drawn once first when it is not there yet.
    ImGuiWindow* shownPane() {
        // ImGui creates a window when it is first begun, so one frame is enough to make the pane
        // findable.
        if (panelWindow() == nullptr) frame();
        return panelWindow();
    }
    // An item drawn under PushID(row) in the current pane.
    ImGuiID rowItem(int32_t row, const char* label) { return rowEntry(shownPane()->ID, row, label); }
    // Counts occurrences in the text of the last drawn frame, so call frame() first if the mission
    // was changed directly. The search resumes one character after a match, and overlapping
    // matches count too.
    size_t  timesShown(const std::string& text) const {
        size_t count = 0;
        for (size_t at = frameText.find(text); at != std::string::npos; at = frameText.find(text, at + 1)) ++count;
        return count;
    }
    // Draws a frame before the click so that the item is laid out for the current tab and mission,
    // then searches the current pane for the id. The id is taken as it is: build it with rowItem()
    // or groupItem().
    bool    clickId(ImGuiID id) {
        frame();
        return clickIn(panelWindow()->Rect(), id);
    }

    // A shipped mission copied into the test's folder and opened, its first trigger selected.
    void openShipped(const char* file, const char* id) {
        const std::filesystem::path copy = scratch.path() / file;
        // copy_file throws when the target already exists, so a test that opens the same mission
        // twice has to remove the first copy beforehand.
        std::filesystem::copy_file(std::filesystem::path(test::shippedDataDir()) / "missions" / file, copy);
        openFile(copy.string(), id);
    }
    // Meant for loops over cases: the text is read into app->mission again, so a case does not see
    // the edits of the one before.
    void openText(const std::string& text, const char* id) { openFile(scratch.write("m.ini", text), id); }
    void openFile(const std::string& path, const char* id) {
        std::string error;
        ASSERT_TRUE(readMissionFile(app->mission, path, id, error)) << error;
        // Section 0 is the [Mission] header and triggers start at 1, so a file with more than one
        // section selects its first trigger, and one with the header alone selects nothing, which
        // is -1.
        app->missionSection = app->mission.sections.size() > 1 ? 1 : -1;
    }

    // Starts at 1 to skip the [Mission] section, so the id at position i belongs to section i + 1.
    std::vector<std::string> triggerIds() {
        std::vector<std::string> ids;
        for (size_t i = 1; i < app->mission.sections.size(); ++i) ids.push_back(app->mission.sections[i].id);
        return ids;
    }
    // Returns the Objective values in file order, whether or not the tab could read them. Needs an
    // open mission, as section 0 is indexed without a check.
    std::vector<std::string> objectiveValues() {
        std::vector<std::string> values;
        for (const MissionLine& line : app->mission.sections[0].lines)
            if (line.key == "Objective") values.push_back(line.value);
        return values;
    }
    // Both indices go through at(), so a missing section or line throws and fails the test instead
    // of reading out of bounds. Notes do not count as lines here: they are kept with the line or
    // header they stand above.
    std::string lineValue(size_t section, size_t line) { return app->mission.sections.at(section).lines.at(line).value; }

    // Keeps the mouse still over the item until its tooltip shows; the frame's text.
    std::string tooltipOf(ImGuiID id) {
        const ImRect rect = panelWindow()->Rect();
        // Walks the pane in steps of 8 by 3 pixels until ImGui reports the wanted id as hovered.
        // An item smaller than a step could fall between two probes.
        for (float y = rect.Min.y + 1.0f; y < rect.Max.y; y += 3.0f)
            for (float x = rect.Min.x + 1.0f; x < rect.Max.x; x += 8.0f) {
                frame(ImVec2(x, y), false);
                if (GImGui->HoveredId != id) continue;
                // ImGui can hold a tooltip back until the mouse has rested on the item for a
                // while, so the same position is repeated for 60 frames before the text is taken.
                for (int i = 0; i < 60; ++i) frame(ImVec2(x, y), false);
                return frameText;
            }
        // The item was never hovered. The empty text makes a caller's search for the tooltip's
        // words fail.
        return {};
    }

    Tab              tab = Tab::Objectives;
    // Name of the child region to look in; empty means the whole Mission window. It affects where
    // items are searched for, not what is drawn.
    std::string      pane;
    test::EditorData data;
    test::TempDir    scratch;
};

//-----------------------------------------------------------------------------
// Names
//-----------------------------------------------------------------------------

TEST_F(MissionTabs, IdentifierFromFollowsTheMapFolderRule) {
    struct Case {
        const char* typed;
        const char* identifier;
    };
    // Words are joined with a capital first letter, and capitals inside a word stay. Umlauts and
    // the sharp s are spelt out as two letters, other marks drop out, and input that leaves
    // nothing becomes "Custom".
    const Case cases[] = {
        {"tank destroyed", "TankDestroyed"}, {"Ärger am Fluß", "AergerAmFluss"}, {"T-72B #2", "T72B2"},
        {";;  !", "Custom"},                 {"", "Custom"},                      {"BridgeDown", "BridgeDown"},
    };
    for (const Case& c : cases) EXPECT_EQ(identifierFrom(c.typed), c.identifier) << c.typed;
}

TEST_F(MissionTabs, UniqueTriggerNameNumbersTakenNames) {
    // "tank gone" becomes TankGone, which is taken. The next try, TankGone2, collides with
    // tankgone2, so the answer is TankGone3.
    openText("[Mission M]\n[Trigger TankGone]\n[Trigger tankgone2]\n[Trigger Other]\n", "M");
    EXPECT_EQ(app->uniqueTriggerName("tank gone"), "TankGone3");  // names compare in any case
    EXPECT_EQ(app->uniqueTriggerName("Bridge"), "Bridge");
    EXPECT_EQ(app->uniqueTriggerName("M"), "M");  // the [Mission] section is no trigger
}

//-----------------------------------------------------------------------------
// Objectives tab
//-----------------------------------------------------------------------------

// Clicking Hidden rewrites a value the row reads and never touches one it can't.
TEST_F(MissionTabs, ObjectiveRowsRewriteOnlyValuesTheyRead) {
    struct Case {
        const char* value;
        const char* afterHidden;  // nullptr: shown as raw text, no checkbox
    };
    // A readable value has an id, a kind and then text or "hidden", split by any run of spaces,
    // tabs and commas. A rewrite joins these parts with single spaces and spells the kind its own
    // way, but leaves commas and double spaces inside the text. Without text, "..." is put in:
    // "Win Primary hidden" would otherwise become "Win Primary", which the row can no longer read.
    const Case cases[] = {
        {"Win Primary Hold the bridge", "Win Primary hidden Hold the bridge"},
        {"Bronze Secondary hidden Destroy the bunker", "Bronze Secondary Destroy the bunker"},
        {"Win, primary,, Hold,  the bridge", "Win Primary hidden Hold,  the bridge"},
        {"Win Primary hidden", "Win Primary ..."},
        {"Win SECONDARY HIDDEN ,\tGo", "Win Secondary Go"},
        {"Win Primary", nullptr},
        {"Win Tertiary Hold the bridge", nullptr},
        {"Win", nullptr},
    };
    for (const Case& c : cases) {
        openText(std::string("[Mission M]\nName = M\nObjective = ") + c.value + "\n", "M");
        tab = Tab::Objectives;
        frame();
        // A value shown as raw text has no checkboxes (the help line names Hidden once).
        EXPECT_EQ(timesShown("Hidden"), c.afterHidden != nullptr ? 2u : 1u) << c.value;
        if (c.afterHidden != nullptr) {
            EXPECT_TRUE(clickId(rowItem(1, "Hidden"))) << c.value;
        }
        // One more drawing, so that a raw value is also shown to survive being displayed without
        // any click.
        frame();
        EXPECT_EQ(lineValue(0, 1), c.afterHidden != nullptr ? c.afterHidden : c.value) << c.value;
    }
}

TEST_F(MissionTabs, ObjectiveTextFieldsStoreSafeValues) {
    struct Case {
        const char* value;
        const char* field;
        const char* typed;
        const char* stored;
    };
    // A semicolon would start a comment in the mission file, so it is stored as a comma. A #
    // before a space turns into a space, which is why "fast # now" ends up with three spaces,
    // while "#44aa88" is kept. Spaces at the ends are cut, and an emptied text becomes "..." so
    // that the row stays readable.
    const Case cases[] = {
        {"Win Primary Hold it", "##text", "", "Win Primary ..."},
        {"Win Primary Hold it", "##text", "Hold;fast # now ", "Win Primary Hold,fast   now"},
        {"Win Primary hidden Hold it", "##text", "Keep #44aa88", "Win Primary hidden Keep #44aa88"},
        {"Win Primary", "##raw", "  Win Tertiary;the gate # now ", "Win Tertiary,the gate   now"},
        {"Win Primary", "##raw", "x;y", "x,y"},
    };
    for (const Case& c : cases) {
        openText(std::string("[Mission M]\nObjective = ") + c.value + "\n", "M");
        tab = Tab::Objectives;
        frame();
        // The index is 0 here because the Objective line is the first one under the header.
        typeInto(rowItem(0, c.field), c.typed);
        EXPECT_EQ(lineValue(0, 0), c.stored) << c.typed;
    }
}

TEST_F(MissionTabs, ObjectiveIdRenamesItEverywhere) {
    openShipped("laststand.ini", "LastStand");
    tab = Tab::Objectives;
    frame();
    // The row's id is the line's index within the section, not its place among the objectives, so
    // it has to be looked up in the shipped file.
    const int32_t line = app->mission.sections[0].indexOfKey("Objective");  // Survive
    typeInto(rowItem(line, "##id"), "hold-out");
    EXPECT_EQ(lineValue(0, static_cast<size_t>(line)), "HoldOut Primary Hold the gate until the tenth wave");
    // The trigger Held completes this objective, so its Do line has to follow the new id or it
    // would name an objective that no longer exists.
    const int32_t held = app->mission.findTrigger("Held");
    EXPECT_EQ(app->mission.sections[static_cast<size_t>(held)].value("Do"), "Complete HoldOut");
    // The other objective and its Fail line are left alone.
    EXPECT_EQ(objectiveValues()[1], "HQ Primary Keep the headquarters standing");
    EXPECT_EQ(app->mission.sections[static_cast<size_t>(app->mission.findTrigger("Lost"))].value("Do"), "Fail HQ");
}

TEST_F(MissionTabs, AddObjectiveTakesTheFirstFreeNumberOfTheLastCheck) {
    openShipped("laststand.ini", "LastStand");
    // These ids are set by hand and do not occur in the file, which shows that the check's list is
    // consulted. Number 1 is taken, 3 is taken in another case, and so the new one gets 2.
    app->missionCheck.objectives = {{.id = "Objective1", .text = "a"}, {.id = "objective3", .text = "b"}};
    tab = Tab::Objectives;
    ASSERT_TRUE(clickItem("+ Objective"));
    const std::vector<std::string> expected = {"Survive Primary Hold the gate until the tenth wave",
                                               "HQ Primary Keep the headquarters standing",
                                               "Objective2 Primary What the player has to do"};
    EXPECT_EQ(objectiveValues(), expected);
    // After the last Objective line, before the Start lines.
    const std::vector<MissionLine>& lines = app->mission.sections[0].lines;
    const auto added = std::find_if(lines.begin(), lines.end(),
                                    [](const MissionLine& l) { return l.value == "Objective2 Primary What the player has to do"; });
    // Has to stop the test on failure, because the next lines step from this iterator to its
    // neighbours.
    ASSERT_NE(added, lines.end());
    EXPECT_EQ((added - 1)->value, "HQ Primary Keep the headquarters standing");
    EXPECT_EQ((added + 1)->key, "Start");
}

TEST_F(MissionTabs, RemovingAnObjectiveTakesTheNotesAboveIt) {
    openText("[Mission M]\n; first\nObjective = A Primary a\n; second\nObjective = B Primary b\nStart = Track X\n", "M");
    tab = Tab::Objectives;
    // Row 1 is objective B: the notes are not lines of their own, so they do not shift the index.
    ASSERT_TRUE(clickId(rowItem(1, "x")));
    // Comparing the whole file shows that "; second" went with its objective, while "; first" and
    // the Start line stayed.
    EXPECT_EQ(app->mission.write(), "[Mission M]\n; first\nObjective = A Primary a\nStart = Track X\n");
}

//-----------------------------------------------------------------------------
// Triggers tab
//-----------------------------------------------------------------------------

TEST_F(MissionTabs, NewTriggerIsNumberedAfterTheSectionsAndSelected) {
    struct Case {
        const char*              text;
        int32_t                  selected;
        std::vector<std::string> ids;
        int32_t                  newSection;
    };
    // The first number tried is the count of sections, [Mission] included: three sections give
    // Trigger3, and the header alone gives Trigger1. A name taken in any case moves on to the next
    // number, hence Trigger4. The new section goes right after the selected one, or to the end
    // when the selection is -1.
    const Case cases[] = {
        {"[Mission M]\n[Trigger Lost]\n[Trigger Held]\n", 1, {"Lost", "Trigger3", "Held"}, 2},
        {"[Mission M]\n[Trigger Lost]\n[Trigger trigger3]\n", 2, {"Lost", "trigger3", "Trigger4"}, 3},
        {"[Mission M]\n[Trigger Lost]\n[Trigger Held]\n", -1, {"Lost", "Held", "Trigger3"}, 3},
        {"[Mission M]\n", -1, {"Trigger1"}, 1},
    };
    for (const Case& c : cases) {
        openText(c.text, "M");
        app->missionSection = c.selected;
        tab = Tab::Triggers;
        pane = "list";
        ASSERT_TRUE(clickItem("+ Trigger")) << c.text;
        EXPECT_EQ(triggerIds(), c.ids) << c.text;
        EXPECT_EQ(app->missionSection, c.newSection) << c.text;
    }
    // One blank line above, the '=' of both lines in one column.
    EXPECT_EQ(app->mission.write(), "[Mission M]\n\n[Trigger Trigger1]\nWhen = Time 60\nDo   = Message Control: ...\n");
}

TEST_F(MissionTabs, UpAndDownStopAtTheEnds) {
    openShipped("frontier.ini", "RiverCrossing");
    const std::vector<std::string> shipped = triggerIds();
    // The section numbers below rely on this count: 7 is the last trigger, and a shipped mission
    // with more or fewer would make the end checks meaningless.
    ASSERT_EQ(shipped.size(), 7u);
    tab = Tab::Triggers;
    pane = "trigger";

    // Opening the file selected section 1, so this tries to move the first trigger above the
    // [Mission] section, which has to stay at index 0.
    ASSERT_TRUE(clickItem("Up"));
    EXPECT_EQ(triggerIds(), shipped);
    EXPECT_EQ(app->missionSection, 1);

    app->missionSection = 7;
    ASSERT_TRUE(clickItem("Down"));
    EXPECT_EQ(triggerIds(), shipped);
    EXPECT_EQ(app->missionSection, 7);

    // Raids trades places with BunkerGone, and the selection follows the moved trigger from 7 to 6
    // rather than staying on the position.
    ASSERT_TRUE(clickItem("Up"));
    EXPECT_EQ(triggerIds(),
              (std::vector<std::string>{"Victory", "Armour", "BridgeBlown", "TownHeld", "Scouts", "Raids", "BunkerGone"}));
    EXPECT_EQ(app->missionSection, 6);
    ASSERT_TRUE(clickItem("Down"));
    EXPECT_EQ(triggerIds(), shipped);
    EXPECT_EQ(app->missionSection, 7);
    // The comment above the header moves with its section.
    EXPECT_EQ(app->mission.sections[7].commentsAbove.back(),
              "; Off until the armour comes; then a raid on the town every three minutes.");
}

TEST_F(MissionTabs, CopyTakesTheNextFreeNumberAndOneBlankLine) {
    // Kept in a variable because the expected file starts with this very text: copying must leave
    // the original sections as they were written.
    const std::string shipped = "[Mission M]\n\n[Trigger Other]\nWhen = Time 5\n\n; the main push\n"
                                "[Trigger Attack] ; at dawn\nRepeat = 30 ; often\nWhen = Time 10\n; end\n";
    openText(shipped, "M");
    app->missionSection = 2;
    tab = Tab::Triggers;
    pane = "trigger";
    ASSERT_TRUE(clickItem("Copy"));
    EXPECT_EQ(triggerIds(), (std::vector<std::string>{"Other", "Attack", "Attack2"}));
    EXPECT_EQ(app->missionSection, 3);
    // Goes back to the original Attack while Attack2 exists. The second copy is named Attack3 but
    // is inserted directly after its source, and so comes before Attack2.
    app->missionSection = 2;
    ASSERT_TRUE(clickItem("Copy"));
    EXPECT_EQ(triggerIds(), (std::vector<std::string>{"Other", "Attack", "Attack3", "Attack2"}));
    EXPECT_EQ(app->missionSection, 3);
    // The header's comment, the lines and the notes after them come along; the notes above do not.
    EXPECT_EQ(app->mission.write(), shipped +
                                        "\n[Trigger Attack3] ; at dawn\nRepeat = 30 ; often\nWhen = Time 10\n; end\n"
                                        "\n[Trigger Attack2] ; at dawn\nRepeat = 30 ; often\nWhen = Time 10\n; end\n");
}

TEST_F(MissionTabs, RenamingATriggerRenamesItsUsesUnlessTheNameIsTaken) {
    struct Case {
        const char*              typed;
        std::vector<std::string> ids;
        const char*              enableLine;  // Armour's Enable line afterwards
        const char*              toast;
    };
    // The typed name is turned into an identifier before it is compared: "bunker-gone" becomes
    // BunkerGone and is refused, as is "victory" despite its case. A trigger does not collide with
    // itself, so RAIDS may replace Raids, and the Enable line takes the new spelling.
    const Case cases[] = {
        {"night-raids", {"Victory", "Armour", "BridgeBlown", "TownHeld", "Scouts", "BunkerGone", "NightRaids"},
         "Enable NightRaids", ""},
        {"victory", {"Victory", "Armour", "BridgeBlown", "TownHeld", "Scouts", "BunkerGone", "Raids"}, "Enable Raids",
         "Another trigger has that name"},
        {"bunker-gone", {"Victory", "Armour", "BridgeBlown", "TownHeld", "Scouts", "BunkerGone", "Raids"},
         "Enable Raids", "Another trigger has that name"},
        {"RAIDS", {"Victory", "Armour", "BridgeBlown", "TownHeld", "Scouts", "BunkerGone", "RAIDS"}, "Enable RAIDS", ""},
    };
    for (const Case& c : cases) {
        // openShipped() copies without overwriting, so the copy from the previous case has to go
        // first.
        std::filesystem::remove(scratch.path() / "frontier.ini");
        openShipped("frontier.ini", "RiverCrossing");
        // A toast left by an earlier case would otherwise be mistaken for this one's.
        app->game.toastText.clear();
        app->missionSection = 7;  // Raids
        tab = Tab::Triggers;
        pane = "trigger";
        frame();
        typeInto(itemId("##name"), c.typed);
        EXPECT_EQ(triggerIds(), c.ids) << c.typed;
        // Section 2 is Armour, the second trigger in the lists above, and its fifth line is the
        // one that enables Raids.
        EXPECT_EQ(lineValue(2, 4), c.enableLine) << c.typed;
        EXPECT_EQ(app->game.toastText, c.toast) << c.typed;
    }
}

TEST_F(MissionTabs, DeleteWaitsUntilNoLineNamesTheTrigger) {
    openText("[Mission M]\nName = M\n\n[Trigger Raids]\nWhen = Time 10\n\n[Trigger Start]\nWhen = After raids 30\n"
             "Do = Enable Raids\nDo = Message Control: raids, Raids! coming\n\n[Trigger Last]\nWhen = Time 99\n",
             "M");
    tab = Tab::Triggers;
    pane = "trigger";
    frame();
    EXPECT_NE(tooltipOf(itemId("Delete")).find("Named by 3 line(s) (After, Enable, Disable): change those first"),
              std::string::npos);
    // The click itself has to reach the button, yet nothing may be removed, since lines of Start
    // still name Raids.
    ASSERT_TRUE(clickItem("Delete"));
    EXPECT_EQ(triggerIds(), (std::vector<std::string>{"Raids", "Start", "Last"}));

    // The last one goes, the selection steps back; the only one goes, none is selected.
    app->missionSection = 3;
    ASSERT_TRUE(clickItem("Delete"));
    EXPECT_EQ(triggerIds(), (std::vector<std::string>{"Raids", "Start"}));
    EXPECT_EQ(app->missionSection, 2);
    // The selection is now Start, which no line names. Deleting it also removes the lines that
    // named Raids, so the next click is allowed to delete Raids.
    ASSERT_TRUE(clickItem("Delete"));
    EXPECT_EQ(triggerIds(), (std::vector<std::string>{"Raids"}));
    EXPECT_EQ(app->missionSection, 1);
    ASSERT_TRUE(clickItem("Delete"));
    EXPECT_TRUE(triggerIds().empty());
    EXPECT_EQ(app->missionSection, -1);
    // The text to check comes from the last drawn frame, so draw one with the empty selection.
    frame();
    EXPECT_TRUE(shows("Pick a trigger on the left. When all its conditions hold, its actions run in order."));
}

TEST_F(MissionTabs, EnabledAddsAndRemovesItsLine) {
    openText("[Mission M]\n[Trigger A]\nWhen = Time 10\nDo = Win\n", "M");
    tab = Tab::Triggers;
    pane = "trigger";
    // A trigger without an Enabled line counts as enabled, so the first click turns it off by
    // adding "Enabled = no" at the top. The second click removes that line instead of writing yes,
    // which brings back the original text.
    ASSERT_TRUE(clickItem("Enabled"));
    EXPECT_EQ(app->mission.write(), "[Mission M]\n[Trigger A]\nEnabled = no\nWhen = Time 10\nDo = Win\n");
    ASSERT_TRUE(clickItem("Enabled"));
    EXPECT_EQ(app->mission.write(), "[Mission M]\n[Trigger A]\nWhen = Time 10\nDo = Win\n");
}

TEST_F(MissionTabs, RepeatStoresWholeSecondsOrNothing) {
    struct Case {
        const char* typed;
        const char* repeat;  // the Repeat value afterwards, "" none
    };
    // Fractions are cut off, not rounded: 12.7 gives 12, and 0.5 gives 0, which removes the line
    // just as a typed 0 does. Values above 3600 are held at 3600.
    const Case cases[] = {{"12.7", "12"}, {"1", "1"}, {"0.5", ""}, {"5000", "3600"}, {"0", ""}};
    for (const Case& c : cases) {
        openText("[Mission M]\n[Trigger A]\nRepeat = 30\nWhen = Time 10\n", "M");
        tab = Tab::Triggers;
        pane = "trigger";
        // Half a second away first: a press where the last case pressed would be a double click.
        for (int i = 0; i < 30; ++i) frame(ImVec2(990.0f, 690.0f), false);
        // Ctrl+click makes the drag field a text field.
        ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, true);
        // The result is kept and asserted after Ctrl is released, so a failed click cannot leave
        // the key held. Ctrl must also be up before typing, as ImGui treats keys pressed with it
        // as shortcuts.
        const bool clicked = clickIn(panelWindow()->Rect(), itemId("Repeat"));
        ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, false);
        ASSERT_TRUE(clicked);
        replaceTextAndEnter(c.typed);
        EXPECT_EQ(app->mission.sections[1].value("Repeat"), c.repeat) << c.typed;
    }
}

TEST_F(MissionTabs, ListFiltersAndSelects) {
    openShipped("frontier.ini", "RiverCrossing");
    // With no trigger selected, a selected trigger's details cannot put either name into the
    // frame's text.
    app->missionSection = -1;
    app->triggerFilter = "RAID";
    tab = Tab::Triggers;
    frame();
    EXPECT_TRUE(shows("Raids"));
    EXPECT_FALSE(shows("Victory"));
    pane = "list";
    // A row's tooltip lists its lines.
    const std::string tooltip = tooltipOf(rowItem(7, "Raids"));
    EXPECT_NE(tooltip.find("Enabled = no"), std::string::npos) << tooltip;
    EXPECT_NE(tooltip.find("Do = Ping 0 Town defend"), std::string::npos) << tooltip;
    // The row's id is its section number, so Raids is still 7 although the filter has hidden other
    // rows above it.
    ASSERT_TRUE(clickId(rowItem(7, "Raids")));
    EXPECT_EQ(app->missionSection, 7);
}

//-----------------------------------------------------------------------------
// Groups tab
//-----------------------------------------------------------------------------

class MissionGroups : public MissionTabs {
protected:
    MatchWorld& world() { return *app->game.world; }
    Entity tank(float x) { return world().spawnMapObjects({.player = 0, .id = "T72", .x = x, .z = 60.0f}); }
    // Places a structure through the same map-line route as tank(). Clearing isUnit is what makes
    // the line stand for a building.
    Entity depot() {
        MapUnit line{.player = 0, .id = "Depot", .x = 100.0f, .z = 100.0f};
        line.isUnit = false;
        return world().spawnMapObjects(line);
    }
    // Dereferences the lookup directly, which relies on SetUp having written House into
    // buildings.ini.
    Entity house() { return world().placeCivilianBuilding(*rules().findBuilding("House"), {150.0f, 150.0f}, 0.0f); }
    // The tag is an index into world().tagNames, so set those names to match. Things spawned from
    // map lines keep it in FromMap, while the civilian house keeps it in Civilian; an entity with
    // neither does not fit here.
    void   tagAs(Entity e, int32_t tag) {
        if (FromMap* placed = world().registry.tryGet<FromMap>(e)) placed->tag = tag;
        else world().registry.get<Civilian>(e).tag = tag;
    }
    // Rebuilds the id ImGui gives an item drawn under PushID(group), by hashing the label with the
    // group's hash as seed. A "###" in a label restarts the hash from that seed, so "###group"
    // finds a header whatever its visible text says.
    ImGuiID groupItem(const char* group, const char* label) {
        return ImHashStr(label, 0, ImHashStr(group, 0, shownPane()->ID));
    }
};

TEST_F(MissionGroups, NoGroupsSaysHowToMakeOne) {
    tab = Tab::Groups;
    frame();
    EXPECT_TRUE(shows("No groups yet: select a unit or structure and give it a tag, or tag a box of them."));
}

TEST_F(MissionGroups, GroupsJoinTheMissionsAndTheMapsTagsInByteOrder) {
    world().tagNames = {"Bravo", "alpha", "Lonely", "Depot"};
    tagAs(tank(60.0f), 0);
    tagAs(tank(80.0f), 0);
    tagAs(house(), 2);
    tagAs(depot(), 1);  // carries "alpha", which the mission spells Alpha
    app->missionCheck.tags = {"Zulu", "Alpha"};
    tab = Tab::Groups;
    frame();
    const std::vector<std::string> headers = {"Alpha  (made by the script)", "Bravo  (2 on the map)",
                                              "Depot  (made by the script)", "Lonely  (1 on the map)",
                                              "Zulu  (made by the script)"};
    // Searching on from the previous match makes this a check of the order as well as of the
    // presence of the headers.
    size_t from = 0;
    for (const std::string& header : headers) {
        const size_t at = frameText.find(header, from);
        ASSERT_NE(at, std::string::npos) << header << "\n" << frameText;
        from = at;
    }
    EXPECT_FALSE(shows("alpha  ("));
    // Only the groups with things on the map offer Select (the help line says it once more).
    EXPECT_EQ(timesShown("Select"), 3u);
    EXPECT_TRUE(clickId(groupItem("Bravo", "Select")));
    EXPECT_TRUE(clickId(groupItem("Lonely", "Select")));
}

TEST_F(MissionGroups, SelectPicksTheThingsAndLooksAtTheirMiddle) {
    world().tagNames = {"Column", "Home", "Store"};
    const Entity first = tank(60.0f);
    const Entity second = tank(100.0f);
    const Entity store = depot();
    const Entity home = house();
    tagAs(first, 0);
    tagAs(second, 0);
    tagAs(home, 1);
    tagAs(store, 2);
    // Starts from another tool, so that the switch to Select below is really caused by the click.
    app->game.editor.tool = EditorTool::Road;
    tab = Tab::Groups;

    ASSERT_TRUE(clickId(groupItem("Column", "Select")));
    // A reference, not a copy, so the checks further down see what the later clicks change.
    const EditorState& editor = app->game.editor;
    EXPECT_EQ(editor.tool, EditorTool::Select);
    // Several things go into picks and leave the single pick empty; a group of one does the
    // reverse, as the loop below checks.
    EXPECT_EQ(editor.pick.kind, PickKind::None);
    ASSERT_EQ(editor.picks.size(), 2u);
    for (const Pick& p : editor.picks) EXPECT_EQ(p.kind, PickKind::Unit);
    // Worked out from the positions the game reports, not from the 60 and 100 passed to tank(),
    // because the camera has to agree with the former.
    const glm::vec2 middle = (app->game.pickPosition(editor.picks[0]) + app->game.pickPosition(editor.picks[1])) * 0.5f;
    EXPECT_FLOAT_EQ(app->game.camera.focus.x, middle.x);
    EXPECT_FLOAT_EQ(app->game.camera.focus.y, middle.y);

    struct Case {
        const char* group;
        Entity      entity;
    };
    // The civilian house and the player's depot keep their tags in different components, yet both
    // have to be picked as a Structure.
    for (const Case& c : {Case{"Home", home}, Case{"Store", store}}) {
        ASSERT_TRUE(clickId(groupItem(c.group, "Select"))) << c.group;
        EXPECT_EQ(editor.pick, (Pick{PickKind::Structure, 0, c.entity})) << c.group;
        EXPECT_TRUE(editor.picks.empty()) << c.group;
        const glm::vec2 at = app->game.pickPosition(editor.pick);
        EXPECT_FLOAT_EQ(app->game.camera.focus.x, at.x) << c.group;
        EXPECT_FLOAT_EQ(app->game.camera.focus.y, at.y) << c.group;
    }
}

// The quick actions under an open group name its only thing by its type's name.
TEST_F(MissionGroups, QuickActionsUseTheOnlyThingsName) {
    // The quick actions write Objective lines into section 0, so a mission has to be open first.
    openText("[Mission M]\nName = M\n", "M");
    world().tagNames = {"Home", "Column"};
    tagAs(house(), 0);
    tagAs(tank(60.0f), 1);
    tagAs(tank(90.0f), 1);
    tab = Tab::Groups;
    frame();
    // Groups start closed and their actions are not drawn, so both headers have to be clicked open
    // before the buttons can be found.
    EXPECT_FALSE(shows("Objective: destroy it"));
    ASSERT_TRUE(clickId(groupItem("Home", "###group")));
    ASSERT_TRUE(clickId(groupItem("Column", "###group")));
    ASSERT_TRUE(shows("Objective: destroy it"));
    ASSERT_TRUE(clickId(groupItem("Home", "Objective: destroy it")));
    ASSERT_TRUE(clickId(groupItem("Column", "Objective: destroy it")));
    // Home holds one thing, so the text names its type, House. Column holds two tanks, so the text
    // falls back to the tag. The objective's id is built from the tag in both cases.
    EXPECT_EQ(objectiveValues(), (std::vector<std::string>{"DestroyHome Primary Destroy the House",
                                                           "DestroyColumn Primary Destroy the Column"}));
}

}  // namespace
}  // namespace bkn
