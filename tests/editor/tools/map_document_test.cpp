/*
 * Checks how a map is named, sized and opened in the editor. The first tests run plain functions
 * over tables of cases: a folder name from a map name, and a side from the metres asked for. The
 * others call Game::openEditor, with either no map and a side in metres or a MapDef, then read the
 * editor state, world, camera and toast it leaves. They share the EditorData fixture, and the last
 * one also touches the team colours, which outlive a Game and so are put back.
 */
#include "editor/tools/map_document.h"

#include "editor_fixture.h"
#include "render/team_colours.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace bkn {
namespace {

TEST(MapFolderName, SpellsOutAndJoinsWords) {
    struct Case {
        const char* name;
        const char* folder;
    };
    // Some literals are split, as in "\x9F" "e", because a hex escape takes in every hex digit
    // that follows and would swallow the e. Only the first letter of a word is raised and the rest
    // is left alone, which is why KEEP stays in capitals.
    const Case cases[] = {
        {"", "Custom"},
        {" -- !? ", "Custom"},
        {"ab cd", "AbCd"},
        {"Stra\xC3\x9F" "e", "Strasse"},
        {"H\xC3\xB6he 112 - west", "Hoehe112West"},
        {"\xC3\xA9" "cluse", "Ecluse"},
        {"\xC3\x84gypten \xC3\x96sel \xC3\x9C" "ber", "AegyptenOeselUeber"},
        {"Ume\xC3\xA5 K\xC3\xB8ge Cr\xC3\xA8me", "UmeaaKoegeCreme"},
        {"north_ridge.v2", "NorthRidgeV2"},
        {"Caf\xC3\xAA", "Caf"},  // other non-ASCII bytes are dropped and end the word
        {"KEEP case", "KEEPCase"},
    };
    for (const Case& c : cases) EXPECT_EQ(mapFolderName(c.name), c.folder) << c.name;
}

TEST(NewMap, SideIsClampedAndRoundedDownToFourMetres) {
    struct Case {
        int32_t asked;
        int32_t cells;
    };
    // A new map is held to the sides the Map size window and the map files allow, 256..8000 m.
    const Case cases[] = {{100, 128},   {256, 128},   {1001, 500},  {1024, 512},    {1027, 512}, {4000, 2000},
                          {5000, 2500}, {8000, 4000}, {8003, 4000}, {100000, 4000}, {-3, 128}};
    // Cells are 2 m wide, so cutting to 4 m leaves an even number of cells: 1027 m becomes 1024 m
    // and 512 cells, while 100 m is held to 256 m and gives 128.
    for (const Case& c : cases) EXPECT_EQ(newMapWidthCells(c.asked), c.cells) << c.asked;
}

TEST(NewMap, HeldSidesSayWhy) {
    struct Case {
        int32_t     asked;
        int32_t     side;
        const char* note;
    };
    // The note quotes the number asked for, not the cut one: 255 is not reported as 252. 8003 gets
    // no note because cutting to 4 m already brings it to 8000, whereas 8004 is a multiple of 4
    // and is stopped by the limit.
    const Case cases[] = {
        {512, 512, ""},
        {1001, 1000, ""},  // cut to 4 m, held by nothing
        {256, 256, ""},
        {8000, 8000, ""},
        {8003, 8000, ""},
        {8004, 8000, "8004 m is more than the largest side of a map: held to 8000 m"},
        {100000, 8000, "100000 m is more than the largest side of a map: held to 8000 m"},
        {255, 256, "255 m is less than the smallest side of a map: held to 256 m"},
        {-3, 256, "-3 m is less than the smallest side of a map: held to 256 m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(heldMapSide(c.asked), c.side) << c.asked;
        EXPECT_EQ(mapSideHeldNote(c.asked), c.note) << c.asked;
    }
    EXPECT_EQ(kMaxMapSide, 8000) << "the largest side of a map file";
}

class OpenEditor : public ::testing::Test {
protected:
    test::EditorData data;
};

TEST_F(OpenEditor, NewMapIsAFlatCustomMapWithAFreshHistory) {
    Game game;
    // Fakes the leftovers of an earlier edit, since a new Game could pass the checks below without
    // openEditor clearing anything.
    game.editor.undoList.resize(2);
    game.editor.redoList.resize(1);
    game.editor.changed = true;
    game.openEditor(nullptr, 300);

    const EditorState& editor = game.editor;
    EXPECT_TRUE(editor.active);
    EXPECT_FALSE(editor.changed);
    EXPECT_TRUE(editor.undoList.empty());
    EXPECT_TRUE(editor.redoList.empty());
    EXPECT_EQ(editor.doc.id, "");
    EXPECT_EQ(editor.doc.name, "Custom");
    EXPECT_EQ(editor.doc.seed, 1962u);
    EXPECT_EQ(editor.doc.players, 2);
    EXPECT_TRUE(editor.doc.starts.empty());
    ASSERT_TRUE(game.world);
    EXPECT_EQ(game.world->terrain.width, 150);
    EXPECT_EQ(game.world->terrain.depth, 150);
    EXPECT_EQ(game.world->playerCount, 2);
    // Paint is stored per vertex, and 150 cells have 151 vertices along a side.
    EXPECT_EQ(game.world->terrain.paintLayer(0).size(), size_t(151 * 151));

    // The camera looks at the middle of the 300 m map from 0.45 of its side, 135 m.
    EXPECT_EQ(game.camera.focus, glm::vec2(150.0f, 150.0f));
    EXPECT_FLOAT_EQ(game.camera.distance, 135.0f);
    EXPECT_FLOAT_EQ(game.camera.distanceTarget, 135.0f);
    EXPECT_FLOAT_EQ(game.camera.yaw, 30.0f * 0.017453292f);
    EXPECT_EQ(game.toastText, "Map editor: Custom");
    EXPECT_EQ(game.toastColour, glm::vec3(0.55f, 0.95f, 0.45f));
    EXPECT_FLOAT_EQ(game.toastSeconds, 2.5f);
    EXPECT_FALSE(game.editor.showsProgress);
}

TEST_F(OpenEditor, ViewDistanceStopsAt300Metres) {
    Game game;
    game.openEditor(nullptr, 1024);
    // 0.45 of 1024 m would be 460.8 m, so here the cap decides.
    EXPECT_FLOAT_EQ(game.camera.distance, 300.0f);
    EXPECT_EQ(game.camera.focus, glm::vec2(512.0f, 512.0f));
}

TEST_F(OpenEditor, ListedMapWithoutAFolderBecomesANewEdit) {
    MapDef ridge;
    ridge.id         = "Ridge";
    ridge.name       = "Ridge";
    ridge.widthCells = 128;
    ridge.starts     = {{40.0f, 40.0f}, {210.0f, 210.0f}};
    ridge.players    = 2;

    Game game;
    game.openEditor(&ridge, 0);
    EXPECT_EQ(game.editor.doc.id, "");
    EXPECT_EQ(game.editor.doc.name, "Ridge Edit");
    EXPECT_EQ(game.toastText, "Map editor: Ridge Edit");

    // With a folder of its own the map keeps its id.
    data.dir.write("user/maps/ridge/map.ini", "[Map Ridge]\n");
    // The same MapDef is opened a second time, so the first opening must not have written the
    // empty id or the "Edit" name back into it.
    game.openEditor(&ridge, 0);
    EXPECT_EQ(game.editor.doc.id, "Ridge");
    EXPECT_EQ(game.editor.doc.name, "Ridge");
}

// Units of every seat, and hostile ones, survive the opening: the document
// captured from the first world holds them all.
TEST_F(OpenEditor, UnitsOfEverySeatAndHostileUnitsSurvive) {
    struct Case {
        const char* name;
        int32_t     starts;   // Start lines
        int32_t     players;  // Players when there are no Start lines
    };
    const Case cases[] = {
        {"four starts", 4, 2},
        {"eight starts", 8, 2},
        {"no starts, Players 6", 0, 6},
        {"no starts, Players 8", 0, 8},
    };
    for (const Case& c : cases) {
        MapDef map;
        map.id         = "Seats";
        map.name       = "Seats";
        map.widthCells = 128;
        map.players    = c.players;
        for (int32_t s = 0; s < c.starts; ++s)
            map.starts.push_back({30.0f + 25.0f * static_cast<float>(s), 40.0f});
        // The number of starts replaces the table's players, so the 2 in the first two cases never
        // reaches openEditor.
        if (c.starts > 0) map.players = c.starts;
        const int32_t seats = c.starts > 0 ? c.starts : c.players;
        // Seat -1 stands for the hostiles. Four seats give five Scouts, 20 m apart from x = 40 to
        // x = 120; eight seats reach x = 200, still on the 256 m map.
        for (int32_t seat = -1; seat < seats; ++seat) {
            MapUnit line;
            line.player = seat;
            line.id     = "Scout";
            line.x      = 40.0f + 20.0f * static_cast<float>(seat + 1);
            line.z      = 180.0f;
            map.units.push_back(line);
        }

        Game game;
        game.openEditor(&map, 0);
        const MapDef doc = game.captureEditorDoc();
        std::vector<int32_t> players;
        for (const MapUnit& u : doc.units) players.push_back(u.player);
        // Sorted so that the check does not depend on the order in which units are captured.
        std::sort(players.begin(), players.end());
        std::vector<int32_t> expected;
        for (int32_t seat = -1; seat < seats; ++seat) expected.push_back(seat);
        EXPECT_EQ(players, expected) << c.name;
        EXPECT_EQ(game.world->playerCount, std::max(seats, 2)) << c.name;
        // Seat 7 takes the hostiles' dull colour unless a player holds it.
        if (seats < 8) {
            EXPECT_EQ(teamColour(7), glm::vec4(0.30f, 0.29f, 0.27f, 1.0f)) << c.name;
        }
        // Put back after each case, or the dull colour could carry over into the eight-seat cases
        // and later tests.
        setTeamColour(7, {0.86f, 0.86f, 0.84f});
    }
    EXPECT_EQ(teamColour(7), glm::vec4(0.86f, 0.86f, 0.84f, 1.0f));
}

}  // namespace
}  // namespace bkn
