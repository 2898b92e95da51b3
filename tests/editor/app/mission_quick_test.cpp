// Quick actions in real UI frames: the lines each button writes into the open
// mission, the trigger names they make, and the preparation step that may stop them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/app/ui_test_frame.h"
#include "editor/mission/mission_file.h"
#include "test_support.h"

namespace bkn {
namespace {

// The first Area line is empty, so an attack order has to pass over it to reach Gate. There is
// only one section, so a trigger added by a button becomes sections[1].
constexpr const char* kQuickMission =
    "[Mission M]\n"
    "Name      = M\n"
    "Area      =\n"
    "Area      = Gate 384 220 40\n"
    "Area      = North 384 980 60\n"
    "Objective = Win Primary Hold the gate\n"
    "Start     = Track Gate\n";

// Draws the quick actions in a window of their own. Tests set tag, name and onUse before a click,
// and the next frame passes the new values on.
class MissionQuick : public UiFrameTest {
protected:
    void draw() override {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(420.0f, 400.0f));
        ImGui::Begin("Inspector");
        missionQuickActions(*app, tag, name, onUse);
        ImGui::End();
    }
    ImGuiWindow* panelWindow() override { return ImGui::FindWindowByName("Inspector"); }

    // Also resets the chosen section and the requested tab to -1. Tests that loop over buttons
    // reopen the mission each time, and without the reset a value left by one button could pass
    // for the work of the next.
    void open(const std::string& text) {
        std::string error;
        ASSERT_TRUE(readMissionFile(app->mission, scratch.write("m.ini", text), "M", error)) << error;
        app->missionSection = -1;
        app->missionTabRequest = -1;
    }
    // Reads the [Mission] section only, which is section 0, and returns the values in line order.
    std::vector<std::string> valuesOf(const char* key) {
        std::vector<std::string> values;
        for (const MissionLine& line : app->mission.sections[0].lines)
            if (line.key == key) values.push_back(line.value);
        return values;
    }

    // The tag goes into line values, objective ids and trigger names; the display name goes into
    // the texts a player reads.
    std::string           tag = "Bridge";
    std::string           name = "Steel bridge";
    // Empty unless a test sets it, so the buttons normally act without a preparation step.
    std::function<bool()> onUse;
    test::TempDir         scratch;
};

TEST_F(MissionQuick, WithoutAMissionOnlyTheLineShows) {
    frame();
    EXPECT_TRUE(shows("Open or make a mission (Mission panel) to use it there"));
    EXPECT_FALSE(shows("Objective: destroy it"));
}

TEST_F(MissionQuick, EachButtonWritesItsLines) {
    struct Case {
        const char*              button;
        std::vector<std::string> objectives;  // afterwards
        std::vector<std::string> starts;      // afterwards
        std::string              trigger;     // the new section as written; empty: none
        // 3 for the buttons that add a Start line, 4 for those that add a trigger section.
        int32_t                  tabRequest;
    };
    const std::vector<std::string> objectives = {"Win Primary Hold the gate"};
    const std::vector<std::string> starts = {"Track Gate"};
    const Case cases[] = {
        {"Objective: destroy it",
         {"Win Primary Hold the gate", "DestroyBridge Primary Destroy the Steel bridge"},
         starts,
         "\n[Trigger BridgeDestroyed]\nWhen = Dead Bridge\nDo   = Complete DestroyBridge\n"
         "Do   = Message Control: The Steel bridge is destroyed.\n",
         4},
        {"Objective: keep it alive",
         {"Win Primary Hold the gate", "ProtectBridge Secondary Keep the Steel bridge standing"},
         starts,
         "\n[Trigger BridgeLost]\nWhen = Dead Bridge\nDo   = Fail ProtectBridge\n"
         "Do   = Message Control: We have lost the Steel bridge.\n",
         4},
        {"Mark as a target", objectives, {"Track Gate", "Mark Bridge STEEL BRIDGE"}, "", 3},
        {"Show through the fog", objectives, {"Track Gate", "Track Bridge"}, "", 3},
        {"When it is destroyed...", objectives, starts,
         "\n[Trigger BridgeGone]\nWhen = Dead Bridge\nDo   = Message Control: ...\n", 4},
        {"Order it to attack...", objectives, starts,
         "\n[Trigger BridgeAttacks]\nWhen = Time 60\nDo   = AttackMove Bridge Gate\n", 4},
    };
    for (const Case& c : cases) {
        // Reopened for each button, so that the expected lists hold one button's work and not the
        // sum of those before it.
        open(kQuickMission);
        const std::string before = app->mission.write();
        ASSERT_TRUE(clickItem(c.button)) << c.button;
        EXPECT_EQ(valuesOf("Objective"), c.objectives) << c.button;
        EXPECT_EQ(valuesOf("Start"), c.starts) << c.button;
        EXPECT_EQ(app->missionTabRequest, c.tabRequest) << c.button;
        // A button that makes no trigger must leave the section count and the selection alone.
        if (c.trigger.empty()) {
            EXPECT_EQ(app->mission.sections.size(), 1u) << c.button;
            EXPECT_EQ(app->missionSection, -1) << c.button;
            continue;
        }
        ASSERT_EQ(app->mission.sections.size(), 2u) << c.button;
        EXPECT_EQ(app->missionSection, 1) << c.button;
        const std::string written = app->mission.write();
        // Compares only the end of the written mission, because the new section goes last. The
        // expected text includes the blank line before the header and the padding that lines up
        // "Do" with "When".
        EXPECT_EQ(written.substr(written.size() - c.trigger.size()), c.trigger) << c.button;
    }
}

// Pressing the button again repeats the objective line with the same id, but trigger names must
// differ, so the second gets a 2 and the third a 3.
TEST_F(MissionQuick, SecondDestroyRepeatsTheObjectiveAndNumbersTheTrigger) {
    open(kQuickMission);
    ASSERT_TRUE(clickItem("Objective: destroy it"));
    ASSERT_TRUE(clickItem("Objective: destroy it"));
    EXPECT_EQ(valuesOf("Objective"),
              (std::vector<std::string>{"Win Primary Hold the gate", "DestroyBridge Primary Destroy the Steel bridge",
                                        "DestroyBridge Primary Destroy the Steel bridge"}));
    ASSERT_EQ(app->mission.sections.size(), 3u);
    EXPECT_EQ(app->mission.sections[1].id, "BridgeDestroyed");
    EXPECT_EQ(app->mission.sections[2].id, "BridgeDestroyed2");
    EXPECT_EQ(app->missionSection, 2);
    ASSERT_TRUE(clickItem("Objective: destroy it"));
    EXPECT_EQ(app->mission.sections[3].id, "BridgeDestroyed3");
}

TEST_F(MissionQuick, AttackGoesToTheFirstNamedAreaOrToArea) {
    struct Case {
        const char* mission;
        const char* doLine;
    };
    // Without a named area the order is written with the word "Area" as its target. The last
    // mission has an empty Area line and the word Gate under another key, and neither counts as a
    // named area.
    const Case cases[] = {
        {kQuickMission, "AttackMove Bridge Gate"},
        {"[Mission M]\nName = M\n", "AttackMove Bridge Area"},
        {"[Mission M]\nArea =\nCamera = Gate\n", "AttackMove Bridge Area"},
    };
    for (const Case& c : cases) {
        open(c.mission);
        ASSERT_TRUE(clickItem("Order it to attack..."));
        ASSERT_EQ(app->mission.sections.size(), 2u) << c.mission;
        EXPECT_EQ(app->mission.sections[1].value("Do"), c.doLine) << c.mission;
    }
}

TEST_F(MissionQuick, DisplayNameIsMadeSafeForTheLine) {
    // The semicolon becomes a comma, and '#' and the tab become a blank each. That is why " #two"
    // ends up with two blanks before "two".
    name = "Steel; bridge #two\tnow";
    open(kQuickMission);
    ASSERT_TRUE(clickItem("Objective: destroy it"));
    ASSERT_TRUE(clickItem("Mark as a target"));
    EXPECT_EQ(valuesOf("Objective").back(), "DestroyBridge Primary Destroy the Steel, bridge  two now");
    // The message is the last line of the new trigger, after its When line and its Complete line.
    EXPECT_EQ(app->mission.sections[1].lines.back().value, "Message Control: The Steel, bridge  two now is destroyed.");
    EXPECT_EQ(valuesOf("Start").back(), "Mark Bridge STEEL, BRIDGE  TWO NOW");
    // Read back, every line is what was written: nothing turned into a comment.
    const std::string path = scratch.write("back.ini", app->mission.write());
    MissionFile back;
    std::string error;
    ASSERT_TRUE(readMissionFile(back, path, "M", error)) << error;
    EXPECT_EQ(back.write(), app->mission.write());
}

TEST_F(MissionQuick, PreparationStepRunsFirstAndCanStopTheAction) {
    const char* buttons[] = {"Objective: destroy it", "Objective: keep it alive", "Mark as a target",
                             "Show through the fog",  "When it is destroyed...",  "Order it to attack..."};
    int32_t calls = 0;
    onUse = [&] {
        ++calls;
        return false;
    };
    for (const char* button : buttons) {
        open(kQuickMission);
        // A full copy of the mission, so the comparison after the click covers every section and
        // line, not just those the button would have written.
        const MissionFile before = app->mission;
        ASSERT_TRUE(clickItem(button)) << button;
        EXPECT_EQ(app->mission, before) << button;
        EXPECT_EQ(app->missionSection, -1) << button;
        EXPECT_EQ(app->missionTabRequest, -1) << button;
        // A refused action must not leave an undo step behind, or the next undo would appear to do
        // nothing.
        EXPECT_TRUE(app->missionUndo.empty()) << button;
    }
    // One call for each of the six buttons, so no button skips the step or runs it twice.
    EXPECT_EQ(calls, 6);

    // A step that agrees sees the mission still untouched.
    open(kQuickMission);
    const MissionFile before = app->mission;
    bool untouched = false;
    onUse = [&] {
        // Compared inside the step itself, because after the click the mission has already
        // changed.
        untouched = app->mission == before;
        return true;
    };
    ASSERT_TRUE(clickItem("Show through the fog"));
    EXPECT_TRUE(untouched);
    EXPECT_EQ(valuesOf("Start").back(), "Track Bridge");
}

TEST_F(MissionQuick, AddMissionTriggerAppendsLinedUpAndSelects) {
    // The header's id ends at the first blank, so this section is "Convoy" and does not clash with
    // the "ConvoyGone" made below. The output shows it: the old header is written back without
    // "gone".
    open("[Mission M]\nName = M\n\n[Trigger Convoy gone] ; old\nWhen = Time 1\n");
    // The words of the name are capitalised and joined, giving "ConvoyGone". Conditions are
    // written before actions, one line each, in the order given.
    app->addMissionTrigger("convoy gone", {"Dead Convoy", "Time 30"}, {"Lose"});
    EXPECT_EQ(app->mission.write(),
              "[Mission M]\nName = M\n\n[Trigger Convoy] ; old\nWhen = Time 1\n"
              "\n[Trigger ConvoyGone]\nWhen = Dead Convoy\nWhen = Time 30\nDo   = Lose\n");
    EXPECT_EQ(app->missionSection, 2);
    EXPECT_EQ(app->missionTabRequest, 4);
    // The name is taken now, so it gets a 2. Empty lists are accepted and give a section with a
    // header and no lines, which is still selected.
    app->addMissionTrigger("ConvoyGone", {}, {});
    EXPECT_EQ(app->mission.sections.back().id, "ConvoyGone2");
    EXPECT_TRUE(app->mission.sections.back().lines.empty());
    EXPECT_EQ(app->missionSection, 3);
}

}  // namespace
}  // namespace bkn
