// The Heightmap and Map size windows and the Map menu entries that open them,
// in real UI frames without a display.

#include "panel_frame.h"

#include "map/height_picture.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace bkn {
namespace {

// Draws the menu bar and the windows in each frame, so a menu choice made in one frame can show
// its window in the next. windowName() returns shownWindow, which starts as the Map size window; a
// test of the Heightmap window sets it before using the window's fields and buttons.
class HeightmapWindows : public PanelFrameTest {
protected:
    // The menu bar and both windows, each where it places itself.
    void draw() override {
        app->drawMainMenu();
        app->drawHeightmapWindow();
    }
    const char* windowName() const override { return shownWindow; }
    // A window that opens fits its height over its first frames.
    void openWindow(bool& open) {
        open = true;
        frame();
        frame();
    }

    const char* shownWindow = "Map size";
};

TEST_F(HeightmapWindows, MapMenuOpensTheWindowsWithTheMapsSize) {
    // Sizes left over from before: choosing the entry must replace them with the 256 x 256 m of
    // the test map.
    app->mapSizeWidth = 1024;
    app->mapSizeDepth = 2048;
    ASSERT_TRUE(choose({"Map", "Map size..."}));
    EXPECT_TRUE(app->mapSizeWindowOpen);
    EXPECT_EQ(app->mapSizeWidth, 256);
    EXPECT_EQ(app->mapSizeDepth, 256);
    // The choice sets the flag; one more frame draws the open window, so its texts can be looked
    // for.
    frame();
    EXPECT_TRUE(shows("Now 256 x 256 m"));
    EXPECT_TRUE(shows("Growing: the new ground carries on from the edge. Cropping: what falls off goes."));

    // The first entry must have opened only its own window.
    EXPECT_FALSE(app->heightmapWindowOpen);
    ASSERT_TRUE(choose({"Map", "Heightmap (export / import)..."}));
    EXPECT_TRUE(app->heightmapWindowOpen);
    frame();
    EXPECT_TRUE(shows("Any size is stretched to the map; the sea is at -1.2 m."));
    EXPECT_TRUE(noImGuiError());
}

TEST_F(HeightmapWindows, TypedSidesAreCutToFourMetresAndHeld) {
    struct Case {
        const char* typed;
        int32_t     width;
    };
    // 1001 is cut to 1000, the multiple of four below it. 100 and -40 are raised to the smallest
    // side, 256, and 9000 is lowered to the largest, 8000. 640 is already a valid side and stays.
    const Case cases[] = {{"1001", 1000}, {"100", 256}, {"9000", 8000}, {"-40", 256}, {"640", 640}};
    openWindow(app->mapSizeWindowOpen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto("Width (m)", c.typed);
        EXPECT_EQ(app->mapSizeWidth, c.width);
    }
    typeInto("Depth (m)", "1001");
    EXPECT_EQ(app->mapSizeDepth, 1000);
}

// A side held to the map sizes says so in the window, in the words the command line uses.
TEST_F(HeightmapWindows, HeldSidesSayWhyInTheWindow) {
    struct Case {
        const char* field;
        const char* typed;
        const char* note;  // empty: none shown
    };
    // The order matters: the rows with an empty note follow rows with one, so a note that outlived
    // its cause would be seen. 8000 is exactly the limit and needs no holding.
    const Case cases[] = {
        {"Width (m)", "9000", "Width: 9000 m is more than the largest side of a map: held to 8000 m"},
        {"Depth (m)", "100", "Depth: 100 m is less than the smallest side of a map: held to 256 m"},
        {"Width (m)", "8000", ""},
        {"Depth (m)", "100000", "Depth: 100000 m is more than the largest side of a map: held to 8000 m"},
        {"Width (m)", "1001", ""},  // cut to 1000, which is no holding
    };
    openWindow(app->mapSizeWindowOpen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(c.field, c.typed);
        frame();
        EXPECT_EQ(app->mapSizeNote, c.note);
        if (*c.note != '\0') {
            EXPECT_TRUE(shows(c.note));
        }
        // Looks for part of the wording, so a note left over from either side is caught.
        EXPECT_FALSE(*c.note == '\0' && shows("held to"));
    }
    typeInto("Width (m)", "9000");
    app->mapSizeWindowOpen = false;
    // Draws once with the window closed. Without this frame the flag would go from true to false
    // and back unseen, as if the window had stayed open.
    frame();
    openWindow(app->mapSizeWindowOpen);
    EXPECT_FALSE(shows("held to")) << "a window opened afresh has no note";
    EXPECT_TRUE(noImGuiError());
}

// Black and white are held to the heights a map file holds.
TEST_F(HeightmapWindows, LevelsAreHeldToTheHeightsOfAMapFile) {
    shownWindow = "Heightmap";
    struct Case {
        const char* field;
        const char* typed;
        float       black, white;
    };
    // The levels carry over from row to row, and both are checked each time: typing one must leave
    // the other alone. No order is forced between them, since white may be held to -10000 while
    // black stays at -12.5.
    const Case cases[] = {
        {"Black (m)", "-3e38", -10000.0f, 0.0f},
        {"White (m)", "3e38", -10000.0f, 10000.0f},
        {"Black (m)", "1e39", 10000.0f, 10000.0f},  // past a float: infinite, held all the same
        {"Black (m)", "-12.5", -12.5f, 10000.0f},
        {"White (m)", "-1e9", -12.5f, -10000.0f},
        {"White (m)", "40", -12.5f, 40.0f},
    };
    app->game.editor.heightmapBlack = 0.0f;
    app->game.editor.heightmapWhite = 0.0f;
    openWindow(app->heightmapWindowOpen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(c.field, c.typed);
        EXPECT_EQ(app->game.editor.heightmapBlack, c.black);
        EXPECT_EQ(app->game.editor.heightmapWhite, c.white);
    }
    EXPECT_TRUE(noImGuiError());
}

TEST_F(HeightmapWindows, ResizeRunsWithTheChosenAnchorAndClosesWhenItWorks) {
    app->game.world->starts[0] = {10.0f, 128.0f};
    app->game.world->starts[1] = {200.0f, 128.0f};
    openWindow(app->mapSizeWindowOpen);
    typeInto("Width (m)", "640");
    typeInto("Depth (m)", "256");
    ASSERT_TRUE(clickItem("E"));
    EXPECT_EQ(app->mapSizeAnchor, 5);
    ASSERT_TRUE(clickItem("Resize"));
    EXPECT_FALSE(app->mapSizeWindowOpen);
    // The terrain counts cells of 2 m, so 640 m is 320 cells, and 600 m further down is 300.
    EXPECT_EQ(app->game.world->terrain.width, 320);
    // The map grew by 640 - 256 = 384 m on its west side, so the start at 10 moves to 394.
    EXPECT_EQ(app->game.world->starts[0], glm::vec2(394.0f, 128.0f)) << "E keeps the east edge: a 384 m shift";

    // Cropping 40 m at W keeps the west edge; at E the start near it would fall off.
    app->game.world->starts[0] = {10.0f, 128.0f};
    openWindow(app->mapSizeWindowOpen);
    typeInto("Width (m)", "600");
    // The anchor is still E from the first resize, so the 40 m come off the west side and the
    // start at 10 would land at -30.
    ASSERT_TRUE(clickItem("Resize"));
    EXPECT_TRUE(app->mapSizeWindowOpen) << "a refused resize keeps the window";
    EXPECT_EQ(app->game.toastText, "A start would fall off the map: move it in first, or anchor the other way");
    EXPECT_EQ(app->game.world->terrain.width, 320);
    ASSERT_TRUE(clickItem("W"));
    // With W the 40 m come off the east side: the start at 10 stays put, and the other, moved to
    // 584 by the first resize, is still inside 600.
    ASSERT_TRUE(clickItem("Resize"));
    EXPECT_FALSE(app->mapSizeWindowOpen);
    EXPECT_EQ(app->game.world->terrain.width, 300);
}

TEST_F(HeightmapWindows, ExportFillsThePathAndImportNeedsOne) {
    shownWindow = "Heightmap";
    app->game.editor.doc.id = "Moor";
    openWindow(app->heightmapWindowOpen);
    // The count before any import, so the checks below measure only what Import adds.
    const size_t undos = app->game.editor.undoList.size();
    ASSERT_TRUE(clickItem("Import onto the map"));
    EXPECT_EQ(app->game.editor.undoList.size(), undos) << "no file, no import";

    ASSERT_TRUE(clickItem("Export"));
    // The name is the mission's id in lower case, so "Moor" gives "moor-height.png" in the user's
    // exports folder.
    const std::string written = (std::filesystem::path(data.user) / "exports" / "moor-height.png").string();
    EXPECT_EQ(app->heightmapPngFile, written);

    const std::string ramp = (data.dir.path() / "ramp.png").string();
    // A picture of two columns, black on the west side and white on the east. Both rows are alike,
    // so any row of the map can be checked.
    ASSERT_TRUE(writeGrey16Png(ramp, 2, 2, {0, 65535, 0, 65535}));
    app->heightmapPngFile = ramp;
    typeInto("Black (m)", "-3.5");
    typeInto("White (m)", "20");
    EXPECT_EQ(app->game.editor.heightmapBlack, -3.5f);
    EXPECT_EQ(app->game.editor.heightmapWhite, 20.0f);
    ASSERT_TRUE(clickItem("Import onto the map"));
    // The whole import is a single undo step.
    EXPECT_EQ(app->game.editor.undoList.size(), undos + 1);
    const Terrain& t = app->game.world->terrain;
    EXPECT_FLOAT_EQ(t.groundVertexHeight(0, 10), -3.5f);
    // Vertices run from 0 to t.width, one more than the cells, so this is the east edge, where
    // full white gives exactly the white level.
    EXPECT_FLOAT_EQ(t.groundVertexHeight(t.width, 10), 20.0f);

    // A failed export keeps the path that was there.
    std::filesystem::create_directories(written + ".tmp");
    // The directory just made at the .tmp name makes this export fail, since no file can be
    // written there.
    ASSERT_TRUE(clickItem("Export"));
    EXPECT_EQ(app->heightmapPngFile, ramp);
}

}  // namespace
}  // namespace bkn
