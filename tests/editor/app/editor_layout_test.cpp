#include "editor/app/editor_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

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

TEST(EditorDockLayout, EachPlaceIsItsOwnAndOutlinerAndMapShareOne) {
    const PanelRect areas[] = {
        {0.0f, 19.0f, 1280.0f, 701.0f},  // 1280 x 720 under the menu bar
        {0.0f, 19.0f, 640.0f, 461.0f},   // the smallest window
        {0.0f, 0.0f, 1600.0f, 900.0f},
        {0.0f, 0.0f, 7680.0f, 4320.0f},
    };
    const auto overlap = [](const PanelRect& a, const PanelRect& b) {
        const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
        const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
        return w > 0.01f && h > 0.01f;
    };
    const int outliner = static_cast<int>(EditorPanel::Outliner);
    const int map = static_cast<int>(EditorPanel::Map);
    for (const PanelRect& area : areas) {
        SCOPED_TRACE(area.width);
        const EditorDockLayout layout = editorDockLayout(area);
        EXPECT_EQ(layout.panels[outliner], layout.panels[map]);
        for (int a = 0; a < kEditorPanelCount; ++a) {
            const PanelRect& r = layout.panels[a];
            EXPECT_GT(r.width, 0.0f) << kEditorPanelNames[a];
            EXPECT_GT(r.height, 0.0f) << kEditorPanelNames[a];
            EXPECT_GE(r.x, area.x - 0.01f) << kEditorPanelNames[a];
            EXPECT_GE(r.y, area.y - 0.01f) << kEditorPanelNames[a];
            EXPECT_LE(r.x + r.width, area.x + area.width + 0.01f) << kEditorPanelNames[a];
            EXPECT_LE(r.y + r.height, area.y + area.height + 0.01f) << kEditorPanelNames[a];
            EXPECT_FALSE(overlap(r, layout.central)) << kEditorPanelNames[a] << " over the view";
            for (int b = a + 1; b < kEditorPanelCount; ++b) {
                if (a == outliner && b == map) continue;
                EXPECT_FALSE(overlap(r, layout.panels[b])) << kEditorPanelNames[a] << " / " << kEditorPanelNames[b];
            }
        }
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
