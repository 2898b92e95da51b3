// The panels in their places over a 1280 x 720 window: none hides another,
// Outliner and Map are two tabs of the place they share, and each tab is
// reached by a click, by its switch and by name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/tools/editor_fixture.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

constexpr int32_t kOutlinerIndex = static_cast<int32_t>(EditorPanel::Outliner);
// The Outliner's first section header.
constexpr const char* kOutlinerText = "Starts (";
// The Map panel's first button.
constexpr const char* kMapPanelText = "Check the map";
constexpr int32_t kMapIndex = static_cast<int32_t>(EditorPanel::Map);

class DockedPanels : public UiFrameTest {
protected:
    // A map open, so that the Outliner has sections to show.
    void SetUp() override {
        UiFrameTest::SetUp();
        app->game.openEditor(nullptr, 256);
        ASSERT_NE(app->game.world, nullptr);
    }

    // As the loop draws them; --focus names its window after the panels.
    void draw() override {
        app->drawDockedPanels();
        if (!focusName.empty()) app->focusWindowNamed(focusName);
    }

    // The windows the frame showed, by name.
    std::vector<const ImGuiWindow*> shownWindows() const {
        std::vector<const ImGuiWindow*> shown;
        for (const ImGuiWindow* window : GImGui->Windows)
            if (window->WasActive && !window->Hidden && window->ParentWindow == nullptr) shown.push_back(window);
        return shown;
    }
    ImGuiTabBar* sharedTabBar() const {
        const ImGuiWindow* window = ImGui::FindWindowByName(kOutlinerMapWindow);
        if (window == nullptr) return nullptr;
        return GImGui->TabBars.GetByKey(ImHashStr("##OutlinerMapTabs", 0, window->ID));
    }
    std::vector<std::string> tabNames() const {
        std::vector<std::string> names;
        ImGuiTabBar* bar = sharedTabBar();
        if (bar != nullptr)
            for (ImGuiTabItem& tab : bar->Tabs) names.emplace_back(ImGui::TabBarGetTabName(bar, &tab));
        return names;
    }
    bool clickTab(const char* label) {
        const ImGuiTabBar* bar = sharedTabBar();
        return bar != nullptr && clickIn(bar->BarRect, ImHashStr(label, 0, bar->ID));
    }
    // Two frames: a tab bar lays out the tabs of one frame in the next.
    void settle() {
        frame();
        frame();
    }

    test::EditorData data;
    std::string      focusName;
};

TEST_F(DockedPanels, NoPanelHidesAnother) {
    settle();
    const std::vector<const ImGuiWindow*> shown = shownWindows();
    std::vector<std::string> names;
    for (const ImGuiWindow* window : shown) names.emplace_back(window->Name);
    const std::vector<std::string> expected = {"Tools", "Tool settings", "Inspector", kOutlinerMapWindow,
                                               "Minimap", "Mission"};
    EXPECT_EQ(names, expected);
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b) {
            ImRect overlap = shown[a]->Rect();
            overlap.ClipWithFull(shown[b]->Rect());
            EXPECT_TRUE(overlap.GetWidth() <= 0.5f || overlap.GetHeight() <= 0.5f)
                << shown[a]->Name << " over " << shown[b]->Name;
        }
    EXPECT_TRUE(noImGuiError());
}

TEST_F(DockedPanels, OutlinerAndMapAreTabsOfOnePlace) {
    settle();
    EXPECT_EQ(tabNames(), (std::vector<std::string>{"Outliner", "Map"}));
    EXPECT_TRUE(shows(kOutlinerText));
    EXPECT_FALSE(shows(kMapPanelText));

    ASSERT_TRUE(clickTab("Map"));
    frame();
    EXPECT_TRUE(shows(kMapPanelText));
    EXPECT_FALSE(shows(kOutlinerText));

    ASSERT_TRUE(clickTab("Outliner"));
    frame();
    EXPECT_TRUE(shows(kOutlinerText));
    EXPECT_FALSE(shows(kMapPanelText));
    EXPECT_TRUE(noImGuiError());
}

TEST_F(DockedPanels, EachTabFollowsItsSwitch) {
    struct Case {
        bool                     outliner, map;
        std::vector<std::string> tabs;
        const char*              text;  // nullptr: the shared window is not shown
    };
    const Case cases[] = {
        {true, true, {"Outliner", "Map"}, kOutlinerText},
        {false, true, {"Map"}, kMapPanelText},
        {true, false, {"Outliner"}, kOutlinerText},
        {false, false, {}, nullptr},
    };
    for (const Case& c : cases) {
        app->panelVisible[kOutlinerIndex] = c.outliner;
        app->panelVisible[kMapIndex] = c.map;
        settle();
        const ImGuiWindow* shared = ImGui::FindWindowByName(kOutlinerMapWindow);
        const bool shown = shared != nullptr && shared->WasActive;
        EXPECT_EQ(shown, c.text != nullptr) << c.outliner << c.map;
        if (c.text == nullptr) continue;
        EXPECT_EQ(tabNames(), c.tabs) << c.outliner << c.map;
        EXPECT_TRUE(shows(c.text)) << c.outliner << c.map;
    }
}

TEST_F(DockedPanels, ClosingATabTurnsItsPanelOff) {
    settle();
    const ImGuiTabBar* bar = sharedTabBar();
    ASSERT_NE(bar, nullptr);
    // The selected tab's close button stands under the tab's id.
    const ImGuiID outlinerTab = ImHashStr("Outliner", 0, bar->ID);
    ASSERT_TRUE(clickIn(bar->BarRect, ImHashStr("#CLOSE", 0, outlinerTab)));
    settle();
    EXPECT_FALSE(app->panelVisible[kOutlinerIndex]);
    EXPECT_TRUE(app->panelVisible[kMapIndex]);
    EXPECT_EQ(tabNames(), (std::vector<std::string>{"Map"}));
}

TEST_F(DockedPanels, FocusByNameBringsTheTabForward) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"Map", kMapPanelText},
        {"Outliner", kOutlinerText},
    };
    settle();
    for (const Case& c : cases) {
        // The name is taken after the panels; the tab bar brings the tab
        // forward in the frame after it is asked, and shows it in the next.
        focusName = c.name;
        settle();
        frame();
        EXPECT_TRUE(shows(c.text)) << c.name;
        EXPECT_EQ(GImGui->NavWindow, ImGui::FindWindowByName(kOutlinerMapWindow)) << c.name;
    }
    // Once the focus frames are over, a click on the other tab holds.
    focusName.clear();
    ASSERT_TRUE(clickTab("Map"));
    frame();
    EXPECT_TRUE(shows(kMapPanelText));
}

}  // namespace
}  // namespace bkn
