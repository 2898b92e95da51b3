#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/app/status_bar.h"

#include <gtest/gtest.h>

#include <memory>

namespace bkn {
namespace {

TEST(PanelHelpers, ContainsNoCase) {
    struct Case {
        const char* text;
        const char* needle;
        bool        expected;
    };
    const Case cases[] = {
        {"", "", true},         {"Town zone", "", true},     {"", "a", false},
        {"Town zone", "ZONE", true}, {"Town zone", "Townzone", false}, {"ab", "abc", false},
        {"caf\xc3\xa9", "\xc3\x89", false},  // only A..Z fold
        {"caf\xc3\xa9", "\xc3\xa9", true},
    };
    for (const Case& c : cases) EXPECT_EQ(containsNoCase(c.text, c.needle), c.expected) << c.text << " / " << c.needle;
}

TEST(MapEditorApp, SelectToolByName) {
    struct Case {
        const char* text;
        bool        found;
        EditorTool  expected;
    };
    const Case cases[] = {
        {"unit", true, EditorTool::Unit},
        {"measure", true, EditorTool::Measure},
        {"Town", true, EditorTool::TownZone},
        {"Land", true, EditorTool::LandUse},
        {"Road", true, EditorTool::Road},
        {"Lower", true, EditorTool::RaiseLower},
        {"Smoo", false, EditorTool::Flatten},
        {"", false, EditorTool::Flatten},
    };
    auto app = std::make_unique<MapEditorApp>();
    for (const Case& c : cases) {
        app->game.editor.tool = EditorTool::Flatten;
        EXPECT_EQ(app->selectToolByName(c.text), c.found) << c.text;
        EXPECT_EQ(app->game.editor.tool, c.expected) << c.text;
    }
}

TEST(MapEditorApp, NewObjectDefaults) {
    auto app = std::make_unique<MapEditorApp>();
    EXPECT_EQ(app->popupKind, 0);
    EXPECT_EQ(app->pendingSize, 512);
    EXPECT_EQ(app->newMapName, "Custom");
    for (bool shown : app->panelVisible) EXPECT_TRUE(shown);
    EXPECT_FALSE(app->layoutBuilt);
    EXPECT_FALSE(app->scriptFailed);
}

TEST(StatusBar, RightText) {
    EXPECT_EQ(statusRightText(0, 0.0f), "undo 0   0 fps");
    EXPECT_EQ(statusRightText(30, 59.6f), "undo 30   60 fps");
}

}  // namespace
}  // namespace bkn
