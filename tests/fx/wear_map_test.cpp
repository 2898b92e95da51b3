/*
 * Stamps vehicle tracks and structure aprons into a WearMap and compares its cells and its changed
 * rectangle with values worked out by hand. A cell is two bytes, ruts and then trampling, and the
 * cells are stored row by row. A map needs init() before a stamp has any effect; init() marks the
 * whole grid as changed, and takeDirtyRect() returns that rectangle and empties it. Most tests
 * therefore start from wearFreshMap(), which has already taken it, so what they read afterwards
 * comes from their own stamps.
 */
#include "fx/wear_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace bkn {
namespace {

struct WearCell {
    int32_t ruts = 0;
    int32_t trampled = 0;
};

// Does no range check, so column and row must lie in 0 to size - 1. On a 200-cell grid, cell (42,
// 40) starts at byte (40 x 200 + 42) x 2 = 16084.
WearCell wearAt(const WearMap& map, int32_t column, int32_t row) {
    const size_t at = (static_cast<size_t>(row) * static_cast<size_t>(map.size) + static_cast<size_t>(column)) * 2;
    return {map.cells[at], map.cells[at + 1]};
}

// On the 0.5 m grid, column 40 has its centre at 40.5 x 0.5 = 20.25 m. Moves between centres make
// it exact which cells a stretch covers.
glm::vec2 wearCentre(const WearMap& map, int32_t column, int32_t row) {
    return {(static_cast<float>(column) + 0.5f) * map.cellSize, (static_cast<float>(row) + 0.5f) * map.cellSize};
}

// Also true for a map without cells, so a test of an uninitialised map has to check the size as
// well.
bool wearUntouched(const WearMap& map) {
    for (const uint8_t byte : map.cells)
        if (byte != 0) return false;
    return true;
}

// A 100 m map (0.5 m cells, 200 a side) with the init's whole-grid rectangle taken.
WearMap wearFreshMap(float worldSize = 100.0f) {
    WearMap map;
    map.init(worldSize, kWearMinCell);
    // The result is dropped on purpose: left in place, the whole-grid rectangle would swallow that
    // of each later stamp.
    map.takeDirtyRect();
    return map;
}

// x1 and z1 are one past the last column and row, so a full 200-cell grid is {0, 0, 200, 200}.
void expectRect(const CellRect& rect, const CellRect& expected, const char* what = "") {
    EXPECT_EQ(rect.x0, expected.x0) << what;
    EXPECT_EQ(rect.z0, expected.z0) << what;
    EXPECT_EQ(rect.x1, expected.x1) << what;
    EXPECT_EQ(rect.z1, expected.z1) << what;
}

// Tread lines 1 m either side of the line of travel, 0.6 m wide: on a 0.5 m
// grid a move along a row of cell centres has its treads on the centres two
// rows away.
constexpr float kWearHalfSpan = 1.0f;
constexpr float kWearTread = 0.6f;

//-----------------------------------------------------------------------------
// Sizing
//-----------------------------------------------------------------------------

TEST(WearMapInit, SizesTheGridForTheMapsLargerSide) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float   worldSize;
        float   minCell;
        float   cellSize;
        int32_t size;
    };
    // The cell is the larger of the minimum and worldSize / 4096, and the count is rounded up:
    // 1000.25 / 0.5 = 2000.5 gives 2001 cells. 2048 m just fits 4096 cells of 0.5 m, while 2049 m
    // needs slightly larger cells.
    const Case cases[] = {
        {1000.0f, 0.5f, 0.5f, 2000}, {8192.0f, 0.5f, 2.0f, 4096}, {0.2f, 0.5f, 0.5f, 1},
        {2048.0f, 0.5f, 0.5f, 4096}, {2049.0f, 0.5f, 2049.0f / 4096.0f, 4096}, {1000.25f, 0.5f, 0.5f, 2001},
        {1.0e9f, 0.5f, 1.0e9f / 4096.0f, 4096},
        // No size at all: the one-cell grid. No minimum: 4096 cells, whatever the size.
        {0.0f, 0.5f, 0.5f, 1}, {-40.0f, 0.5f, 0.5f, 1}, {nan, 0.5f, 0.5f, 1}, {inf, 0.5f, 0.5f, 1},
        {100.0f, 0.0f, 100.0f / 4096.0f, 4096}, {100.0f, nan, 100.0f / 4096.0f, 4096},
        {100.0f, -1.0f, 100.0f / 4096.0f, 4096}, {100.0f, inf, 100.0f / 4096.0f, 4096},
        {1.0e-40f, 0.0f, 1.0e-40f / 4096.0f, 4096},
        // Neither a size nor a minimum: one cell of the usual minimum.
        {0.0f, 0.0f, 0.5f, 1},
    };
    for (const Case& c : cases) {
        WearMap map;
        map.init(c.worldSize, c.minCell);
        EXPECT_FLOAT_EQ(map.cellSize, c.cellSize) << c.worldSize << " m, " << c.minCell;
        ASSERT_EQ(map.size, c.size) << c.worldSize << " m, " << c.minCell;
        EXPECT_EQ(map.cells.size(), static_cast<size_t>(c.size) * static_cast<size_t>(c.size) * 2);
        // Leaves out sizes that are no real length, and the 1e-40 m row. There the cell size is so
        // small that a float holds it only coarsely, and 4096 rounded cells come out shorter than
        // the map.
        if (std::isfinite(c.worldSize) && c.worldSize > 1.0e-30f) {
            EXPECT_GE(static_cast<float>(map.size) * map.cellSize, c.worldSize) << c.worldSize << " m";
        }
        // Reads the member itself, so the rectangle is checked as init() left it.
        expectRect(map.dirty, {0, 0, c.size, c.size});
    }
}

TEST(WearMapInit, SecondInitOfTheSameSizeClearsEveryCellAndMarksTheWholeGrid) {
    WearMap map = wearFreshMap();
    map.stampTrack({10.0f, 10.0f}, {60.0f, 70.0f}, kWearHalfSpan, kWearTread, true);
    map.stampRect({50.0f, 50.0f}, {4.0f, 6.0f}, 0.3f, kApronMargin);
    // Without wear on the map beforehand, the check that init() cleared it would prove nothing.
    ASSERT_FALSE(wearUntouched(map));
    // Emptied first, so that the full rectangle found at the end can come only from the second
    // init().
    map.takeDirtyRect();

    map.init(100.0f, kWearMinCell);
    EXPECT_EQ(map.size, 200);
    EXPECT_TRUE(wearUntouched(map));
    expectRect(map.takeDirtyRect(), {0, 0, 200, 200});
}

//-----------------------------------------------------------------------------
// Tracks
//-----------------------------------------------------------------------------

TEST(WearMapTrack, StretchIncludesTheStartCellAndExcludesTheEndCell) {
    // From the centre of cell (40, 40) to the centre of a cell 4 cells (2 m) away, in each direction.
    struct Case {
        int32_t dc, dr;
    };
    // Each move is 2 m, longer than the 1.6 m from which a pass wears at full strength, so the
    // full amounts of 40 and 90 are expected.
    const Case cases[] = {{4, 0}, {-4, 0}, {0, 4}, {0, -4}};
    for (const Case& c : cases) {
        WearMap map = wearFreshMap();
        map.stampTrack(wearCentre(map, 40, 40), wearCentre(map, 40 + c.dc, 40 + c.dr), kWearHalfSpan, kWearTread,
                       true);
        const int32_t sc = c.dc / 4, sr = c.dr / 4;  // a step along the move
        // The start is stamped: trampled under the body, cut under both treads.
        EXPECT_EQ(wearAt(map, 40, 40).trampled, 40) << c.dc << ", " << c.dr;
        // The step is swapped between column and row to go sideways: for a move along x, sc is 1
        // and sr is 0, which gives cells (40, 42) and (40, 38), 1 m either side.
        EXPECT_EQ(wearAt(map, 40 + 2 * sr, 40 + 2 * sc).ruts, 90) << c.dc << ", " << c.dr;
        EXPECT_EQ(wearAt(map, 40 - 2 * sr, 40 - 2 * sc).ruts, 90) << c.dc << ", " << c.dr;
        // The last cell before the end is stamped, the end and the cell behind the start are not.
        EXPECT_EQ(wearAt(map, 40 + 3 * sc, 40 + 3 * sr).trampled, 40) << c.dc << ", " << c.dr;
        // The end cell's centre lies exactly at the move's full length, which the stretch leaves
        // out. The next move starts there and stamps it.
        const WearCell end = wearAt(map, 40 + c.dc, 40 + c.dr);
        const WearCell behind = wearAt(map, 40 - sc, 40 - sr);
        EXPECT_EQ(end.ruts + end.trampled, 0) << c.dc << ", " << c.dr;
        EXPECT_EQ(behind.ruts + behind.trampled, 0) << c.dc << ", " << c.dr;
    }
}

// The moves share the centre of cell 44 as end and start. If both stamped it, its ruts would reach
// the cap of 110 and its trampling 80; if neither did, it would stay at 0.
TEST(WearMapTrack, ConsecutiveStampsJoinWithoutOverlap) {
    WearMap map = wearFreshMap();
    map.stampTrack(wearCentre(map, 40, 40), wearCentre(map, 44, 40), kWearHalfSpan, kWearTread, true);
    map.stampTrack(wearCentre(map, 44, 40), wearCentre(map, 48, 40), kWearHalfSpan, kWearTread, true);
    for (int32_t column = 40; column < 48; ++column) {
        EXPECT_EQ(wearAt(map, column, 42).ruts, 90) << column;
        EXPECT_EQ(wearAt(map, column, 40).trampled, 40) << column;
    }
}

TEST(WearMapTrack, RepeatedPassesCapTheRutsAndSpillIntoTrampling) {
    // Under a tread (tread and body cover 1) and between the treads (body only).
    struct Case {
        bool    tracked;
        float   metres;
        int32_t passes;
        int32_t ruts, trampled;    // under a tread
        int32_t middleTrampled;    // between the treads, never cut
    };
    // A full pass adds 90 ruts and 40 trampling if tracked, 50 and 24 if not. Ruts stop at 110 and
    // half of the excess goes to trampling: the third wheeled pass has 100 + 50 - 110 = 40 over
    // and adds 20. The fourth tracked pass would bring trampling to 200 + 40 + 45 = 285, which
    // stops at 255, the most a byte holds.
    const Case cases[] = {
        {true, 2.0f, 1, 90, 40, 40},
        // 70 past the cap of 110 spills half into trampling.
        {true, 2.0f, 2, 110, 40 + 40 + 35, 80},
        {true, 2.0f, 3, 110, 115 + 40 + 45, 120},
        {true, 2.0f, 4, 110, 255, 160},
        {false, 2.0f, 1, 50, 24, 24},
        {false, 2.0f, 2, 100, 48, 48},
        {false, 2.0f, 3, 110, 48 + 24 + 20, 72},
        // A short move wears in proportion: 0.8 m of the full 1.6 m.
        {true, 0.8f, 1, 45, 20, 20},
        {false, 0.8f, 2, 50, 24, 24},
    };
    for (const Case& c : cases) {
        // From the map's west edge, so that the move's length is exact.
        WearMap         map = wearFreshMap();
        // Starting at x = 0 makes the end equal to c.metres without rounding, so 0.8 m is exactly
        // half of full strength. Column 0, with its centre at 0.25 m, still lies within the
        // stretch.
        const glm::vec2 from{0.0f, wearCentre(map, 0, 40).y};
        for (int32_t pass = 0; pass < c.passes; ++pass)
            map.stampTrack(from, from + glm::vec2(c.metres, 0.0f), kWearHalfSpan, kWearTread, c.tracked);
        const WearCell tread = wearAt(map, 0, 42);
        EXPECT_EQ(tread.ruts, c.ruts) << c.tracked << " " << c.metres << " m x" << c.passes;
        EXPECT_EQ(tread.trampled, c.trampled) << c.tracked << " " << c.metres << " m x" << c.passes;
        EXPECT_EQ(wearAt(map, 0, 38).ruts, c.ruts) << "the other tread";
        const WearCell middle = wearAt(map, 0, 40);
        EXPECT_EQ(middle.ruts, 0) << c.tracked << " " << c.metres << " m x" << c.passes;
        EXPECT_EQ(middle.trampled, c.middleTrampled) << c.tracked << " " << c.metres << " m x" << c.passes;
    }
}

TEST(WearMapTrack, DiagonalMoveWearsABandAlongItsLine) {
    WearMap         map = wearFreshMap();
    const glm::vec2 from{20.0f, 20.0f}, to{23.0f, 24.0f};  // 5 m at (0.6, 0.8)
    map.stampTrack(from, to, kWearHalfSpan, kWearTread, true);
    // The unit direction of a 3-4-5 triangle. Its dot product with an offset gives the distance
    // along the move, its cross product the distance to the side.
    const glm::vec2 u = (to - from) / 5.0f;
    for (int32_t row = 0; row < map.size; ++row) {
        for (int32_t column = 0; column < map.size; ++column) {
            const glm::vec2 o = wearCentre(map, column, row) - from;
            const float     along = u.x * o.x + u.y * o.y;
            const float     across = std::fabs(u.x * o.y - u.y * o.x);
            const WearCell  cell = wearAt(map, column, row);
            // A stamp reaches 1 + 0.3 + 0.5 = 1.8 m to the side, so beyond 2 m there must be
            // nothing.
            if (along < -0.1f || along > 5.1f || across > 2.0f) {
                EXPECT_EQ(cell.ruts + cell.trampled, 0) << column << ", " << row;
                continue;
            }
            // Cells within 0.1 m of either end are left unchecked, because rounding may put their
            // centres on one side or the other.
            if (along < 0.1f || along > 4.9f) continue;
            // Between the outer tread edges the body tramples fully; ruts only near the tread lines.
            const float fromTreadLine = std::fabs(across - kWearHalfSpan);
            if (across < 1.0f) {
                EXPECT_EQ(cell.trampled, 40) << column << ", " << row;
            }
            if (across < 0.4f) {
                EXPECT_EQ(cell.ruts, 0) << column << ", " << row;
            }
            // Near the tread line only a lower bound is asked for, since a cell that is partly
            // covered gets part of the 90. The full value is expected only within 0.04 m of the
            // line.
            if (fromTreadLine < 0.25f) {
                EXPECT_GE(cell.ruts, 50) << column << ", " << row;
            }
            if (fromTreadLine < 0.04f) {
                EXPECT_EQ(cell.ruts, 90) << column << ", " << row;
            }
        }
    }
}

//-----------------------------------------------------------------------------
// Structure aprons
//-----------------------------------------------------------------------------

TEST(WearMapApron, TramplesTheRotatedFootprintAndFadesOutWithinTheMargin) {
    struct Case {
        float yaw;
        bool  longAlongZ;  // the 20 m side lies along world z
    };
    // A quarter turn swaps the two sides and a half turn brings the box back onto itself, so the
    // first and last rows expect the same shape.
    const Case cases[] = {{0.0f, false}, {std::numbers::pi_v<float> * 0.5f, true}, {std::numbers::pi_v<float>, false}};
    for (const Case& c : cases) {
        WearMap         map = wearFreshMap();
        const glm::vec2 centre = wearCentre(map, 100, 100);
        // The extents are half sizes: {10, 2} is a footprint of 20 by 4 m.
        map.stampRect(centre, {10.0f, 2.0f}, c.yaw, kApronMargin);
        // At the centre the noise is one half: full trampling, ruts of half the apron's 70.
        EXPECT_EQ(wearAt(map, 100, 100).trampled, 200) << c.yaw;
        EXPECT_EQ(wearAt(map, 100, 100).ruts, 35) << c.yaw;
        // 8 m out along the long side lies inside, along the short side past the margin.
        const int32_t longC = c.longAlongZ ? 0 : 16, longR = c.longAlongZ ? 16 : 0;
        EXPECT_EQ(wearAt(map, 100 + longC, 100 + longR).trampled, 200) << c.yaw;
        EXPECT_EQ(wearAt(map, 100 - longC, 100 - longR).trampled, 200) << c.yaw;
        const WearCell outside = wearAt(map, 100 + longR, 100 + longC);
        EXPECT_EQ(outside.ruts + outside.trampled, 0) << c.yaw;
        // Nothing beyond half size plus margin, in any direction.
        for (int32_t row = 0; row < map.size; ++row) {
            for (int32_t column = 0; column < map.size; ++column) {
                const glm::vec2 o = wearCentre(map, column, row) - centre;
                const float     alongLong = std::fabs(c.longAlongZ ? o.y : o.x);
                const float     alongShort = std::fabs(c.longAlongZ ? o.x : o.y);
                // Measured across the long side after the turn, so the limits below hold for each
                // yaw in the table.
                if (alongLong > 10.0f + kApronMargin || alongShort > 2.0f + kApronMargin) {
                    EXPECT_EQ(wearAt(map, column, row).trampled, 0) << c.yaw << ": " << column << ", " << row;
                }
            }
        }
    }
}

TEST(WearMapApron, NeverLowersExistingWear) {
    WearMap         map = wearFreshMap();
    const glm::vec2 from = wearCentre(map, 90, 100);
    // Four passes over columns 90 to 109 bring the ruts under the treads to their cap. That is
    // more than the 70 an apron can cut, so an apron that overwrote cells would lower them.
    for (int32_t pass = 0; pass < 4; ++pass)
        map.stampTrack(from, from + glm::vec2(10.0f, 0.0f), kWearHalfSpan, kWearTread, true);
    ASSERT_EQ(wearAt(map, 95, 102).ruts, 110);
    const std::vector<uint8_t> before = map.cells;

    map.stampRect(wearCentre(map, 95, 100), {3.0f, 3.0f}, 0.4f, kApronMargin);
    // Counts the bytes that rose, so the test cannot pass merely because the apron did nothing.
    size_t raised = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_GE(map.cells[i], before[i]) << "byte " << i;
        raised += map.cells[i] > before[i] ? 1 : 0;
    }
    EXPECT_GT(raised, 0u);
    EXPECT_EQ(wearAt(map, 95, 102).ruts, 110);
    // A second, smaller apron lowers nothing of the first.
    const std::vector<uint8_t> apron = map.cells;
    // Half size and margin of 1 m keep this apron within the first, where its fading edge crosses
    // fully trampled cells and would lower them if it were simply written.
    map.stampRect(wearCentre(map, 95, 100), {1.0f, 1.0f}, 0.0f, 1.0f);
    for (size_t i = 0; i < apron.size(); ++i) ASSERT_GE(map.cells[i], apron[i]) << "byte " << i;
}

//-----------------------------------------------------------------------------
// The changed rectangle
//-----------------------------------------------------------------------------

TEST(WearMapDirty, GrowsOverWholeStampedRangesAndEmptiesWhenTaken) {
    WearMap map;
    map.init(100.0f, kWearMinCell);
    expectRect(map.takeDirtyRect(), {0, 0, 200, 200});
    EXPECT_TRUE(map.takeDirtyRect().empty());

    // Reach 0.3 + 1 + 0.5 m round (10.25, 10.25)..(12.25, 10.25): columns 16..28, rows 16..24.
    map.stampTrack({10.25f, 10.25f}, {12.25f, 10.25f}, kWearHalfSpan, kWearTread, true);
    // Looks at the rectangle without taking it, so that the next stamp has something to join.
    expectRect(map.dirty, {16, 16, 29, 25});
    // A second stamp far away widens the rectangle over both.
    map.stampTrack({80.25f, 60.25f}, {80.25f, 62.25f}, kWearHalfSpan, kWearTread, false);
    // The second track alone covers columns 156 to 164 and rows 120 to 128: 80.25 - 1.8 = 78.45 m
    // falls in column 156. The union keeps the first stamp's lower corner and takes this one's
    // upper corner.
    expectRect(map.takeDirtyRect(), {16, 16, 165, 129});
    EXPECT_TRUE(map.takeDirtyRect().empty());

    // An apron's reach is its rotated box: 3 + 3.5 m either way at yaw 0.
    map.stampRect({50.0f, 50.0f}, {3.0f, 1.0f}, 0.0f, kApronMargin);
    // Along x the reach is 43.5 to 56.5 m, columns 87 to 113; along z it is 45.5 to 54.5 m, rows
    // 91 to 109. The upper bounds are one more.
    expectRect(map.takeDirtyRect(), {87, 91, 114, 110});
    EXPECT_TRUE(map.takeDirtyRect().empty());
}

TEST(WearMapDirty, StampPartlyOffTheMapStaysWithinTheGrid) {
    // A 10 m map: 20 cells a side.
    struct Case {
        const char*                    name;
        std::function<void(WearMap&)> stamp;
        CellRect                       expected;  // empty: nothing stamped
    };
    // For the west edge, x ends at 3 + 1.8 = 4.8 m, column 9, and z runs from 3.2 to 6.8 m, rows 6
    // to 13. In the south-west corner the margin turns with the box: 7.5 m at a yaw of 0.5 reaches
    // about 10.2 m, past the far side of the map.
    const Case cases[] = {
        {"track over the west edge", [](WearMap& m) { m.stampTrack({-3.0f, 5.0f}, {3.0f, 5.0f}, 1.0f, 0.6f, true); },
         {0, 6, 10, 14}},
        {"track over the north-east corner",
         [](WearMap& m) { m.stampTrack({8.0f, 8.0f}, {14.0f, 13.0f}, 1.0f, 0.6f, true); }, {12, 12, 20, 20}},
        {"apron over the south-west corner",
         [](WearMap& m) { m.stampRect({0.0f, 0.0f}, {4.0f, 4.0f}, 0.5f, kApronMargin); }, {0, 0, 20, 20}},
        {"apron round the whole map", [](WearMap& m) { m.stampRect({5.0f, 5.0f}, {40.0f, 40.0f}, 0.0f, 1.0f); },
         {0, 0, 20, 20}},
        {"track wholly west", [](WearMap& m) { m.stampTrack({-9.0f, 5.0f}, {-6.0f, 5.0f}, 1.0f, 0.6f, true); }, {}},
        {"track wholly east", [](WearMap& m) { m.stampTrack({16.0f, 5.0f}, {19.0f, 5.0f}, 1.0f, 0.6f, true); }, {}},
        {"apron wholly south", [](WearMap& m) { m.stampRect({5.0f, -12.0f}, {2.0f, 2.0f}, 0.0f, 3.5f); }, {}},
        // The range's ends are cut toward zero: a reach ending half a cell west of the map keeps column 0.
        {"apron ending half a cell west", [](WearMap& m) { m.stampRect({-2.75f, 5.0f}, {1.0f, 1.0f}, 0.0f, 1.5f); },
         {0, 5, 1, 16}},
    };
    for (const Case& c : cases) {
        WearMap map = wearFreshMap(10.0f);
        ASSERT_EQ(map.size, 20);
        c.stamp(map);
        const CellRect rect = map.takeDirtyRect();
        // A stamp that misses the map must leave both the cells and the rectangle alone, since an
        // empty range joined to the rectangle would report a change that did not happen.
        if (c.expected.empty()) {
            EXPECT_TRUE(rect.empty()) << c.name;
            EXPECT_TRUE(wearUntouched(map)) << c.name;
            continue;
        }
        expectRect(rect, c.expected, c.name);
        EXPECT_GE(rect.x0, 0) << c.name;
        EXPECT_GE(rect.z0, 0) << c.name;
        EXPECT_LE(rect.x1, map.size) << c.name;
        EXPECT_LE(rect.z1, map.size) << c.name;
        // Every changed cell lies in the rectangle.
        for (int32_t row = 0; row < map.size; ++row) {
            for (int32_t column = 0; column < map.size; ++column) {
                const WearCell cell = wearAt(map, column, row);
                // The check runs one way only: the rectangle may also hold cells without wear. The
                // apron ending half a cell west reports column 0, although that column's centre
                // lies outside its reach.
                if (cell.ruts + cell.trampled == 0) continue;
                EXPECT_TRUE(column >= rect.x0 && column < rect.x1 && row >= rect.z0 && row < rect.z1)
                    << c.name << ": " << column << ", " << row;
            }
        }
    }
}

//-----------------------------------------------------------------------------
// Stamps that do nothing
//-----------------------------------------------------------------------------

TEST(WearMapGuards, StampsThatChangeNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char*                    name;
        bool                           initialised;
        std::function<void(WearMap&)> stamp;
    };
    // The rows cover several kinds of input: no grid yet, a move of 0.9 mm, a margin that is not
    // above zero, and values that are not finite. From -3e38 to 3e38 both ends are finite but
    // their distance overflows to infinity. 1e30 is finite too, yet its cell index would not fit
    // an int32_t, so it has to be dealt with before the conversion.
    const Case cases[] = {
        {"track before init", false, [](WearMap& m) { m.stampTrack({1.0f, 1.0f}, {3.0f, 1.0f}, 1.0f, 0.6f, true); }},
        {"apron before init", false, [](WearMap& m) { m.stampRect({5.0f, 5.0f}, {2.0f, 2.0f}, 0.0f, 3.5f); }},
        {"zero-length move", true, [](WearMap& m) { m.stampTrack({20.25f, 20.25f}, {20.25f, 20.25f}, 1.0f, 0.6f, true); }},
        {"move under a millimetre", true,
         [](WearMap& m) { m.stampTrack({20.25f, 20.25f}, {20.2509f, 20.25f}, 1.0f, 0.6f, true); }},
        {"zero margin", true, [](WearMap& m) { m.stampRect({20.0f, 20.0f}, {2.0f, 2.0f}, 0.0f, 0.0f); }},
        {"negative margin", true, [](WearMap& m) { m.stampRect({20.0f, 20.0f}, {2.0f, 2.0f}, 0.0f, -1.0f); }},
        {"NaN margin", true, [nan](WearMap& m) { m.stampRect({20.0f, 20.0f}, {2.0f, 2.0f}, 0.0f, nan); }},
        {"NaN centre", true, [nan](WearMap& m) { m.stampRect({nan, 20.0f}, {2.0f, 2.0f}, 0.0f, 3.5f); }},
        {"NaN extent", true, [nan](WearMap& m) { m.stampRect({20.0f, 20.0f}, {2.0f, nan}, 0.0f, 3.5f); }},
        {"infinite extent", true, [inf](WearMap& m) { m.stampRect({20.0f, 20.0f}, {inf, 2.0f}, 0.0f, 3.5f); }},
        {"NaN yaw", true, [nan](WearMap& m) { m.stampRect({20.0f, 20.0f}, {2.0f, 2.0f}, nan, 3.5f); }},
        {"NaN start", true, [nan](WearMap& m) { m.stampTrack({nan, 20.0f}, {22.0f, 20.0f}, 1.0f, 0.6f, true); }},
        {"infinite end", true, [inf](WearMap& m) { m.stampTrack({20.0f, 20.0f}, {20.0f, inf}, 1.0f, 0.6f, true); }},
        {"NaN tread", true, [nan](WearMap& m) { m.stampTrack({20.0f, 20.0f}, {22.0f, 20.0f}, 1.0f, nan, true); }},
        {"NaN span", true, [nan](WearMap& m) { m.stampTrack({20.0f, 20.0f}, {22.0f, 20.0f}, nan, 0.6f, false); }},
        {"move too long to measure", true,
         [](WearMap& m) { m.stampTrack({-3.0e38f, 20.0f}, {3.0e38f, 20.0f}, 1.0f, 0.6f, true); }},
        {"far-off track", true,
         [](WearMap& m) { m.stampTrack({-1.0e30f, 20.0f}, {-1.0e30f, 22.0f}, 1.0f, 0.6f, true); }},
        {"far-off apron", true, [](WearMap& m) { m.stampRect({5.0f, 1.0e30f}, {2.0f, 2.0f}, 0.0f, 3.5f); }},
    };
    for (const Case& c : cases) {
        WearMap map;
        // Otherwise the map stays as constructed, with no cells, and a stamp must not write to it
        // or create a grid.
        if (c.initialised) map = wearFreshMap();
        c.stamp(map);
        EXPECT_TRUE(wearUntouched(map)) << c.name;
        // A fresh map's rectangle has already been taken, so a non-empty one here would mean that
        // the stamp reported a change.
        EXPECT_TRUE(map.takeDirtyRect().empty()) << c.name;
        if (!c.initialised) {
            EXPECT_EQ(map.size, 0) << c.name;
            EXPECT_TRUE(map.cells.empty()) << c.name;
        }
    }
}

}  // namespace
}  // namespace bkn
