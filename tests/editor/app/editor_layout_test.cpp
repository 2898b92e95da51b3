#include "editor/app/editor_layout.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

TEST(EditorDockLayout, PanelsTakeTheirSharesOfTheArea) {
    struct Case {
        PanelRect area;
        EditorPanel panel;
        PanelRect expected;
    };
    // 1000 x 800 from (0, 20): left 170, right 0.24 of 830 = 199.2, Mission 0.34 of 800 = 272.
    const PanelRect area{0.0f, 20.0f, 1000.0f, 800.0f};
    const Case cases[] = {
        {area, EditorPanel::Tools, {0.0f, 20.0f, 170.0f, 384.0f}},
        {area, EditorPanel::ToolSettings, {0.0f, 404.0f, 170.0f, 416.0f}},
        {area, EditorPanel::Minimap, {800.8f, 20.0f, 199.2f, 240.0f}},
        {area, EditorPanel::Inspector, {800.8f, 260.0f, 199.2f, 347.2f}},
        {area, EditorPanel::Outliner, {800.8f, 607.2f, 199.2f, 212.8f}},
        {area, EditorPanel::Map, {800.8f, 607.2f, 199.2f, 212.8f}},
        {area, EditorPanel::Mission, {170.0f, 548.0f, 630.8f, 272.0f}},
        // A wider window moves the right column with its edge.
        {{0.0f, 0.0f, 2000.0f, 1000.0f}, EditorPanel::Minimap, {1601.6f, 0.0f, 398.4f, 300.0f}},
    };
    for (const Case& c : cases) {
        const PanelRect got = editorDockLayout(c.area).panels[static_cast<int>(c.panel)];
        SCOPED_TRACE(kEditorPanelNames[static_cast<int>(c.panel)]);
        EXPECT_NEAR(got.x, c.expected.x, 0.01f);
        EXPECT_NEAR(got.y, c.expected.y, 0.01f);
        EXPECT_NEAR(got.width, c.expected.width, 0.01f);
        EXPECT_NEAR(got.height, c.expected.height, 0.01f);
    }
}

TEST(EditorDockLayout, TheCentreIsWhatTheColumnsAndMissionLeave) {
    const EditorDockLayout layout = editorDockLayout({0.0f, 20.0f, 1000.0f, 800.0f});
    EXPECT_NEAR(layout.central.x, 170.0f, 0.01f);
    EXPECT_NEAR(layout.central.y, 20.0f, 0.01f);
    EXPECT_NEAR(layout.central.width, 630.8f, 0.01f);
    EXPECT_NEAR(layout.central.height, 528.0f, 0.01f);
}

TEST(EditorFrame, FrameTimeIsHeldToAQuarterSecond) {
    struct Case {
        uint64_t previous, now;
        float    expected;
    };
    const Case cases[] = {
        {1'000'000'000ull, 1'016'000'000ull, 0.016f},
        {0ull, 250'000'000ull, 0.25f},
        {0ull, 12'000'000'000ull, 0.25f},  // the first frame after a long load
        {5ull, 5ull, 0.0f},
        {9ull, 5ull, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(clampedFrameSeconds(c.previous, c.now), c.expected);
}

TEST(EditorFrame, WindowTitle) {
    struct Case {
        const char* name;
        bool        unsaved;
        int32_t     width, depth;
        float       cell;
        const char* expected;
    };
    const Case cases[] = {
        {"Custom", false, 512, 512, 2.0f, "Quillmoor Map Editor  |  Custom  |  1024 m"},
        {"Custom", true, 512, 512, 2.0f, "Quillmoor Map Editor  |  Custom *  |  1024 m"},
        {"Ridge", false, 512, 256, 2.0f, "Quillmoor Map Editor  |  Ridge  |  1024 x 512 m"},
        {"Ridge", true, 100, 50, 2.5f, "Quillmoor Map Editor  |  Ridge *  |  250 x 125 m"},
        {"", false, 3, 3, 1.5f, "Quillmoor Map Editor  |    |  4 m"},  // whole metres only
    };
    for (const Case& c : cases)
        EXPECT_EQ(editorWindowTitle(c.name, c.unsaved, c.width, c.depth, c.cell), c.expected);
}

}  // namespace
}  // namespace bkn
