/*
 * Checks how prop models are sorted into numbered themes and how the combo that filters by theme
 * behaves. The plain tests feed ids, names and theme texts straight to the rule functions. The
 * combo tests share a fixture whose draw runs the combo on a member mask and member counts, so a
 * test sets those, runs a frame and then reads the logged text, the mask or the changed flag.
 * Items can be clicked once openCombo has opened the popup, and changed tells of the latest frame
 * alone, so clickItem hands it out at once.
 */
#include "editor/app/prop_themes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "data/model_def.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

ModelDef themesModel(const std::string& id, const std::string& name = "", const std::string& theme = "") {
    ModelDef model;
    model.id = id;
    model.name = name;
    model.theme = theme;
    return model;
}

// The order of the rules matters as much as the words: CivCowBarn is 1 by its cow although it
// starts with Civ, while BaseCowshed stays 9 by its prefix. An id that meets no rule, the empty
// one included, ends at 17.
TEST(PropThemes, ThemeOfAnId) {
    struct Case {
        const char* id;
        int32_t     theme;
    };
    const Case cases[] = {
        // Civilian props: vehicles only without the car park and bus shelter words.
        {"CivCarPark", 2}, {"CivBusShelter", 3}, {"CivCarSmall", 5}, {"CivBusStop", 5}, {"CivTractor", 5},
        {"CivGardenShed", 4}, {"CivHayBales", 4}, {"CivBench", 3}, {"CivHouseSmall", 2}, {"CivPineTree", 2},
        // Scarecrow's letters run c, r, o, w; Cowshed is an animal before any other rule.
        {"Scarecrow", 17}, {"Cowshed", 1}, {"CivCowBarn", 1}, {"BaseCowshed", 9},
        // Prefixes compare with case, words without.
        {"civTree", 0}, {"dockCrane", 17}, {"DockCrane", 6}, {"TREESTUMP", 0},
        {"AirbaseNatoTower", 10}, {"AirbaseSovHangar", 11}, {"AirbaseFuel", 10}, {"Airbase", 10}, {"Airbas", 17},
        {"IndustrialChimney", 7}, {"ArsenalShed", 8}, {"BaseRock", 9}, {"RockLarge", 0}, {"FallenLogMossy", 0},
        {"TrainWagon", 5}, {"RailStation", 2}, {"HouseOfSoviets", 2}, {"T72Wreck", 17}, {"", 17},
    };
    for (const Case& c : cases) EXPECT_EQ(propThemeOf(c.id), c.theme) << c.id;
}

TEST(PropThemes, ThemeTextBeforeTheId) {
    struct Case {
        const char* id;
        const char* theme;
        int32_t     order;
    };
    const Case cases[] = {
        {"CivCarSmall", "parks", 13}, {"Scarecrow", "PARKS", 13}, {"Cowshed", "Squares and memorials", 15},
        {"Cowshed", "Flags", 12}, {"Cowshed", "", 1},
        // A text that names no theme, or names one only nearly, leaves it to the id.
        {"Cowshed", "Park", 1}, {"Cowshed", "Parks ", 1},
    };
    // The text is matched whole but without regard to case: PARKS gives 13, while "Parks " with
    // its trailing space falls back to Cowshed's own 1.
    for (const Case& c : cases) EXPECT_EQ(propThemeOrder(themesModel(c.id, "", c.theme)), c.order) << c.theme;
}

TEST(PropThemes, LabelIsTheNameElseTheId) {
    EXPECT_EQ(propLabel(themesModel("CivHouseSmall", "Cottage")), "Cottage");
    // Without a name the id loses its Civ prefix and is split at the capitals; T72B below has
    // nothing to drop or split.
    EXPECT_EQ(propLabel(themesModel("CivHouseSmall")), "House Small");
    EXPECT_EQ(propLabel(themesModel("T72B")), "T72B");
}

TEST(PropThemes, IdContainsAnyOf) {
    EXPECT_TRUE(idContainsAnyOf("CivCarPark", {"lamp", "carpark"}));
    EXPECT_FALSE(idContainsAnyOf("CivCarPark", {}));
    // An empty word would be found in every id: it counts for nothing.
    EXPECT_FALSE(idContainsAnyOf("CivCarPark", {"", ""}));
    EXPECT_FALSE(idContainsAnyOf("", {""}));
    // The empty word is skipped without ending the search, and K then matches the small k of Park
    // because case is ignored.
    EXPECT_TRUE(idContainsAnyOf("CivCarPark", {"", "K"}));
}

// ---- the combo in a frame

class ThemeCombo : public UiFrameTest {
protected:
    void draw() override {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(360.0f, 700.0f));
        ImGui::Begin("Themes");
        changed = app->drawPropThemes("##themes", mask, counts);
        ImGui::End();
    }
    // ImGui knows a window by name once it has been begun, so this is null before the first frame;
    // openCombo runs one first.
    const ImGuiWindow* themesWindow() const { return ImGui::FindWindowByName("Themes"); }
    bool openCombo() {
        frame();
        const ImGuiWindow* window = themesWindow();
        return window != nullptr && clickIn(window->Rect(), ImHashStr("##themes", 0, window->ID));
    }
    // An item of the open combo clicked; whether the frame of the click reported a change.
    bool clickItem(const char* label, bool& reported) {
        frame();
        if (GImGui->OpenPopupStack.empty()) return false;
        const ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
        // ImGui hashes a label with its window's id as the seed. The label must therefore match to
        // the letter, the count and its two spaces included, as in "Parks  (1)".
        const ImGuiID      item = ImHashStr(label, 0, popup->ID);
        // Mouse down, then up: the click lands on the frame of the release.
        for (float y = popup->Rect().Min.y + 1.0f; y < popup->Rect().Max.y; y += 3.0f)
            for (float x = popup->Rect().Min.x + 1.0f; x < popup->Rect().Max.x; x += 8.0f) {
                // The mouse first moves with the button up, in steps of 8 across and 3 down, until
                // ImGui reports the wanted item as hovered.
                frame(ImVec2(x, y), false);
                if (GImGui->HoveredId != item) continue;
                frame(ImVec2(x, y), true);
                frame(ImVec2(x, y), false);
                reported = changed;
                return true;
            }
        return false;
    }

    // Bit n stands for theme n, and no bit set means no filter.
    uint32_t             mask = 0;
    std::vector<int32_t> counts = std::vector<int32_t>(kPropThemeCount, 0);
    bool                 changed = false;
};

TEST_F(ThemeCombo, Preview) {
    struct Case {
        uint32_t    mask;
        const char* preview;
    };
    const Case cases[] = {
        {0u, "All themes"},
        {1u << 13, "Parks"},
        {(1u << 0) | (1u << 1) | (1u << 5), "3 themes"},
        // Bits past the last theme are not shown, but kept.
        {1u << 20, "All themes"},
        {(1u << 31) | (1u << 2), "Town buildings"},
        {(1u << 17) | (1u << 16), "2 themes"},
    };
    for (const Case& c : cases) {
        mask = c.mask;
        frame();
        // ImGui logs a combo's preview between braces, so this matches the closed combo and not an
        // item of its list.
        EXPECT_TRUE(shows(std::string("{ ") + c.preview + " }")) << c.mask << ": " << frameText;
        EXPECT_EQ(mask, c.mask);
        EXPECT_FALSE(changed);
    }
}

TEST_F(ThemeCombo, EveryCountZeroShowsOnlyAllAndTheHint) {
    ASSERT_TRUE(openCombo());
    frame();
    EXPECT_TRUE(shows("[ All ] tick the themes to show")) << frameText;
    for (const char* name : kPropThemeNames) EXPECT_FALSE(shows(std::string("[ ] ") + name)) << name;
    EXPECT_TRUE(noImGuiError());
}

TEST_F(ThemeCombo, CountsLabelTheThemesAndThemesPastTheListHaveNone) {
    // Theme 1 has a count of zero and is hidden; themes from 3 on lie past the end of the list and
    // are shown without a number.
    counts = {42, 0, 3};
    ASSERT_TRUE(openCombo());
    frame();
    EXPECT_TRUE(shows("[ ] Nature  (42)")) << frameText;
    EXPECT_FALSE(shows("Animals"));
    EXPECT_TRUE(shows("[ ] Town buildings  (3)"));
    // The line break right after the name proves that no count follows it.
    EXPECT_TRUE(shows("[ ] Street furniture\n"));
    EXPECT_TRUE(shows("[ ] Units and military"));
}

TEST_F(ThemeCombo, TicksSetAndClearBitsAndAllClearsEverything) {
    counts = std::vector<int32_t>(kPropThemeCount, 1);
    // Bit 25 belongs to no theme: it has to survive the ticks below and go only with All.
    mask = 1u << 25;
    ASSERT_TRUE(openCombo());
    bool reported = false;
    ASSERT_TRUE(clickItem("Parks  (1)", reported));
    EXPECT_TRUE(reported);
    EXPECT_EQ(mask, (1u << 25) | (1u << 13));
    ASSERT_TRUE(clickItem("Nature  (1)", reported));
    EXPECT_EQ(mask, (1u << 25) | (1u << 13) | 1u);
    ASSERT_TRUE(clickItem("Parks  (1)", reported));
    EXPECT_TRUE(reported);
    EXPECT_EQ(mask, (1u << 25) | 1u);
    frame();
    EXPECT_FALSE(changed);  // a frame without a click changes nothing
    ASSERT_TRUE(clickItem("All", reported));
    EXPECT_TRUE(reported);
    EXPECT_EQ(mask, 0u);
    EXPECT_TRUE(noImGuiError());
}

}  // namespace
}  // namespace bkn
