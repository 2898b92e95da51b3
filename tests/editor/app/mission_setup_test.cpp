// The Setup tab of the Mission window, drawn and clicked in real UI frames
// without a display over a copy of the shipped Last Stand mission: what each
// control writes into the [Mission] section.

#include "editor/app/editor_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/ini.h"
#include "data/rules.h"
#include "editor/mission/mission_file.h"
#include "editor/tools/editor_fixture.h"
#include "test_support.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

std::string setupTestShippedMission() { return test::fileBytes(test::shippedDataDir() + "/missions/laststand.ini"); }

// The shipped data, and Last Stand read from a copy and checked as the window
// checks it (its areas: Gate, Base, North, East).
class SetupTab : public UiFrameTest {
protected:
    void SetUp() override {
        UiFrameTest::SetUp();
        ImGui::GetIO().DisplaySize = ImVec2(1280.0f, 1800.0f);
        const std::string path = scratch.write("laststand.ini", setupTestShippedMission());
        std::string error;
        ASSERT_TRUE(readMissionFile(app->mission, path, "LastStand", error)) << error;
        int32_t faultSection = -1;
        int32_t faultLine = -1;
        ASSERT_TRUE(app->mission.check(app->missionCheck, error, faultSection, faultLine, "Kessel")) << error;
        ASSERT_EQ(app->missionCheck.areas.size(), 4u);
        frame();
    }

    void draw() override {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(900.0f, 1800.0f));
        ImGui::Begin("Setup");
        app->drawMissionSetupTab();
        ImGui::End();
    }
    ImGuiWindow* panelWindow() override { return ImGui::FindWindowByName("Setup"); }

    MissionSection& section() { return app->mission.sections[0]; }
    // Every value of the key, in line order.
    std::vector<std::string> values(const char* key) {
        std::vector<std::string> out;
        for (const MissionLine& line : section().lines)
            if (equalsNoCase(line.key, key)) out.push_back(line.value);
        return out;
    }
    bool has(const char* key) { return section().indexOfKey(key) >= 0; }
    // The index of the nth line of the key.
    size_t lineOf(const char* key, int nth) {
        int at = -1;
        for (int k = 0; k <= nth; ++k) at = section().indexOfKey(key, at + 1);
        EXPECT_GE(at, 0) << key << " " << nth;
        return size_t(std::max(at, 0));
    }

    // An item drawn under the id of its line.
    ImGuiID inLine(size_t line, const char* label) {
        const int id = int(line);
        return ImHashStr(label, 0, ImHashData(&id, sizeof(id), panelWindow()->ID));
    }
    // One field of a drag row of several.
    static ImGuiID component(ImGuiID row, int index) { return ImHashData(&index, sizeof(index), row); }
    // The item's rectangle, found by standing the keyboard navigation on it for
    // a frame (it records the rectangle of its item), so that a click searches
    // that rectangle and not the whole tall window; the window when it is not drawn.
    ImRect rectOf(ImGuiID item) {
        frame();
        ImGuiWindow* window = panelWindow();
        window->NavRectRel[ImGuiNavLayer_Main] = ImRect();
        GImGui->NavWindow = window;
        GImGui->NavLayer = ImGuiNavLayer_Main;
        GImGui->NavId = item;
        frame();
        const ImRect found = window->NavRectRel[ImGuiNavLayer_Main];
        if (GImGui->NavId != item || found.GetWidth() <= 0.0f) return window->Rect();
        return ImGui::WindowRectRelToAbs(window, found);
    }
    bool click(ImGuiID item) { return clickIn(rectOf(item), item); }
    bool click(const char* label) { return click(itemId(label)); }
    // Clicks into the text or number field, replaces its text and presses Enter.
    void type(ImGuiID field, const char* text) {
        ASSERT_TRUE(click(field)) << text;
        replaceTextAndEnter(text);
    }
    void type(const char* label, const char* text) { type(itemId(label), text); }
    // A Ctrl+click turns a drag field into a text field; then the text and Enter.
    void typeIntoDrag(ImGuiID field, const char* text) {
        // Far enough from the last click not to make a double click.
        for (int i = 0; i < 30; ++i) frame(ImVec2(1200.0f, 1700.0f), false);
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(ImGuiMod_Ctrl, true);
        const bool clicked = click(field);
        io.AddKeyEvent(ImGuiMod_Ctrl, false);
        ASSERT_TRUE(clicked) << text;
        frame();
        replaceTextAndEnter(text);
    }
    // Clicks into the text field, goes to its end and types the text there.
    void appendInto(ImGuiID field, const char* text) {
        ASSERT_TRUE(click(field)) << text;
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(ImGuiKey_End, true);
        frame();
        io.AddKeyEvent(ImGuiKey_End, false);
        frame();
        typeAndEnter(text);
    }
    bool chooseInLineCombo(size_t line, const char* combo, const char* entry) {
        if (!click(inLine(line, combo))) return false;
        frame();
        if (GImGui->OpenPopupStack.empty()) return false;
        ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
        const bool   clicked = popup != nullptr && clickIn(popup->Rect(), ImHashStr(entry, 0, popup->ID));
        frame();
        return clicked;
    }

    test::ShippedEditorData data;
    test::TempDir           scratch;
};

// ---- Name, Map and the switches

TEST_F(SetupTab, NameAndMapStoreTheTypedTextMadeSafe) {
    type("Name", "Night; raid #one ");
    EXPECT_EQ(section().value("Name"), "Night, raid  one");
    type("Map", "  Kessel;west ");
    EXPECT_EQ(section().value("Map"), "Kessel,west");
}

TEST_F(SetupTab, ThisMapSetsTheMapIdAndShowsOnlyWhileTheMapDiffers) {
    frame();
    EXPECT_FALSE(shows("This map")) << "a map never saved has no id";
    app->game.editor.doc.id = "kessel";
    frame();
    EXPECT_FALSE(shows("This map")) << "the same map in another case";
    app->game.editor.doc.id = "Frontier";
    ASSERT_TRUE(click("This map"));
    EXPECT_EQ(section().value("Map"), "Frontier");
    frame();
    EXPECT_FALSE(shows("This map"));
}

TEST_F(SetupTab, YesNoSwitchesWriteOnlyTheNewStateAndNothingForTheDefault) {
    struct Case {
        const char* key;
        const char* label;
        const char* before;  // null: no line
        const char* afterOne;
        const char* afterTwo;  // null: no line
    };
    const Case cases[] = {
        // Fog is on without a line
        {"Fog", "Fog of war", nullptr, "no", nullptr},
        {"Fog", "Fog of war", "", "no", nullptr},
        {"Fog", "Fog of war", "off", nullptr, "no"},
        // the others are off without one; "1", "true" and "yes" are on in any case
        {"ShowEnemies", "Show enemies", "1", nullptr, "yes"},
        {"ShowEnemies", "Show enemies", "TRUE", nullptr, "yes"},
        {"ShowEnemies", "Show enemies", "Yes", nullptr, "yes"},
        {"ShowEnemies", "Show enemies", "01", "yes", nullptr},
        {"Hidden", "Hidden", nullptr, "yes", nullptr},
        {"Superweapons", "Superweapons", nullptr, "yes", nullptr},
    };
    for (const Case& c : cases) {
        section().setValue(c.key, "");
        if (c.before != nullptr) section().insertLine(c.key, c.before);
        ASSERT_TRUE(click(c.label)) << c.label;
        if (c.afterOne == nullptr) EXPECT_FALSE(has(c.key)) << c.key << " " << c.before;
        else EXPECT_EQ(values(c.key), std::vector<std::string>{c.afterOne}) << c.key << " " << c.before;
        ASSERT_TRUE(click(c.label)) << c.label;
        if (c.afterTwo == nullptr) EXPECT_FALSE(has(c.key)) << c.key << " " << c.before;
        else EXPECT_EQ(values(c.key), std::vector<std::string>{c.afterTwo}) << c.key << " " << c.before;
    }
}

TEST_F(SetupTab, SuperweaponsFromKeepsWholeSecondsAndZeroRemovesIt) {
    frame();
    EXPECT_FALSE(shows("Superweapons from")) << "only with superweapons on";
    section().setValue("Superweapons", "YES");
    frame();
    EXPECT_TRUE(shows("Superweapons from"));

    typeIntoDrag(itemId("Superweapons from"), "90.7");
    EXPECT_EQ(values("SuperweaponsFrom"), std::vector<std::string>{"90"});
    typeIntoDrag(itemId("Superweapons from"), "0");
    EXPECT_FALSE(has("SuperweaponsFrom"));

    // The field follows the switch: every word that ticks it shows the field.
    for (const char* on : {"true", "1"}) {
        section().setValue("Superweapons", on);
        frame();
        EXPECT_TRUE(shows("Superweapons from")) << on;
    }
    section().setValue("Superweapons", "no");
    frame();
    EXPECT_FALSE(shows("Superweapons from"));
}

// ---- Briefing

TEST_F(SetupTab, BriefingBoxesEditAddAndRemoveParagraphs) {
    const size_t first = lineOf("Briefing", 0);
    ASSERT_TRUE(click(inLine(first, "##paragraph")));
    replaceTextAndEnter("Hold;fast");
    // the line break typed by Enter is a space, trimmed away
    EXPECT_EQ(values("Briefing")[0], "Hold,fast");

    section().lines[lineOf("Briefing", 1)].commentsAbove = {"; the second paragraph"};
    ASSERT_TRUE(click(inLine(lineOf("Briefing", 1), "x")));
    EXPECT_EQ(values("Briefing"), std::vector<std::string>{"Hold,fast"});
    EXPECT_EQ(app->mission.write().find("the second paragraph"), std::string::npos)
        << "the comment goes with its line";

    ASSERT_TRUE(click("+ Paragraph"));
    EXPECT_EQ(values("Briefing"), (std::vector<std::string>{"Hold,fast", "..."}));
    EXPECT_EQ(lineOf("Briefing", 1), first + 1);
}

// ---- Players

TEST_F(SetupTab, RawPlayerValuesAreLeftAsTheyAreAndStoredSafeWhenTyped) {
    section().lines[lineOf("Player", 0)].value = "AtlanticCompact Human team";
    section().lines[lineOf("Player", 1)].value = "RedDirectorate Script colour red";
    ASSERT_TRUE(click("Fog of war"));  // an edit elsewhere rewrites no raw line
    EXPECT_EQ(values("Player"), (std::vector<std::string>{"AtlanticCompact Human team", "RedDirectorate Script colour red"}));

    // appended, so that no word typed on the way makes it a line the row understands
    appendInto(inLine(lineOf("Player", 1), "##raw"), "; base #no");
    EXPECT_EQ(values("Player")[1], "RedDirectorate Script colour red, base  no");
}

TEST_F(SetupTab, PlayerFieldsRewriteTheirLine) {
    // a faction and Human alone read with a base, and write it once edited
    section().lines[lineOf("Player", 0)].value = "AtlanticCompact Human";
    ASSERT_TRUE(click(inLine(lineOf("Player", 0), "base")));
    EXPECT_EQ(values("Player")[0], "AtlanticCompact Human base no");
    ASSERT_TRUE(click(inLine(lineOf("Player", 0), "base")));
    EXPECT_EQ(values("Player")[0], "AtlanticCompact Human base yes");

    // a team is held to 0..8
    type(inLine(lineOf("Player", 1), "team"), "12");
    EXPECT_EQ(values("Player")[1], "RedDirectorate Script team 8 base no");

    // a difficulty is written for a computer player only
    section().lines[lineOf("Player", 0)].value = "AtlanticCompact Human difficulty Hard money 8000";
    type(inLine(lineOf("Player", 0), "money"), "900");
    EXPECT_EQ(values("Player")[0], "AtlanticCompact Human base yes money 900");
    section().lines[lineOf("Player", 1)].value = "RedDirectorate AI difficulty Hard";
    type(inLine(lineOf("Player", 1), "start"), "2");
    EXPECT_EQ(values("Player")[1], "RedDirectorate AI base yes start 2 difficulty Hard");

    ASSERT_TRUE(chooseInLineCombo(lineOf("Player", 1), "##kind", "Script"));
    EXPECT_EQ(values("Player")[1], "RedDirectorate Script base yes start 2");
}

TEST_F(SetupTab, PlayersAreAddedUpToEightAndRemovedFromTheThirdOn) {
    frame();
    EXPECT_FALSE(shows("Remove")) << "players 0 and 1 stay";
    const std::string second = rules().factionOrder.at(1)->id;
    for (size_t count = 2; count < 8; ++count) {
        ASSERT_TRUE(click("+ Player")) << count;
        ASSERT_EQ(values("Player").size(), count + 1);
    }
    EXPECT_EQ(values("Player").back(), second + " Script team 2 base no");
    EXPECT_EQ(lineOf("Player", 7), lineOf("Player", 0) + 7) << "added after the last Player line";
    frame();
    EXPECT_FALSE(shows("+ Player")) << "eight players";

    section().lines[lineOf("Player", 2)].value = "FreeMilitia AI team 3 base yes";
    section().lines[lineOf("Player", 2)].commentsAbove = {"; the militia"};
    ASSERT_TRUE(click(inLine(lineOf("Player", 2), "Remove")));
    const std::vector<std::string> players = values("Player");
    EXPECT_EQ(players.size(), 7u);
    EXPECT_EQ(std::count(players.begin(), players.end(), "FreeMilitia AI team 3 base yes"), 0);
    EXPECT_EQ(app->mission.write().find("the militia"), std::string::npos) << "the comment goes with its line";
    frame();
    EXPECT_TRUE(shows("+ Player"));
}

// ---- Survival waves

TEST_F(SetupTab, UntickingWavesRemovesEveryWaveLineAndTickingWritesAStart) {
    const size_t objectives = values("Objective").size();
    const size_t starts = values("Start").size();
    section().lines[lineOf("WaveUnit", 2)].commentsAbove = {"; the tanks"};
    ASSERT_TRUE(click("Endless waves"));
    for (const char* key : {"Waves", "WaveFrom", "WaveTimes", "WaveSides", "WaveBonus", "WaveUnload", "WaveUnit"})
        EXPECT_FALSE(has(key)) << key;
    EXPECT_EQ(app->mission.write().find("the tanks"), std::string::npos);
    EXPECT_EQ(values("Objective").size(), objectives);
    EXPECT_EQ(values("Start").size(), starts);

    ASSERT_TRUE(click("Endless waves"));
    EXPECT_EQ(section().value("Waves"), "1 Gate");
    EXPECT_EQ(section().value("WaveFrom"), "East");
    EXPECT_EQ(section().value("WaveTimes"), "120 30 240");
    EXPECT_EQ(values("WaveUnit"), std::vector<std::string>{"T72B from 1 count 4 add 1 grow 1.05"});

    // without areas the attackers fight to and come from "Base"
    ASSERT_TRUE(click("Endless waves"));
    app->missionCheck.areas.clear();
    ASSERT_TRUE(click("Endless waves"));
    EXPECT_EQ(section().value("Waves"), "1 Base");
    EXPECT_EQ(section().value("WaveFrom"), "Base");
}

TEST_F(SetupTab, TheAttackerIsHeldToOneToSevenAndKeepsTheTag) {
    type("player attacks##w", "9");
    EXPECT_EQ(section().value("Waves"), "7 Gate tag Raiders");
    section().setValue("Waves", "2 North");
    type("player attacks##w", "0");
    EXPECT_EQ(section().value("Waves"), "1 North");
}

TEST_F(SetupTab, AreaBoxesTickAndUntickWaveFromWords) {
    const ImGuiID boxes = ImHashStr("wavefrom", 0, panelWindow()->ID);
    ASSERT_TRUE(click(ImHashStr("Gate", 0, boxes)));
    EXPECT_EQ(section().value("WaveFrom"), "North East Gate");
    section().setValue("WaveFrom", "north East NORTH");
    ASSERT_TRUE(click(ImHashStr("North", 0, boxes)));
    EXPECT_EQ(section().value("WaveFrom"), "East");
    ASSERT_TRUE(click(ImHashStr("East", 0, boxes)));
    EXPECT_FALSE(has("WaveFrom"));
}

TEST_F(SetupTab, NumberRowsWriteEveryComponentOverTheirDefaults) {
    struct Case {
        const char* key;
        const char* label;
        const char* before;  // null: no line
        int         component;
        const char* typed;
        const char* written;
    };
    const Case cases[] = {
        {"WaveSides", "Sides / more a wave", "2", 1, "0.5", "2 0.5"},
        {"WaveSides", "Sides / more a wave", "1 0.5 9 9", 0, "3", "3 0.5"},
        {"WaveTimes", "First / break / longest", nullptr, 1, "45", "120 45 240"},
        {"WaveBonus", "Bonus / more a wave", nullptr, 0, "250", "250 0"},
        {"WaveUnload", "Unload within", "150", 0, "80", "80"},
    };
    for (const Case& c : cases) {
        section().setValue(c.key, c.before != nullptr ? c.before : "");
        typeIntoDrag(component(itemId(c.label), c.component), c.typed);
        EXPECT_EQ(values(c.key), std::vector<std::string>{c.written}) << c.key;
    }
}

TEST_F(SetupTab, WaveUnitRowsRewriteTheirLineWithoutDefaultsOfEveryAndMax) {
    section().lines[lineOf("WaveUnit", 0)].value = "T72B from 1 count 4 add 1 grow 1.05";
    typeIntoDrag(component(inLine(lineOf("WaveUnit", 0), "##curve"), 0), "5");
    EXPECT_EQ(values("WaveUnit")[0], "T72B from 1 count 5 add 1 grow 1.05");

    typeIntoDrag(component(inLine(lineOf("WaveUnit", 1), "##curve"), 1), "2");
    EXPECT_EQ(values("WaveUnit")[1], "RifleInfantry from 1 count 4 add 2 grow 1 aboard BMP2");

    typeIntoDrag(inLine(lineOf("WaveUnit", 3), "max##w"), "3.9");
    EXPECT_EQ(values("WaveUnit")[3], "Gunship from 3 count 1 add 0 grow 1 every 2 max 3");
    typeIntoDrag(component(inLine(lineOf("WaveUnit", 3), "from / every##w"), 1), "1");
    EXPECT_EQ(values("WaveUnit")[3], "Gunship from 3 count 1 add 0 grow 1 max 3");
}

TEST_F(SetupTab, WaveUnitLinesAreAddedRemovedAndEditedRaw) {
    section().lines[lineOf("WaveUnit", 2)].value = "T72B speed";
    appendInto(inLine(lineOf("WaveUnit", 2), "##raw"), ";fast#");
    EXPECT_EQ(values("WaveUnit")[2], "T72B speed,fast");

    ASSERT_TRUE(click(inLine(lineOf("WaveUnit", 0), "x")));
    EXPECT_EQ(values("WaveUnit"),
              (std::vector<std::string>{"RifleInfantry count 4 aboard BMP2", "T72B speed,fast", "Gunship from 3 every 2"}));
    ASSERT_TRUE(click("+ Unit"));
    EXPECT_EQ(values("WaveUnit").back(), "T72B from 1 count 2 add 0.5");
    EXPECT_EQ(lineOf("WaveUnit", 3), lineOf("WaveUnit", 2) + 1);
}

}  // namespace
}  // namespace bkn
