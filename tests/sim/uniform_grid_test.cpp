/*
 * Compares UniformGrid with a plain dense reference grid by feeding both the same seeded random
 * worlds and requiring equal visit lists, order included. Smaller tests pin hand-worked layouts,
 * corridor queries, memory use and edge values such as infinity and NaN. The grids are driven in
 * one order: reset, an insert per item, finalize, then queries. Insert widens the occupied bounds,
 * finalize sizes the cell table from them, and the dense queries clamp their ranges to them.
 */
#include "sim/uniform_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace bkn {
namespace {

// ---------------------------------------------------------------------------
// A plain dense grid: cellStart over every cell of the occupied bounds, filled
// by a counting sort with a cursor. The sparse grid must visit as it does.
// ---------------------------------------------------------------------------

struct GridTestDense {
    float   cellSize = 1.0f;
    // Highest cell index on both axes, since the map is square.
    int32_t lastCell = 0;
    // Inclusive bounds of the occupied cells, in map-wide cell numbers.
    int32_t minCol = 0, minRow = 0, maxCol = 0, maxRow = 0;
    int32_t cols = 1, rows = 1;

    // The key changes meaning in finalize: until then it packs the map-wide column and row,
    // afterwards it is the cell's index within the occupied bounds.
    std::vector<std::pair<uint32_t, uint32_t>> entries;  // (key, insertion index)
    // Items of local cell k sit at items[cellStart[k]] up to, not including, items[cellStart[k +
    // 1]], so the table has one entry more than there are cells.
    std::vector<uint32_t>                      cellStart;
    std::vector<uint32_t>                      cursor;
    std::vector<uint32_t>                      items;  // insertion indices
    // Both this and itemAt are indexed by insertion index; this one holds the number the caller
    // gave.
    std::vector<uint32_t>                      itemNumber;
    std::vector<glm::vec2>                     itemAt;

    // The limits are compared as floats before the cast, because converting a float outside the
    // int32_t range is undefined. With cells of 2 and lastCell 50, 3.9 gives 1, -0.5 gives 0 and
    // 1e9 gives 50.
    int32_t cellOf(float v) const {
        const float cell = std::floor(v / cellSize);
        if (cell <= 0.0f) return 0;
        if (cell >= static_cast<float>(lastCell)) return lastCell;
        return static_cast<int32_t>(cell);
    }

    void reset(float mapSize, float size) {
        cellSize = size;
        // The extra cell gives a point exactly on the far edge a cell of its own: 100 by 10 makes
        // 11 cells, so lastCell is 10. The cap of 65536 lets a column and a row share one 32-bit
        // key.
        const float side = std::min(std::max(std::floor(mapSize / size) + 1.0f, 1.0f), 65536.0f);
        lastCell         = static_cast<int32_t>(side) - 1;
        entries.clear();
        itemNumber.clear();
        itemAt.clear();
        // Bounds start inverted, minimum at the top and maximum at 0, so the first insert pulls
        // both ends onto its own cell.
        minCol = minRow = lastCell;
        maxCol = maxRow = 0;
    }

    void insert(glm::vec2 p, uint32_t item) {
        const int32_t col = cellOf(p.x);
        const int32_t row = cellOf(p.y);
        minCol            = std::min(minCol, col);
        maxCol            = std::max(maxCol, col);
        minRow            = std::min(minRow, row);
        maxRow            = std::max(maxRow, row);
        // Column 2, row 1 becomes 2 + 65536 = 65538. Columns stay below 65536, so no two cells
        // share a key and finalize can split it again with % and /.
        entries.emplace_back(static_cast<uint32_t>(col) + static_cast<uint32_t>(row) * 65536u,
                             static_cast<uint32_t>(itemNumber.size()));
        itemNumber.push_back(item);
        itemAt.push_back(p);
    }

    // The cells the occupied bounds will span.
    uint64_t cellsAfterFinalize() const {
        // With no entries the bounds are still inverted and would give a meaningless product.
        // Otherwise the count needs 64 bits, as a full grid of 65536 by 65536 is one more than a
        // uint32_t holds.
        if (entries.empty()) return 1;
        return uint64_t(maxCol - minCol + 1) * uint64_t(maxRow - minRow + 1);
    }

    void finalize() {
        // Collapsing to cell (0, 0) leaves one empty cell and keeps each lower bound at or below
        // its upper one, which std::clamp requires in later queries.
        if (entries.empty()) minCol = minRow = maxCol = maxRow = 0;
        cols = maxCol - minCol + 1;
        rows = maxRow - minRow + 1;
        cellStart.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows) + 1, 0);
        // Keys are rewritten through the reference while counting, so the placing pass below can
        // use them directly as cell indices.
        for (auto& [key, index] : entries) {
            const int32_t col = static_cast<int32_t>(key % 65536u);
            const int32_t row = static_cast<int32_t>(key / 65536u);
            key = static_cast<uint32_t>((row - minRow) * cols + (col - minCol));
            // Counting one slot ahead makes the running sum below yield starts rather than ends.
            ++cellStart[key + 1];
        }
        // Counts of 2, 0 and 1 are stored as {0, 2, 0, 1} and become {0, 2, 2, 3}: cell 1 is empty
        // because its start equals the next one.
        for (size_t i = 1; i < cellStart.size(); ++i) cellStart[i] += cellStart[i - 1];
        // Placing moves each cell's cursor forward, so it works on a copy and leaves cellStart
        // intact for the queries.
        cursor = cellStart;
        items.assign(entries.size(), 0);
        // Entries are walked in insertion order, which keeps items of one cell in the order they
        // were inserted.
        for (const auto& [local, index] : entries) items[cursor[local]++] = index;
    }

    // Clamps to the map first, then to the occupied bounds. A range wholly outside does not become
    // empty but collapses onto the nearest border cell: with bounds 0 to 2, a range of 8 to 9
    // becomes 2 to 2.
    void clampRange(int32_t& lo, int32_t& hi, int32_t boundLo, int32_t boundHi) const {
        lo = std::clamp(std::clamp(lo, 0, lastCell), boundLo, boundHi);
        hi = std::clamp(std::clamp(hi, 0, lastCell), boundLo, boundHi);
    }

    // The range is inclusive. One that is still crossed after clamping visits nothing, but crossed
    // ends that clamp to the same cell visit that cell.
    std::vector<uint32_t> inCells(int32_t colLo, int32_t rowLo, int32_t colHi, int32_t rowHi) const {
        std::vector<uint32_t> out;
        clampRange(colLo, colHi, minCol, maxCol);
        clampRange(rowLo, rowHi, minRow, maxRow);
        for (int32_t r = rowLo; r <= rowHi; ++r)
            for (int32_t c = colLo; c <= colHi; ++c) {
                const size_t local = static_cast<size_t>((r - minRow) * cols + (c - minCol));
                for (uint32_t i = cellStart[local]; i < cellStart[local + 1]; ++i) out.push_back(itemNumber[items[i]]);
            }
        return out;
    }

    // Gathers the square of cells around the disc without a distance test, so items beyond the
    // radius but inside those cells are returned too. Callers wanting a true disc must filter.
    std::vector<uint32_t> inDisc(glm::vec2 centre, float radius) const {
        return inCells(cellOf(centre.x - radius), cellOf(centre.y - radius), cellOf(centre.x + radius),
                       cellOf(centre.y + radius));
    }

    // Filters twice: first whole cells by the distance of their centre from the segment, then
    // items by their distance from the endless line through it. Nothing tests an item against the
    // segment's ends, so one slightly past an end is found if its cell was kept.
    std::vector<uint32_t> alongSegment(glm::vec2 a, glm::vec2 b, float w, uint32_t asking) const {
        std::vector<uint32_t> out;
        int32_t colLo = cellOf(std::min(a.x, b.x) - w), colHi = cellOf(std::max(a.x, b.x) + w);
        int32_t rowLo = cellOf(std::min(a.y, b.y) - w), rowHi = cellOf(std::max(a.y, b.y) + w);
        clampRange(colLo, colHi, minCol, maxCol);
        clampRange(rowLo, rowHi, minRow, maxRow);
        const glm::vec2 ab    = b - a;
        // The floor avoids dividing by zero when a equals b. Then dir is zero, the across distance
        // is 0 for each finite item, and all of those in the kept cells pass except the asking
        // one.
        const float     lenSq = std::max(ab.x * ab.x + ab.y * ab.y, 1e-6f);
        const glm::vec2 dir   = ab / std::sqrt(lenSq);
        // 0.7072 is just over half the diagonal of a unit square, so a cell is kept whenever some
        // point of it lies within w of the segment.
        const float     reach = w + 0.7072f * cellSize;
        for (int32_t r = rowLo; r <= rowHi; ++r)
            for (int32_t c = colLo; c <= colHi; ++c) {
                const glm::vec2 centre((static_cast<float>(c) + 0.5f) * cellSize, (static_cast<float>(r) + 0.5f) * cellSize);
                const glm::vec2 ac = centre - a;
                // Clamping t measures from the nearest end when the centre lies before a or past
                // b.
                const float     t  = std::clamp((ac.x * ab.x + ac.y * ab.y) / lenSq, 0.0f, 1.0f);
                const glm::vec2 d  = centre - (a + ab * t);
                if (d.x * d.x + d.y * d.y > reach * reach) continue;
                const size_t local = static_cast<size_t>((r - minRow) * cols + (c - minCol));
                for (uint32_t i = cellStart[local]; i < cellStart[local + 1]; ++i) {
                    const uint32_t index = items[i];
                    if (itemNumber[index] == asking) continue;
                    const glm::vec2 rel = itemAt[index] - a;
                    // The cross product with a unit direction is the signed distance from the
                    // line; abs accepts both sides equally.
                    if (std::abs(rel.x * dir.y - rel.y * dir.x) <= w) out.push_back(itemNumber[index]);
                }
            }
        return out;
    }
};

// Fixed-seed numbers (splitmix64), the same on every machine.
struct GridTestRandom {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z          = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z          = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 24 bits fit a float exactly, so the result reaches 0 but stays below 1; 16777216 is
    // 2 to the 24th.
    float   unit() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }
    float   range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    // n must be above 0, as it is the divisor. Callers drawing an index check for an empty list
    // first or draw from one that has an element.
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint64_t>(n)); }
    bool    chance(int32_t percent) { return below(100) < percent; }
};

// This and the two helpers below record visits as they come, so comparing the vectors checks order
// and repeats as well as membership.
std::vector<uint32_t> gridTestCells(const UniformGrid& g, int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    std::vector<uint32_t> out;
    g.forEachInCells(c0, r0, c1, r1, [&](uint32_t item) { out.push_back(item); });
    return out;
}
std::vector<uint32_t> gridTestDisc(const UniformGrid& g, glm::vec2 centre, float radius) {
    std::vector<uint32_t> out;
    g.forEachInDisc(centre, radius, [&](uint32_t item) { out.push_back(item); });
    return out;
}
std::vector<uint32_t> gridTestSegment(const UniformGrid& g, glm::vec2 a, glm::vec2 b, float w, uint32_t asking) {
    std::vector<uint32_t> out;
    g.forEachAlongSegment(a, b, w, asking, [&](uint32_t item) { out.push_back(item); });
    return out;
}

// ---------------------------------------------------------------------------

TEST(UniformGrid, EveryQueryVisitsAsTheDenseGridOnRandomWorlds) {
    struct Layout {
        float mapSize;
        float cellSize;
    };
    // Some layouts pass the limit on cells per side, such as 8000 by 0.1, which would need 80001
    // cells; 10 by 20 is a single cell.
    const Layout layouts[] = {
        {64.0f, 1.0f},    {100.0f, 3.7f}, {512.0f, 0.5f},  {1000.0f, 1.0f}, {4096.0f, 2.5f}, {8192.0f, 8.0f},
        {300.0f, 50.0f},  {10.0f, 20.0f}, {8000.0f, 0.1f}, {2000.0f, 0.03f}, {8192.0f, 1.0f}, {257.0f, 4.0f},
    };
    constexpr uint32_t kNoAsking = 0xFFFFFFFFu;
    UniformGrid        sparse;  // reused, as the scratch grids are
    int32_t            worlds = 0;
    for (uint64_t seed = 1; seed <= 360; ++seed) {
        GridTestRandom  rng{seed * 7919u};
        // The 12 layouts take turns, so 360 seeds give each of them 30 worlds.
        const Layout&   layout = layouts[seed % std::size(layouts)];
        const float     map    = layout.mapSize;
        const float     cell   = layout.cellSize;
        const float     cellsPerSide = std::floor(map / cell) + 1.0f;
        // A window of the map (reaching past its edges at times) keeps the dense grid small.
        const float window = std::min(map * 1.2f, cell * static_cast<float>(1 + rng.below(160)));
        const glm::vec2 origin(rng.range(-0.1f * map, 1.1f * map - window), rng.range(-0.1f * map, 1.1f * map - window));
        const bool clustered = rng.chance(50);
        // Far points clamp to the border cells and can stretch the occupied bounds over the whole
        // map. At 600 cells per side that is 360000 cells, well under the limit checked before
        // finalize.
        const bool farPoints = cellsPerSide <= 600.0f && rng.chance(30);
        const int32_t count  = rng.chance(8) ? 0 : 1 + rng.below(250);

        std::vector<glm::vec2> centres;
        // The first pass always runs, so there is a centre to pick when the clustered branch draws
        // an index.
        for (int32_t i = 0; i < 1 + rng.below(4); ++i)
            centres.emplace_back(origin.x + rng.range(0.0f, window), origin.y + rng.range(0.0f, window));
        std::vector<glm::vec2> points;
        for (int32_t i = 0; i < count; ++i) {
            glm::vec2 p;
            // Repeating an earlier point puts several items in one cell, where only insertion
            // order decides who is visited first.
            if (!points.empty() && rng.chance(10)) p = points[static_cast<size_t>(rng.below(static_cast<int32_t>(points.size())))];
            else if (clustered) {
                const glm::vec2 c = centres[static_cast<size_t>(rng.below(static_cast<int32_t>(centres.size())))];
                // Multiplying two draws favours small spreads, so most clustered points crowd into
                // a few cells.
                const float     spread = cell * 3.0f * rng.unit() * rng.unit();
                p = c + glm::vec2(rng.range(-spread, spread), rng.range(-spread, spread));
            } else p = origin + glm::vec2(rng.range(0.0f, window), rng.range(0.0f, window));
            if (rng.chance(10)) p = glm::vec2(std::round(p.x / cell) * cell, std::round(p.y / cell) * cell);  // on cell edges
            if (farPoints && rng.chance(5)) p = glm::vec2(rng.chance(50) ? -1e5f : 1e5f, rng.range(-1e5f, 1e5f));
            points.push_back(p);
        }

        GridTestDense dense;
        dense.reset(map, cell);
        sparse.reset(map, cell);
        for (size_t i = 0; i < points.size(); ++i) {
            // The multiplier is odd, so different indices give different numbers. A grid that
            // handed back indices instead of item numbers would fail the comparison.
            const uint32_t item = static_cast<uint32_t>(i) * 2654435761u ^ 0x5bd1e995u;  // not the insertion index
            dense.insert(points[i], item);
            sparse.insert(points[i], item);
        }
        // Checked before finalize because that is where the dense table is allocated. A skipped
        // world leaves the sparse grid unfinalized, and the next seed's reset starts it over.
        if (dense.cellsAfterFinalize() > (1u << 21)) continue;
        ++worlds;
        dense.finalize();
        sparse.finalize();
        SCOPED_TRACE("world " + std::to_string(seed));
        // Bounds are asserted before any query, since the queries below choose their ranges from
        // the dense bounds and would only repeat the same mismatch.
        ASSERT_EQ(sparse.lastCell, dense.lastCell);
        ASSERT_EQ(sparse.minCol, dense.minCol);
        ASSERT_EQ(sparse.minRow, dense.minRow);
        ASSERT_EQ(sparse.maxCol, dense.maxCol);
        ASSERT_EQ(sparse.maxRow, dense.maxRow);
        ASSERT_EQ(sparse.cols, dense.cols);
        ASSERT_EQ(sparse.rows, dense.rows);
        ASSERT_EQ(sparse.itemCount(), points.size());

        const auto aroundWindow = [&]() {
            return origin + glm::vec2(rng.range(-0.3f, 1.3f) * window, rng.range(-0.3f, 1.3f) * window);
        };
        for (int32_t q = 0; q < 40; ++q) {
            SCOPED_TRACE("query " + std::to_string(q));
            const glm::vec2 centre = rng.chance(70) && !points.empty()
                                         ? points[static_cast<size_t>(rng.below(static_cast<int32_t>(points.size())))]
                                         : aroundWindow();
            // Radii may be negative, which can cross the range, or 1e7, which covers the whole
            // map.
            const float radius = rng.chance(5) ? 1e7f : rng.range(-cell, 3.0f * cell);
            ASSERT_EQ(gridTestDisc(sparse, centre, radius), dense.inDisc(centre, radius));

            const glm::vec2 a = centre;
            // One segment in ten has zero length, to reach the guarded division.
            const glm::vec2 b = rng.chance(10) ? a : a + glm::vec2(rng.range(-4.0f, 4.0f), rng.range(-4.0f, 4.0f)) * cell;
            const float     w = rng.range(0.0f, 2.0f * cell);
            // Recomputes the number an inserted item was given, so the exclusion has something to
            // exclude. Testing for no points first keeps below() from dividing by zero.
            const uint32_t  asking =
                points.empty() || rng.chance(30) ? kNoAsking : static_cast<uint32_t>(rng.below(count)) * 2654435761u ^ 0x5bd1e995u;
            ASSERT_EQ(gridTestSegment(sparse, a, b, w, asking), dense.alongSegment(a, b, w, asking));

            // Square gathers of cells, some reaching past the bounds or the map, some crossed.
            const int32_t spanCols = dense.cols + 6, spanRows = dense.rows + 6;
            // Six extra cells let each end fall up to 3 cells outside the bounds on either side.
            int32_t c0 = dense.minCol - 3 + rng.below(spanCols), c1 = dense.minCol - 3 + rng.below(spanCols);
            int32_t r0 = dense.minRow - 3 + rng.below(spanRows), r1 = dense.minRow - 3 + rng.below(spanRows);
            if (rng.chance(80)) {
                if (c0 > c1) std::swap(c0, c1);
                if (r0 > r1) std::swap(r0, r1);
            }
            // The extreme integers overflow if a grid does arithmetic on the range, such as taking
            // its width, before clamping it.
            if (rng.chance(10)) {
                c0 = r0 = std::numeric_limits<int32_t>::min();
                c1 = r1 = std::numeric_limits<int32_t>::max();
            }
            ASSERT_EQ(gridTestCells(sparse, c0, r0, c1, r1), dense.inCells(c0, r0, c1, r1));
        }
    }
    // Guards against the size check skipping so many worlds that little is compared.
    EXPECT_GE(worlds, 330);
}

TEST(UniformGrid, VisitsRowsOuterColumnsInnerAndCellsInInsertionOrder) {
    UniformGrid g;
    g.reset(100.0f, 10.0f);
    // By column and row the cells are (2, 1), (0, 1), (2, 0), (2, 1) and (1, 0), for items 10 to
    // 14.
    const glm::vec2 points[] = {{25.0f, 15.0f}, {5.0f, 15.0f}, {25.0f, 5.0f}, {26.0f, 16.0f}, {15.0f, 5.0f}};
    for (uint32_t i = 0; i < std::size(points); ++i) g.insert(points[i], 10 + i);
    g.finalize();
    // Row 0 gives 14 then 12; row 1 gives 11, then 10 and 13 from their shared cell in insertion
    // order.
    EXPECT_EQ(gridTestDisc(g, {15.0f, 10.0f}, 50.0f), (std::vector<uint32_t>{14, 12, 11, 10, 13}));
    // A square far off every item is held to the occupied bounds: the corner cell (2, 1).
    EXPECT_EQ(gridTestDisc(g, {90.0f, 90.0f}, 1.0f), (std::vector<uint32_t>{10, 13}));
}

TEST(UniformGrid, SegmentFindsItemsAcrossItsLineExceptTheAskingOne) {
    UniformGrid g;
    // With cells of 4, items 1 to 4 all lie in row 2. Items 1 and 2 even share a cell, so only the
    // distance across the line separates them.
    g.reset(100.0f, 4.0f);
    g.insert({20.0f, 10.9f}, 1);  // 0.9 m across: found
    g.insert({20.0f, 11.1f}, 2);  // 1.1 m across: not
    g.insert({15.0f, 10.0f}, 3);  // the asking unit
    g.insert({31.0f, 10.0f}, 4);  // past the end, in a cell near it: across is all that counts
    g.insert({20.0f, 30.0f}, 5);  // far off
    g.finalize();
    EXPECT_EQ(gridTestSegment(g, {10.0f, 10.0f}, {30.0f, 10.0f}, 1.0f, 3), (std::vector<uint32_t>{1, 4}));
}

TEST(UniformGrid, CorridorFindsItemsBetweenTheSegmentsEndsAcrossItsLine) {
    UniformGrid g;
    g.reset(100.0f, 4.0f);
    g.insert({20.0f, 10.9f}, 1);  // 0.9 m across: found
    g.insert({20.0f, 11.1f}, 2);  // 1.1 m across: not
    g.insert({15.0f, 10.0f}, 3);  // the asking unit
    g.insert({31.0f, 10.0f}, 4);  // past the end: not
    g.insert({9.0f, 10.5f}, 5);   // behind the start: not
    g.insert({30.0f, 9.5f}, 6);   // at the end: found
    g.insert({10.0f, 10.0f}, 7);  // at the start: found
    g.finalize();
    std::vector<uint32_t> found;
    g.forEachInCorridor({10.0f, 10.0f}, {30.0f, 10.0f}, 1.0f, 3, [&](uint32_t item) { found.push_back(item); });
    // Measured along the segment of length 20, item 5 is at -1 and item 4 at 21, so the ends
    // exclude both. The rest follow columns 2, 5 and 7, not insertion order.
    EXPECT_EQ(found, (std::vector<uint32_t>{7, 1, 6}));  // one row of cells, by column
}

// Against every item of the grid in its visiting order, kept by the corridor's own test.
TEST(UniformGrid, CorridorVisitsInGridOrderEveryItemItsTestKeepsOnRandomWorlds) {
    const float cellSizes[] = {0.5f, 3.0f, 12.0f, 48.0f, 200.0f};
    UniformGrid grid;
    int32_t     visits = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        GridTestRandom  rng{seed * 104729u};
        const float     cell   = cellSizes[seed % std::size(cellSizes)];
        const float     map    = seed % 7 == 0 ? 8192.0f : 4096.0f;
        const glm::vec2 centre(rng.range(0.0f, map), rng.range(0.0f, map));
        std::vector<glm::vec2> points;
        for (int32_t i = 0; i < 1 + rng.below(300); ++i) {
            const float spread = cell * 6.0f * rng.unit();
            points.push_back(centre + glm::vec2(rng.range(-spread, spread), rng.range(-spread, spread)));
        }
        grid.reset(map, cell);
        // Items are numbered by index here, so the expected list can look up a position with
        // points[item].
        for (size_t i = 0; i < points.size(); ++i) grid.insert(points[i], static_cast<uint32_t>(i));
        grid.finalize();
        // Taken over the whole map, this is the grid's own visiting order; filtering it gives an
        // expected list that is already in order.
        const std::vector<uint32_t> all = gridTestCells(grid, 0, 0, grid.lastCell, grid.lastCell);
        for (int32_t q = 0; q < 30; ++q) {
            SCOPED_TRACE("world " + std::to_string(seed) + " query " + std::to_string(q));
            const glm::vec2 a      = points[static_cast<size_t>(rng.below(static_cast<int32_t>(points.size())))];
            const glm::vec2 b      = a + glm::vec2(rng.range(-3.0f, 3.0f), rng.range(-3.0f, 3.0f)) * cell;
            const float     w      = rng.range(0.0f, cell);
            const uint32_t  asking = static_cast<uint32_t>(rng.below(static_cast<int32_t>(points.size())));
            const glm::vec2 ab     = b - a;
            const float     len    = std::sqrt(std::max(ab.x * ab.x + ab.y * ab.y, 1e-6f));
            const glm::vec2 dir    = ab / len;
            // A zero-length segment gets len 0.001 from the floor above and is skipped here.
            if (len < 0.01f) continue;  // a segment has a direction
            std::vector<uint32_t> expected, found;
            for (const uint32_t item : all) {
                const glm::vec2 at     = points[item] - a;
                const float     across = at.x * dir.y - at.y * dir.x;
                const float     along  = at.x * dir.x + at.y * dir.y;
                // The slack widens only the two ends, while the distance across is held to w
                // exactly. Reading it from the class keeps both sides of the comparison on the
                // same value.
                if (item != asking && std::abs(across) <= w && along >= -UniformGrid::kCorridorSlack &&
                    along <= len + UniformGrid::kCorridorSlack)
                    expected.push_back(item);
            }
            grid.forEachInCorridor(a, b, w, asking, [&](uint32_t item) { found.push_back(item); });
            ASSERT_EQ(found, expected);
            visits += static_cast<int32_t>(found.size());
        }
    }
    EXPECT_GT(visits, 1000);  // the worlds are dense enough to find things
}

TEST(UniformGrid, CellsPerSideStayWithinTheLimit) {
    struct Case {
        float   mapSize;
        float   cellSize;
        int32_t lastCell;
    };
    const Case cases[] = {
        {8000.0f, 0.1f, 65535},  // would be 80001 cells
        {8000.0f, 0.6f, 13333},  // 0.3 m units, were the cell not held to 1 m
        {8000.0f, 1.0f, 8000},   {8192.0f, 0.125f, 65535}, {10.0f, 20.0f, 0}, {0.0f, 1.0f, 0}, {100.0f, 10.0f, 10},
    };
    UniformGrid g;
    for (const Case& c : cases) {
        g.reset(c.mapSize, c.cellSize);
        EXPECT_EQ(g.lastCell, c.lastCell) << c.mapSize << " m by " << c.cellSize;
        g.insert({c.mapSize * 2.0f, c.mapSize * 2.0f}, 7);  // off the map: the last cell
        g.insert({-5.0f, -5.0f}, 8);
        g.finalize();
        // Item 7 lies beyond the far corner in each case but the map of size 0, and still has to
        // land in the last cell.
        EXPECT_EQ(g.maxCol, c.lastCell);
        EXPECT_EQ(g.maxRow, c.lastCell);
        // In a one-cell grid both items share the cell and come out in insertion order.
        const std::vector<uint32_t> corner = c.lastCell == 0 ? std::vector<uint32_t>{7, 8} : std::vector<uint32_t>{7};
        EXPECT_EQ(gridTestCells(g, c.lastCell, c.lastCell, c.lastCell, c.lastCell), corner);
        if (c.lastCell > 0) {
            EXPECT_EQ(gridTestCells(g, 0, 0, 0, 0), std::vector<uint32_t>{8});
        }
    }
}

TEST(UniformGrid, TwoInfantryAtOppositeCornersOfALargeMapStayUnderAMegabyte) {
    UniformGrid g;
    for (int32_t tick = 0; tick < 3; ++tick) {  // rebuilt every tick, as in a match
        g.reset(8192.0f, 1.0f);
        g.insert({0.5f, 0.5f}, 0);
        g.insert({8191.5f, 8191.5f}, 1);
        g.finalize();
    }
    // The bounds span 8192 by 8192, over 67 million cells, so the byte limit below can only hold
    // if storage does not grow with the spanned area.
    EXPECT_EQ(g.cols, 8192);
    EXPECT_EQ(g.rows, 8192);
    EXPECT_EQ(g.occupiedCells(), 2u);
    EXPECT_LT(g.bytes(), size_t(1) << 20);
    EXPECT_EQ(gridTestDisc(g, {8191.0f, 8191.0f}, 1.0f), std::vector<uint32_t>{1});
    EXPECT_EQ(gridTestDisc(g, {1.0f, 1.0f}, 1.0f), std::vector<uint32_t>{0});
    EXPECT_EQ(gridTestDisc(g, {4096.0f, 4096.0f}, 10.0f), std::vector<uint32_t>{});
}

TEST(UniformGrid, NoEntriesLeaveOneEmptyCellAndEarlierItemsGone) {
    UniformGrid g;
    g.reset(100.0f, 2.0f);
    g.insert({50.0f, 50.0f}, 3);
    g.finalize();
    g.reset(100.0f, 2.0f);
    EXPECT_EQ(g.itemCount(), 0u);  // reset, not yet finalized
    // A query between reset and finalize must already see nothing of the earlier item.
    EXPECT_TRUE(gridTestDisc(g, {50.0f, 50.0f}, 5.0f).empty());
    g.finalize();
    EXPECT_EQ(g.cols, 1);
    EXPECT_EQ(g.rows, 1);
    EXPECT_EQ(g.minCol, 0);
    EXPECT_EQ(g.maxRow, 0);
    EXPECT_EQ(g.itemCount(), 0u);
    EXPECT_TRUE(gridTestDisc(g, {50.0f, 50.0f}, 1e6f).empty());
    EXPECT_TRUE(gridTestSegment(g, {0.0f, 0.0f}, {100.0f, 100.0f}, 5.0f, 0xFFFFFFFFu).empty());
    EXPECT_TRUE(gridTestCells(g, 0, 0, 50, 50).empty());
}

TEST(UniformGrid, CellOfIsTheFloorHeldToTheGridAtEveryEdge) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float   cellSize;
        float   v;
        int32_t cell;
    };
    // The cell column ignores the map's limit, which the check applies with min: 199.99998 by 2 is
    // listed as 99 but expected as 50.
    const Case cases[] = {
        {2.0f, 0.0f, 0},        {2.0f, 1.9999999f, 0},  {2.0f, 2.0f, 1},         {2.0f, 3.9999998f, 1},
        {2.0f, -0.5f, 0},       {2.0f, -2.0f, 0},       {2.0f, -inf, 0},         {2.0f, 199.99998f, 99},
        {2.0f, 200.0f, 50},     {2.0f, 1e9f, 50},       {2.0f, inf, 50},         {3.7f, 3.7f, 1},
        {3.7f, 3.6999998f, 0},  {0.5f, 24.75f, 49},     {48.0f, 95.99999f, 1},   {48.0f, 96.0f, 2},
    };
    UniformGrid g;
    for (const Case& c : cases) {
        g.reset(100.0f, c.cellSize);
        const float   q     = std::floor(c.v / c.cellSize);
        // A second expectation worked out from the division itself, so a slip in the table and a
        // slip in the grid cannot hide each other.
        const int32_t floor = !(q > 0.0f) ? 0 : (q >= static_cast<float>(g.lastCell) ? g.lastCell : static_cast<int32_t>(q));
        EXPECT_EQ(g.cellOf(c.v), std::min(c.cell, g.lastCell)) << c.v << " by " << c.cellSize;
        EXPECT_EQ(g.cellOf(c.v), floor) << c.v << " by " << c.cellSize;
    }
}

TEST(UniformGrid, NotANumberFallsInTheFirstCell) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    UniformGrid g;
    g.reset(100.0f, 2.0f);
    EXPECT_EQ(g.cellOf(nan), 0);
    EXPECT_EQ(g.cellOf(-inf), 0);
    EXPECT_EQ(g.cellOf(inf), g.lastCell);
    g.insert({nan, nan}, 1);
    // Each axis is placed separately: the NaN column becomes 0, while 30 by 2 still gives row 15.
    g.insert({nan, 30.0f}, 2);
    g.insert({1.0f, 1.0f}, 3);
    g.finalize();
    EXPECT_EQ(gridTestDisc(g, {0.5f, 0.5f}, 0.1f), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(gridTestCells(g, 0, 15, 0, 15), std::vector<uint32_t>{2});
    EXPECT_EQ(gridTestDisc(g, {nan, nan}, 1.0f), (std::vector<uint32_t>{1, 3}));
    // Item 1 shares the cell with item 3, but its distance is NaN and no comparison with NaN
    // holds, so it is left out.
    EXPECT_EQ(gridTestSegment(g, {0.0f, 0.0f}, {2.0f, 0.0f}, 1.5f, 0xFFFFFFFFu), std::vector<uint32_t>{3});
}

}  // namespace
}  // namespace bkn
