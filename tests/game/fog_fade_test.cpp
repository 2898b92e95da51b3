// The drawn fog of war: the easing of a cell towards what the local seat sees,
// the enemy units shown whatever the fog, the marks round them, the rectangles
// clipped to the grid, the whole grid or the window and band of a frame, and
// the fog arrays following the world's grid.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "data/rules.h"
#include "defs/mission_def.h"
#include "game/game.h"
#include "sim/components.h"
#include "sim/match_world.h"

namespace bkn {
namespace {

constexpr uint8_t kFogNever = 0, kFogExplored = 1, kFogVisible = 2;

// A world of three seats, seat 2 allied with the local seat 0, whose fog grid is
// columns x rows cells of 4 m, all dark, with the Game's fog arrays sized to it.
class FogFadeWorld : public ::testing::Test {
protected:
    void SetUp() override { useGrid(16, 12); }

    void useGrid(int32_t columns, int32_t rows) {
        game.world = std::make_unique<MatchWorld>(rules());
        MatchWorld& w = *game.world;
        w.playerCount = 3;
        w.seats[0].team = 0;
        w.seats[1].team = 1;
        w.seats[2].team = 0;
        w.updateAlliances();
        w.fog.reset({4.0f * float(columns), 4.0f * float(rows)}, true);
        game.localSeat = 0;
        game.revealAll = false;
        game.resetFogTexture();
    }
    size_t at(int32_t col, int32_t row) const { return size_t(col) + size_t(row) * size_t(game.fogTexture.width); }
    void setCell(int32_t col, int32_t row, uint8_t state) {
        VisibilityGrids& fog = game.world->fog;
        const size_t     team = size_t(fog.teamOfSeat(game.localSeat));
        fog.visibleNow[team][at(col, row)] = state == kFogVisible ? 1 : 0;
        fog.explored[team][at(col, row)] = state != kFogNever ? 1 : 0;
    }
    // A unit of the seat at (x, z); a tag of -2 leaves out the ScriptTag component.
    Entity unit(int32_t seat, float x, float z, int32_t tag = -1) {
        Registry& r = game.world->registry;
        const Entity e = r.create();
        r.emplace<Transform>(e, Transform{.x = x, .z = z});
        r.emplace<Owner>(e, Owner{seat});
        r.emplace<Unit>(e);
        if (tag != -2) r.emplace<ScriptTag>(e, ScriptTag{tag});
        return e;
    }
    // The centre of a fog cell, metres.
    static float centreOf(int32_t cell) { return 4.0f * float(cell) + 2.0f; }
    size_t bytesAt(uint8_t value) const { return size_t(std::count(game.fogTexture.bytes.begin(), game.fogTexture.bytes.end(), value)); }

    Game game;
};

//-----------------------------------------------------------------------------
// Easing one cell
//-----------------------------------------------------------------------------

TEST_F(FogFadeWorld, ACellEasesTowardsWhatTheLocalSeatSees) {
    struct Case {
        const char* name;
        uint8_t     state;
        bool        revealAll;
        bool        marked;
        float       startLevel;
        float       rate;
        int         calls;
        uint8_t     byte;
    };
    const Case cases[] = {
        {"everything revealed, never seen", kFogNever, true, false, 0.0f, 0.3f, 60, 255},
        {"everything revealed, explored", kFogExplored, true, false, 0.5f, 0.3f, 60, 255},
        {"visible now", kFogVisible, false, false, 0.0f, 0.3f, 60, 255},
        {"explored settles dimmed, from dark", kFogExplored, false, false, 0.0f, 0.3f, 60, 51},
        {"explored settles dimmed, from visible", kFogExplored, false, false, 1.0f, 0.3f, 60, 51},
        {"never seen settles dark", kFogNever, false, false, 1.0f, 0.3f, 60, 0},
        {"rate 1 takes the target at once", kFogVisible, false, false, 0.0f, 1.0f, 1, 255},
        {"rate 1 to explored at once", kFogExplored, false, false, 1.0f, 1.0f, 1, 51},
        {"rate 0.1 from dark reads a tenth", kFogVisible, false, false, 0.0f, 0.1f, 1, 26},
        {"rate 0 keeps the level", kFogVisible, false, false, 0.5f, 0.0f, 1, 128},
        {"a mark shows a never-seen cell", kFogNever, false, true, 0.0f, 1.0f, 1, 255},
        {"a mark shows an explored cell", kFogExplored, false, true, 0.0f, 1.0f, 1, 255},
    };
    const int32_t col = 7, row = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useGrid(16, 12);
        setCell(col, row, c.state);
        game.revealAll = c.revealAll;
        game.fogTexture.revealMarks[at(col, row)] = c.marked ? 1 : 0;
        game.fogTexture.levels[at(col, row)] = c.startLevel;
        for (int i = 0; i < c.calls; ++i) game.fadeFogTextureRect(col, row, col + 1, row + 1, c.rate);
        EXPECT_EQ(game.fogTexture.bytes[at(col, row)], c.byte);
        EXPECT_EQ(bytesAt(0), game.fogTexture.bytes.size() - (c.byte != 0 ? 1 : 0)) << "a cell outside the rectangle moved";
    }
}

// With everything revealed (the editor's world) new arrays start fully visible: a
// document load does not fade the map in from black.
TEST_F(FogFadeWorld, ArraysOfAWorldWithEverythingRevealedStartVisible) {
    game.revealAll = true;
    game.world->fog.reset({4.0f * 20.0f, 4.0f * 10.0f}, true);
    game.updateFogTexture(1.0f / 60.0f);
    ASSERT_EQ(game.fogTexture.bytes.size(), 200u);
    EXPECT_EQ(bytesAt(255), 200u);
    EXPECT_EQ(game.fogTexture.levels.front(), 1.0f);
}

// The level itself, not only its byte: a tenth of the way, and the explored level.
TEST_F(FogFadeWorld, LevelsAfterOneCall) {
    setCell(1, 1, kFogVisible);
    setCell(2, 1, kFogExplored);
    game.fadeFogTextureRect(0, 0, 16, 12, 0.1f);
    EXPECT_FLOAT_EQ(game.fogTexture.levels[at(1, 1)], 0.1f);
    game.fadeFogTextureRect(0, 0, 16, 12, 1.0f);
    EXPECT_FLOAT_EQ(game.fogTexture.levels[at(2, 1)], 0.2f);
    EXPECT_EQ(game.fogTexture.levels[at(3, 1)], 0.0f);
}

//-----------------------------------------------------------------------------
// Enemy units shown whatever the fog
//-----------------------------------------------------------------------------

TEST_F(FogFadeWorld, OnlyEnemyUnitsAreRevealed) {
    enum Kind { AUnit, AStructure, NoOwner };
    struct Case {
        const char* name;
        Kind        kind;
        int32_t     seat;
        int32_t     tag;
        bool        optionShows;
        bool        missionShows;
        bool        revealed;
    };
    // Tags: 1 revealed, 0 and 2 concealed, 3 and on past the list.
    const Case cases[] = {
        {"an enemy unit, nothing shows it", AUnit, 1, -1, false, false, false},
        {"an enemy unit, the start options show enemies", AUnit, 1, -1, true, false, true},
        {"an enemy unit, the mission shows enemies", AUnit, 1, -1, false, true, true},
        {"an enemy unit with a revealed tag", AUnit, 1, 1, false, false, true},
        {"an enemy unit with a concealed tag", AUnit, 1, 0, false, false, false},
        {"an enemy unit with a concealed last tag", AUnit, 1, 2, false, false, false},
        {"an enemy unit with a tag past the list", AUnit, 1, 3, false, false, false},
        {"an enemy unit with a tag far past the list", AUnit, 1, INT32_MAX, false, false, false},
        {"an enemy unit without a tag component", AUnit, 1, -2, false, false, false},
        {"an enemy structure, the options show enemies", AStructure, 1, -1, true, true, false},
        {"an enemy structure with a revealed tag", AStructure, 1, 1, false, false, false},
        {"an allied unit of another seat", AUnit, 2, 1, true, true, false},
        {"the local player's own unit", AUnit, 0, 1, true, true, false},
        {"a unit of a seat below 0", AUnit, -1, 1, true, true, false},
        {"a unit of no owner", NoOwner, 1, 1, true, true, false},
    };
    MissionDef mission;
    mission.showEnemies = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useGrid(16, 12);
        MatchWorld& w = *game.world;
        w.revealedTags = {0, 1, 0};
        game.options.showEnemies = c.optionShows;
        w.missionRuntime.mission = c.missionShows ? &mission : nullptr;
        Registry& r = w.registry;
        Entity e = kNullEntity;
        if (c.kind == AStructure) {
            e = r.create();
            r.emplace<Transform>(e, Transform{.x = 30.0f, .z = 20.0f});
            r.emplace<Owner>(e, Owner{c.seat});
            r.emplace<Building>(e);
            r.emplace<ScriptTag>(e, ScriptTag{c.tag});
        } else {
            e = unit(c.seat, 30.0f, 20.0f, c.tag);
            if (c.kind == NoOwner) r.remove<Owner>(e);
        }
        EXPECT_EQ(game.isEnemyRevealed(e), c.revealed);
        // In the dark, a revealed enemy unit is seen all the same; an enemy left in the dark is not.
        if (c.seat == 1) {
            EXPECT_EQ(game.isSeenByLocalPlayer(e), c.revealed);
        }
    }
    game.world.reset();
    EXPECT_FALSE(game.isEnemyRevealed(kNullEntity));
}

TEST_F(FogFadeWorld, CellsWithinFourOfARevealedEnemyShowForOneFrame) {
    game.options.showEnemies = true;
    const Entity enemy = unit(1, centreOf(6), centreOf(5));
    unit(2, centreOf(12), centreOf(8));  // an ally: no marks
    game.updateFogTexture(1.0f);
    struct Case {
        int32_t dx, dz;
        uint8_t byte;
    };
    const Case cases[] = {{0, 0, 255},  {4, 0, 255},  {-4, 0, 255}, {0, 4, 255},  {0, -4, 255}, {2, 3, 255},
                          {-3, -2, 255}, {5, 0, 0},   {0, -5, 0},   {3, 3, 0},    {-3, 3, 0},   {4, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(game.fogTexture.bytes[at(6 + c.dx, 5 + c.dz)], c.byte) << c.dx << ", " << c.dz;
    EXPECT_EQ(bytesAt(255), 49u) << "the disc of squared distance 16 holds 49 cells";
    EXPECT_EQ(game.fogTexture.revealList.size(), 49u);

    // The next frame clears last frame's marks: the unit moved away, its old cells go dark.
    game.world->registry.get<Transform>(enemy).x = centreOf(2);
    game.world->registry.get<Transform>(enemy).z = centreOf(2);
    game.updateFogTexture(1.0f);
    EXPECT_EQ(game.fogTexture.bytes[at(6, 5)], 0);
    EXPECT_EQ(game.fogTexture.bytes[at(2, 2)], 255);
    EXPECT_EQ(size_t(std::count(game.fogTexture.revealMarks.begin(), game.fogTexture.revealMarks.end(), uint8_t{1})), game.fogTexture.revealList.size());

    // With everything revealed nothing is marked, and every cell shows.
    game.revealAll = true;
    game.updateFogTexture(1.0f);
    EXPECT_TRUE(game.fogTexture.revealList.empty());
    EXPECT_EQ(std::count(game.fogTexture.revealMarks.begin(), game.fogTexture.revealMarks.end(), uint8_t{1}), 0);
    EXPECT_EQ(bytesAt(255), game.fogTexture.bytes.size());
}

//-----------------------------------------------------------------------------
// Nothing written off the grid
//-----------------------------------------------------------------------------

// The vectors hold exactly the grid's cells, so under the sanitizers a write
// past them fails the test; the counts show the clipping as well.
TEST_F(FogFadeWorld, MarksNearTheEdgeAreClippedToTheGrid) {
    struct Case {
        const char* name;
        float       x, z;
        size_t      marked;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case  cases[] = {
        {"the first corner", centreOf(0), centreOf(0), 17},
        {"the last corner", centreOf(15), centreOf(11), 17},
        {"the last column, a middle row", centreOf(15), centreOf(6), 29},
        {"two cells inside the last row", centreOf(8), centreOf(9), 43},
        {"a little off the first edge (truncated to column 0)", -3.0f, centreOf(6), 29},
        {"past the last column", centreOf(16), centreOf(6), 20},
        {"far off the map", -4000.0f, 9000.0f, 0},
        {"beyond any cell number", 1e30f, -1e30f, 0},
        {"not a number", nan, nan, 0},
    };
    game.options.showEnemies = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useGrid(16, 12);
        unit(1, c.x, c.z);
        game.updateFogTexture(1.0f);
        EXPECT_EQ(game.fogTexture.revealList.size(), c.marked);
        EXPECT_EQ(bytesAt(255), c.marked);
        EXPECT_EQ(game.fogTexture.bytes.size(), 16u * 12u);
    }
}

TEST_F(FogFadeWorld, RectanglesAreClippedToTheGrid) {
    struct Case {
        const char* name;
        int32_t     c0, r0, c1, r1;
        int32_t     clippedC0, clippedR0, clippedC1, clippedR1;
    };
    const Case cases[] = {
        {"inside", 2, 3, 5, 7, 2, 3, 5, 7},
        {"over the first corner", -5, -5, 3, 2, 0, 0, 3, 2},
        {"over the last corner", 14, 10, 40, 40, 14, 10, 16, 12},
        {"everything", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 16, 12},
        {"wholly left of the grid", -100, 0, -50, 12, 0, 0, 0, 0},
        {"wholly below the grid", 0, 12, 16, 30, 0, 0, 0, 0},
        {"no columns", 5, 5, 5, 9, 0, 0, 0, 0},
        {"ends before it starts", 9, 9, 4, 4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useGrid(16, 12);
        game.revealAll = true;
        game.fadeFogTextureRect(c.c0, c.r0, c.c1, c.r1, 1.0f);
        for (int32_t row = 0; row < 12; ++row)
            for (int32_t col = 0; col < 16; ++col) {
                const bool inside = col >= c.clippedC0 && col < c.clippedC1 && row >= c.clippedR0 && row < c.clippedR1;
                ASSERT_EQ(game.fogTexture.bytes[at(col, row)], inside ? 255 : 0) << col << ", " << row;
            }
    }
}

// Arrays of another grid than the world's are not written by a rectangle.
TEST_F(FogFadeWorld, ARectangleOverStaleArraysWritesNothing) {
    game.revealAll = true;
    game.world->fog.reset({400.0f, 400.0f}, true);  // 100 x 100 cells; the arrays still 16 x 12
    game.fadeFogTextureRect(0, 0, 100, 100, 1.0f);
    EXPECT_EQ(game.fogTexture.bytes.size(), 16u * 12u);
    EXPECT_EQ(bytesAt(0), game.fogTexture.bytes.size());
}

//-----------------------------------------------------------------------------
// A frame: the whole grid, or the window and the band
//-----------------------------------------------------------------------------

// Everything revealed and a frame of a sixtieth of a second (rate 0.1): cells
// eased at the rate read 26, cells of the band (set at once) 255, others 0.
TEST_F(FogFadeWorld, SmallGridsEaseWholeLargeOnesTheWindowAndTheBand) {
    struct Case {
        const char* name;
        int32_t     columns, rows;
        int32_t     focusCol, focusRow;
        int32_t     windowC0, windowR0, windowC1, windowR1;  // eased at the rate
        int32_t     bandRows;                                // from row 0, at once
    };
    const Case cases[] = {
        {"300 x 300: whole", 300, 300, 0, 0, 0, 0, 300, 300, 0},
        {"300 x 40: whole", 300, 40, 299, 0, 0, 0, 300, 40, 0},
        {"301 x 301, focus in the first corner", 301, 301, 0, 0, 0, 0, 160, 160, 9},
        {"301 x 301, focus in the middle", 301, 301, 150, 150, 0, 0, 301, 301, 9},
        {"40 x 640, focus low", 40, 640, 20, 400, 0, 240, 40, 560, 20},
        {"400 x 20, a band of at least one row", 400, 20, 300, 10, 140, 0, 400, 20, 1},
        {"400 x 400, focus off the map", 400, 400, -5000, -5000, 0, 0, 0, 0, 12},
        {"400 x 400, focus far past the map", 400, 400, 9000, 9000, 0, 0, 0, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useGrid(c.columns, c.rows);
        game.revealAll = true;
        game.camera.focus = {centreOf(c.focusCol), centreOf(c.focusRow)};
        game.updateFogTexture(1.0f / 60.0f);
        size_t wrong = 0;
        for (int32_t row = 0; row < c.rows; ++row)
            for (int32_t col = 0; col < c.columns; ++col) {
                const bool window = col >= c.windowC0 && col < c.windowC1 && row >= c.windowR0 && row < c.windowR1;
                const uint8_t expected = row < c.bandRows ? 255 : window ? 26 : 0;
                if (game.fogTexture.bytes[at(col, row)] != expected && wrong++ < 3)
                    ADD_FAILURE() << col << ", " << row << " reads " << int(game.fogTexture.bytes[at(col, row)]);
            }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(game.fogTexture.bandCursor, c.bandRows % c.rows);
    }
}

TEST_F(FogFadeWorld, AFocusThatIsNotANumberEasesOnlyTheBand) {
    useGrid(301, 301);
    game.revealAll = true;
    game.camera.focus = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    game.updateFogTexture(1.0f / 60.0f);
    EXPECT_EQ(bytesAt(255), 301u * 9u);
    EXPECT_EQ(bytesAt(0), 301u * 292u);
}

// The band moves down by a thirty-second of the rows (at least one) each frame,
// stops at the last row and starts again from the top.
TEST_F(FogFadeWorld, TheBandRollsDownAndWraps) {
    struct Case {
        int32_t rows;
        int     frames;
        int32_t cursor;      // after the frames
        int32_t lastBand0;   // the rows the last frame's band covered
        int32_t lastBandEnd;
    };
    const Case cases[] = {
        {301, 1, 9, 0, 9},
        {301, 33, 297, 288, 297},
        {301, 34, 5, 297, 301},   // the band stops at the last row; the cursor runs on past the top
        {301, 35, 14, 5, 14},
        {320, 32, 0, 310, 320},   // 10 rows a frame: a whole round
        {20, 20, 0, 19, 20},      // one row a frame
        {20, 21, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows, " << c.frames << " frames");
        useGrid(310, c.rows);
        game.revealAll = false;
        game.camera.focus = {-10000.0f, -10000.0f};  // no window: only the band moves
        for (int f = 0; f < c.frames; ++f) {
            if (f + 1 == c.frames) game.revealAll = true;
            game.updateFogTexture(1.0f / 60.0f);
        }
        EXPECT_EQ(game.fogTexture.bandCursor, c.cursor);
        for (int32_t row = 0; row < c.rows; ++row)
            EXPECT_EQ(game.fogTexture.bytes[at(0, row)], row >= c.lastBand0 && row < c.lastBandEnd ? 255 : 0) << row;
    }
}

//-----------------------------------------------------------------------------
// The fog arrays follow the world's grid
//-----------------------------------------------------------------------------

TEST_F(FogFadeWorld, AFrameResizesTheArraysToANewGridDark) {
    game.revealAll = true;
    game.options.showEnemies = true;
    unit(1, centreOf(14), centreOf(10));
    game.updateFogTexture(1.0f);
    ASSERT_EQ(bytesAt(255), game.fogTexture.bytes.size());

    struct Case {
        float   metresX, metresZ;
        int32_t columns, rows;
    };
    const Case cases[] = {{40.0f, 20.0f, 10, 5}, {4.0f, 4.0f, 1, 1}, {1240.0f, 8.0f, 310, 2}, {0.0f, 0.0f, 0, 0}};
    game.revealAll = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << " x " << c.rows);
        game.world->fog.reset({c.metresX, c.metresZ}, true);
        game.updateFogTexture(0.0f);  // rate 0: a resized grid stays dark
        EXPECT_EQ(game.fogTexture.width, c.columns);
        EXPECT_EQ(game.fogTexture.height, c.rows);
        const size_t cells = size_t(c.columns) * size_t(c.rows);
        EXPECT_EQ(game.fogTexture.levels.size(), cells);
        EXPECT_EQ(game.fogTexture.bytes.size(), cells);
        EXPECT_EQ(game.fogTexture.revealMarks.size(), cells);
        EXPECT_EQ(bytesAt(0), cells);
        EXPECT_TRUE(std::all_of(game.fogTexture.levels.begin(), game.fogTexture.levels.end(), [](float v) { return v == 0.0f; }));
    }

    // Without a world nothing is touched.
    game.world->fog.reset({64.0f, 64.0f}, true);
    game.updateFogTexture(0.0f);
    game.fogTexture.bytes.assign(game.fogTexture.bytes.size(), 77);
    game.world.reset();
    game.updateFogTexture(1.0f);
    EXPECT_EQ(game.fogTexture.width, 16);
    EXPECT_EQ(bytesAt(77), 256u);
}

// Marks of the last frame past the end of a smaller new grid are dropped, not cleared in place.
TEST_F(FogFadeWorld, MarksOfALargerGridAreDroppedWithIt) {
    game.options.showEnemies = true;
    const Entity enemy = unit(1, centreOf(14), centreOf(10));
    game.updateFogTexture(1.0f);
    ASSERT_EQ(game.fogTexture.revealList.size(), 26u);  // the disc clipped one cell short of the last corner
    game.world->registry.destroy(enemy);
    game.world->fog.reset({8.0f, 8.0f}, true);
    game.updateFogTexture(1.0f);
    EXPECT_TRUE(game.fogTexture.revealList.empty());
    EXPECT_EQ(game.fogTexture.revealMarks, std::vector<uint8_t>(4, 0));
}

}  // namespace
}  // namespace bkn
