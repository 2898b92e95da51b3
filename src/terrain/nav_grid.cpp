// Navigation grid: build, cell classification, the derived layers and cell queries.
// The build spreads its per-cell work over threads in fixed row bands: every band
// writes only its own cells, so the grid is the same whatever the thread count.
//
// Index
// [SECTION] Classification
// [SECTION] Build and rebuild
// [SECTION] Refresh of the derived layers
// [SECTION] Cell queries

#include "terrain/nav_grid.h"
#include "terrain/nav_grid_local.h"

#include "base/numbers.h"
#include "base/parallel.h"
#include "terrain/terrain.h"
#include "terrain/terrain_lookup_local.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

constexpr float kSteepNormalY      = 0.85f;  // about 32 degrees of slope
constexpr float kDeepWater         = 3.0f;   // metres at the cell centre
constexpr float kShipDeckClearance = 5.0f;   // metres of air a ship needs under a deck
constexpr float kDeepDeckClearance = 14.0f;  // the same for deep-water ships
constexpr float kWaterStep         = 1.0f;   // metres of water-surface fall across a cell: rapids, falls
constexpr int   kFordChannel       = 10;     // paint channel that marks fords

// Hull radius in metres to whole cells: up to half a cell needs none. 64 cells bounds
// the disc tables of the refresh.
int32_t clearanceCells(float radius, float cellSize) {
    const float cells = std::ceil(radius / cellSize - 0.5f);
    if (!(cells > 0.0f)) return 0;
    return cells > 64.0f ? 64 : static_cast<int32_t>(cells);
}

void setTerrainBlocked(NavClassGrid& g, size_t index, bool isBlocked) {
    const uint8_t value = isBlocked ? 1 : 0;
    if (g.terrainBlocked[index] == value) return;
    g.passableCount += isBlocked ? -1 : 1;
    g.terrainBlocked[index] = value;
}

// What the ground makes of one cell, before it is written to the layers.
struct CellClass {
    uint8_t waterDepthClass = 0;
    uint8_t ford            = 0;
    bool    groundBlocked   = false;  // classes 0 and 4
    bool    swimBlocked     = false;
    bool    shipBlocked     = false;
    bool    deepShipBlocked = false;
};

// The terrain's layers as the classification reads them: the same values as the
// terrain's own queries (vertex reads clamped to the grid, its bilinear rule for
// points), without a call and a size check per read.
struct TerrainView {
    int32_t         width = 0, depth = 0;  // the terrain's
    float           cellSize = 2.0f;
    const float*    ground    = nullptr;  // null: no heights, every height 0
    const float*    surface   = nullptr;  // the deck surface, or the ground where no deck layer
    const float*    water     = nullptr;  // null: no water anywhere
    const uint32_t* fordPaint = nullptr;  // the paint layer holding the ford channel, or null

    explicit TerrainView(const Terrain& t) : width(t.width), depth(t.depth), cellSize(t.cellSize) {
        const size_t n = static_cast<size_t>(t.vertexCount());
        if (!t.heights.empty() && t.heights.size() == n) ground = t.heights.data();
        surface = !t.surfaceHeights.empty() && t.surfaceHeights.size() == n ? t.surfaceHeights.data() : ground;
        if (!t.waterLevels.empty() && t.waterLevels.size() == n) water = t.waterLevels.data();
        const std::vector<uint32_t>& paint = t.paintLayers[kFordChannel / 4];
        if (!paint.empty() && paint.size() == n) fordPaint = paint.data();
    }
    size_t vertex(int32_t col, int32_t row) const {
        return static_cast<size_t>(std::clamp(col, 0, width)) +
               static_cast<size_t>(width + 1) * static_cast<size_t>(std::clamp(row, 0, depth));
    }
    float groundVertex(int32_t col, int32_t row) const { return ground ? ground[vertex(col, row)] : 0.0f; }
    float surfaceVertex(int32_t col, int32_t row) const { return surface ? surface[vertex(col, row)] : 0.0f; }
    float waterVertex(int32_t col, int32_t row) const { return water ? water[vertex(col, row)] : kNoWaterLevel; }
    uint8_t fordPaintAt(int32_t col, int32_t row) const {
        return fordPaint ? static_cast<uint8_t>(fordPaint[vertex(col, row)] >> ((kFordChannel % 4) * 8u)) : 0;
    }
    using Axis = LookupAxis;
    Axis  axisX(float x) const { return lookupAxis(x, cellSize, width); }
    Axis  axisZ(float z) const { return lookupAxis(z, cellSize, depth); }
    float bilinear(const float* layer, Axis ax, Axis az) const {
        if (width < 1 || depth < 1) return layer[0];
        return bilinearAt(layer, width, ax, az);
    }
    float groundAt(Axis ax, Axis az) const { return ground ? bilinear(ground, ax, az) : 0.0f; }
    float surfaceAt(Axis ax, Axis az) const { return surface ? bilinear(surface, ax, az) : 0.0f; }
    float waterAt(Axis ax, Axis az) const { return water ? bilinear(water, ax, az) : kNoWaterLevel; }
};

// Where a cell's centre and the points a cell away from it fall along one axis.
struct CentreAxes {
    TerrainView::Axis before, centre, after;
};

CentreAxes centreAxes(const TerrainView& terrain, int32_t index, bool alongX) {
    const float cellSize = terrain.cellSize;
    const float p        = (static_cast<float>(index) + 0.5f) * cellSize;
    const auto  at       = [&](float x) { return alongX ? terrain.axisX(x) : terrain.axisZ(x); };
    return {at(p - cellSize), at(p), at(p + cellSize)};
}

CellClass classifyGround(const TerrainView& terrain, int32_t c, int32_t r, const CentreAxes& ax, const CentreAxes& az,
                         int32_t width, int32_t depth, float fordDepth) {
    // The top surface's normal at the centre, from the heights a cell away on each side.
    const float     dx     = terrain.surfaceAt(ax.before, az.centre) - terrain.surfaceAt(ax.after, az.centre);
    const float     dz     = terrain.surfaceAt(ax.centre, az.before) - terrain.surfaceAt(ax.centre, az.after);
    const glm::vec3 normal = glm::normalize(glm::vec3(dx, 2.0f * terrain.cellSize, dz));
    const bool steep = normal.y < kSteepNormalY;

    const int32_t cornerCol[4] = {c, c + 1, c, c + 1};
    const int32_t cornerRow[4] = {r, r, r + 1, r + 1};
    bool  wet = false, submerged = true, fordPaint = false, fordShallow = true;
    float deckClearance = 1e30f;
    float lowestWater = 0.0f, highestWater = 0.0f;
    for (int k = 0; k < 4; ++k) {
        const float water   = terrain.waterVertex(cornerCol[k], cornerRow[k]);
        const float surface = terrain.surfaceVertex(cornerCol[k], cornerRow[k]);
        const float ground  = terrain.groundVertex(cornerCol[k], cornerRow[k]);
        if (water > surface) wet = true;
        if (!(water > ground)) submerged = false;
        if (surface > ground) deckClearance = std::min(deckClearance, surface - water);
        if (terrain.fordPaintAt(cornerCol[k], cornerRow[k]) >= 128) fordPaint = true;
        if (water - ground > fordDepth) fordShallow = false;
        lowestWater  = k == 0 ? water : std::min(lowestWater, water);
        highestWater = k == 0 ? water : std::max(highestWater, water);
    }
    const bool  edge          = c < 2 || r < 2 || c >= width - 2 || r >= depth - 2;
    const float depthAtCentre = terrain.waterAt(ax.centre, az.centre) - terrain.groundAt(ax.centre, az.centre);
    const bool  isFord        = wet && fordPaint && fordShallow;
    const bool  groundWet     = wet && !isFord;
    const bool  waterStep     = wet && highestWater - lowestWater > kWaterStep;

    CellClass out;
    out.waterDepthClass = !wet ? 0 : (depthAtCentre >= kDeepWater ? 2 : 1);
    out.ford            = isFord ? 1 : 0;
    out.groundBlocked   = steep || groundWet || edge;
    // Steep ground under water is no obstacle to swimmers.
    out.swimBlocked     = (steep && !wet) || waterStep || edge;
    out.shipBlocked     = !submerged || deckClearance < kShipDeckClearance || waterStep || edge;
    out.deepShipBlocked =
        !submerged || deckClearance < kDeepDeckClearance || depthAtCentre < kDeepWater || waterStep || edge;
    return out;
}

// The build sizes and clears its cell layers one layer per job on several threads:
// first touching half a gigabyte on one thread would cost more than the rest of the
// build. First the layers the classification writes...
void sizeClassifiedLayers(NavGrid& grid, size_t cells, int threads) {
    parallelForBands(0, 6, 1, threads, [&](int32_t job, int32_t) {
        if (job < 4)
            grid.classes[job].terrainBlocked.assign(cells, 0);
        else
            (job == 4 ? grid.waterDepthClass : grid.ford).assign(cells, 0);
    });
}

// ... then those of the refresh, the largest first.
void sizeRefreshedLayers(NavGrid& grid, size_t cells, int threads) {
    parallelForBands(0, 13, 1, threads, [&](int32_t job, int32_t) {
        if (job < 4)
            grid.classes[job].regionOfCell.assign(cells, -1);
        else if (job == 4)
            grid.occupancy.assign(cells, 0);
        else if (job < 9)
            grid.classes[job - 5].blocked.assign(cells, 0);
        else
            grid.classes[job - 9].clearanceBlocked.assign(cells, 0);
    });
}

// The build's classification of every cell: the layers start clear, so each band
// counts its blocked cells and the passable totals lose them afterwards.
void classifyAll(NavGrid& grid, const Terrain& t) {
    const TerrainView    terrain(t);
    // Every row shares the columns' lookups.
    std::vector<CentreAxes> columnAxes(static_cast<size_t>(grid.width));
    for (int32_t c = 0; c < grid.width; ++c) columnAxes[static_cast<size_t>(c)] = centreAxes(terrain, c, true);
    const int32_t        bands = (grid.depth + kNavBandRows - 1) / kNavBandRows;
    std::vector<int32_t> blockedCounts(static_cast<size_t>(bands) * 4, 0);
    parallelForBands(0, grid.depth, kNavBandRows, grid.settings.threads, [&](int32_t r0, int32_t r1) {
        int32_t* counts = &blockedCounts[static_cast<size_t>(r0 / kNavBandRows) * 4];
        for (int32_t r = r0; r < r1; ++r) {
            const CentreAxes rowAxes = centreAxes(terrain, r, false);
            for (int32_t c = 0; c < grid.width; ++c) {
                const size_t    index = static_cast<size_t>(r) * static_cast<size_t>(grid.width) + static_cast<size_t>(c);
                const CellClass cell  = classifyGround(terrain, c, r, columnAxes[static_cast<size_t>(c)], rowAxes,
                                                       grid.width, grid.depth, grid.settings.fordDepth);
                grid.waterDepthClass[index]                        = cell.waterDepthClass;
                grid.ford[index]                                   = cell.ford;
                grid.classes[MoveGround].terrainBlocked[index]     = cell.groundBlocked;
                grid.classes[MoveAmphibious].terrainBlocked[index] = cell.swimBlocked;
                grid.classes[MoveShip].terrainBlocked[index]       = cell.shipBlocked;
                grid.classes[MoveDeepShip].terrainBlocked[index]   = cell.deepShipBlocked;
                counts[0] += cell.groundBlocked;
                counts[1] += cell.swimBlocked;
                counts[2] += cell.shipBlocked;
                counts[3] += cell.deepShipBlocked;
            }
        }
    });
    for (int32_t b = 0; b < bands; ++b)
        for (int k = 0; k < 4; ++k) grid.classes[k].passableCount -= blockedCounts[static_cast<size_t>(b) * 4 + k];
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Classification
// ---------------------------------------------------------------------------

void NavGrid::classifyCell(const Terrain& terrain, int32_t c, int32_t r) {
    if (!inGrid(c, r)) return;
    const size_t    index = static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c);
    const TerrainView view(terrain);
    const CellClass   cell = classifyGround(view, c, r, centreAxes(view, c, true), centreAxes(view, r, false), width,
                                            depth, settings.fordDepth);
    waterDepthClass[index] = cell.waterDepthClass;
    ford[index]            = cell.ford;
    setTerrainBlocked(classes[MoveGround], index, cell.groundBlocked);
    if (class4Enabled) setTerrainBlocked(classes[MoveInfantry], index, cell.groundBlocked);
    setTerrainBlocked(classes[MoveAmphibious], index, cell.swimBlocked);
    setTerrainBlocked(classes[MoveShip], index, cell.shipBlocked);
    setTerrainBlocked(classes[MoveDeepShip], index, cell.deepShipBlocked);
}

// ---------------------------------------------------------------------------
// [SECTION] Build and rebuild
// ---------------------------------------------------------------------------

void NavGrid::build(const Terrain& terrain, const NavBuildSettings& buildSettings) {
    settings  = buildSettings;
    width     = std::max(0, terrain.width);
    depth     = std::max(0, terrain.depth);
    cellSize  = terrain.cellSize;
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(depth);
    const int threads = navThreadsFor(*this, depth);
    sizeClassifiedLayers(*this, cells, threads);
    sectorsX = (width + kNavSectorSize - 1) / kNavSectorSize;
    sectorsY = (depth + kNavSectorSize - 1) / kNavSectorSize;
    const size_t sectors = static_cast<size_t>(sectorsX) * static_cast<size_t>(sectorsY);
    ++buildCount;
    class4Enabled = false;
    dynamicMask.clear();

    for (int k = 0; k < 4; ++k) {
        NavClassGrid& g = classes[k];
        g.moveClass     = static_cast<uint8_t>(k);
        g.passableCount = static_cast<int32_t>(cells);
        g.sectorRegions.assign(sectors, {});
        g.componentsDirty = true;
    }
    classes[MoveInfantry]           = NavClassGrid{};
    classes[MoveInfantry].moveClass = MoveInfantry;

    // The refresh's layers are touched while the cells are classified: touching new
    // memory waits on the system more than it works the processor.
    parallelForBands(0, 2, 1, threads == 1 ? 1 : 2, [&](int32_t job, int32_t) {
        if (job == 0)
            sizeRefreshedLayers(*this, cells, threads);
        else
            classifyAll(*this, terrain);
    });

    const int32_t ground = clearanceCells(settings.groundClearance, cellSize);
    classes[MoveGround].clearanceRadius     = ground;
    classes[MoveAmphibious].clearanceRadius = ground;
    classes[MoveShip].clearanceRadius       = ground;
    classes[MoveDeepShip].clearanceRadius   = clearanceCells(std::max(settings.groundClearance, settings.deepWaterClearance), cellSize);
    classes[MoveInfantry].clearanceRadius   = std::min(clearanceCells(1.5f, cellSize), ground);
    maxClearance = 0;
    for (const NavClassGrid& g : classes) maxClearance = std::max(maxClearance, g.clearanceRadius);

    // Every class's stamps go with the counter: an old stamp must not read as a new search's.
    *searchScratch   = NavSearchScratch{};
    searchGeneration = 0;

    if (cells > 0) refreshRect({0, 0}, {width - 1, depth - 1}, false);
}

void NavGrid::rebuildRect(const Terrain& terrain, NavCell minCell, NavCell maxCell) {
    minCell.col = std::max(minCell.col, 0);
    minCell.row = std::max(minCell.row, 0);
    maxCell.col = std::min(maxCell.col, width - 1);
    maxCell.row = std::min(maxCell.row, depth - 1);
    if (minCell.col > maxCell.col || minCell.row > maxCell.row) return;
    for (int32_t r = minCell.row; r <= maxCell.row; ++r)
        for (int32_t c = minCell.col; c <= maxCell.col; ++c) classifyCell(terrain, c, r);
    refreshRect(minCell, maxCell, false);
}

// ---------------------------------------------------------------------------
// [SECTION] Refresh of the derived layers
// ---------------------------------------------------------------------------

namespace {

struct RefreshSpan {
    int32_t minCol, maxCol, minRow, maxRow;  // the grown rectangle, clamped
};

// blocked = terrain, occupancy or (class 4) the dynamic mask, for rows [r0, r1).
void refreshBlockedRows(const NavGrid& grid, NavClassGrid& g, bool useMask, const RefreshSpan& span, int32_t r0,
                        int32_t r1) {
    for (int32_t r = r0; r < r1; ++r) {
        for (int32_t c = span.minCol; c <= span.maxCol; ++c) {
            const size_t i = static_cast<size_t>(r) * grid.width + c;
            g.blocked[i] =
                (g.terrainBlocked[i] || grid.occupancy[i] >= 1 || (useMask && grid.dynamicMask[i])) ? 1 : 0;
        }
    }
}

// clearanceBlocked for rows [r0, r1). The disc dx² + dy² <= r² + 1 is split into rows:
// a cell is blocked when, on one of the rows dy away, a blocked cell lies within that
// row's half width; each row's distance to its nearest blocked cell is found once.
void refreshClearanceRows(const NavGrid& grid, NavClassGrid& g, const RefreshSpan& span, int32_t r0, int32_t r1) {
    const int32_t radius = g.clearanceRadius;
    int32_t       halfWidth[65 + 1];
    for (int32_t dy = 0; dy <= radius; ++dy) {
        int32_t h = 0;
        while (h < radius && (h + 1) * (h + 1) + dy * dy <= radius * radius + 1) ++h;
        halfWidth[dy] = h;
    }
    const int32_t spanMinCol = std::max(0, span.minCol - radius);
    const int32_t spanMaxCol = std::min(grid.width - 1, span.maxCol + radius);
    const int32_t spanMinRow = std::max(0, r0 - radius);
    const int32_t spanMaxRow = std::min(grid.depth - 1, r1 - 1 + radius);
    const int32_t spanW      = spanMaxCol - spanMinCol + 1;
    const uint8_t far        = static_cast<uint8_t>(std::min(radius + 1, 255));
    std::vector<uint8_t> rowDistance(static_cast<size_t>(spanW) * (spanMaxRow - spanMinRow + 1), far);
    for (int32_t r = spanMinRow; r <= spanMaxRow; ++r) {
        uint8_t*       out = &rowDistance[static_cast<size_t>(r - spanMinRow) * spanW];
        const uint8_t* src = &g.blocked[static_cast<size_t>(r) * grid.width + spanMinCol];
        uint8_t        run = far;
        for (int32_t x = 0; x < spanW; ++x) {
            run    = src[x] ? 0 : static_cast<uint8_t>(std::min<int>(run + 1, far));
            out[x] = run;
        }
        run = far;
        for (int32_t x = spanW - 1; x >= 0; --x) {
            run    = src[x] ? 0 : static_cast<uint8_t>(std::min<int>(run + 1, far));
            out[x] = std::min(out[x], run);
        }
    }
    for (int32_t r = r0; r < r1; ++r) {
        for (int32_t c = span.minCol; c <= span.maxCol; ++c) {
            uint8_t hit = 0;
            for (int32_t dy = -radius; dy <= radius && !hit; ++dy) {
                const int32_t rr = r + dy;
                if (rr < 0 || rr >= grid.depth) continue;
                const uint8_t d = rowDistance[static_cast<size_t>(rr - spanMinRow) * spanW + (c - spanMinCol)];
                if (d <= halfWidth[dy < 0 ? -dy : dy]) hit = 1;
            }
            g.clearanceBlocked[static_cast<size_t>(r) * grid.width + c] = hit;
        }
    }
}

}  // namespace

void NavGrid::refreshRect(NavCell minCell, NavCell maxCell, bool class4Only) {
    if (width <= 0 || depth <= 0) return;
    const int32_t grow = maxClearance + 1;
    // Widen in 64 bits so far-off rectangles cannot overflow before the clamp.
    const RefreshSpan span{
        .minCol = static_cast<int32_t>(std::max<int64_t>(0, int64_t{minCell.col} - grow)),
        .maxCol = static_cast<int32_t>(std::min<int64_t>(width - 1, int64_t{maxCell.col} + grow)),
        .minRow = static_cast<int32_t>(std::max<int64_t>(0, int64_t{minCell.row} - grow)),
        .maxRow = static_cast<int32_t>(std::min<int64_t>(depth - 1, int64_t{maxCell.row} + grow)),
    };
    if (span.minCol > span.maxCol || span.minRow > span.maxRow) return;

    // Clearance needs the blocked rows of the neighbouring bands, so the layers go in two passes.
    const int32_t rows    = span.maxRow - span.minRow + 1;
    const int     threads = navThreadsFor(*this, rows);
    const int32_t band    = threads == 1 ? rows : kNavBandRows;
    // Every selected class's bands go to the threads together, one pass after the other.
    int           selected[kMoveClassCount];
    const int32_t count = refreshedClasses(*this, class4Only, selected);
    const int32_t bands = (rows + band - 1) / band;
    const auto    eachBand = [&](auto&& pass) {
        parallelForBands(0, count * bands, 1, threads, [&](int32_t job, int32_t) {
            const int32_t r0 = span.minRow + (job % bands) * band;
            pass(classes[selected[job / bands]], r0, std::min(span.maxRow + 1, r0 + band));
        });
    };
    eachBand([&](NavClassGrid& g, int32_t r0, int32_t r1) {
        const bool useMask = g.moveClass == MoveInfantry && !dynamicMask.empty();
        refreshBlockedRows(*this, g, useMask, span, r0, r1);
    });
    eachBand([&](NavClassGrid& g, int32_t r0, int32_t r1) { refreshClearanceRows(*this, g, span, r0, r1); });
    rebuildSectors({span.minCol, span.minRow}, {span.maxCol, span.maxRow}, class4Only);
}

// ---------------------------------------------------------------------------
// [SECTION] Cell queries
// ---------------------------------------------------------------------------

int NavGrid::resolveClass(MoveClass moveClass) const {
    if (moveClass >= kMoveClassCount) return MoveGround;
    if (moveClass == MoveInfantry && !class4Enabled) return MoveGround;
    return moveClass;
}

bool NavGrid::passable(const NavClassGrid& g, int32_t col, int32_t row) const {
    return inGrid(col, row) && !g.clearanceBlocked[static_cast<size_t>(row) * width + col];
}

bool NavGrid::isBlocked(NavCell cell, MoveClass moveClass) const {
    if (!inGrid(cell.col, cell.row)) return true;
    return classGrid(moveClass).clearanceBlocked[static_cast<size_t>(cell.row) * width + cell.col] != 0;
}

bool NavGrid::blockedAt(glm::vec2 point, MoveClass moveClass) const {
    if (width <= 0 || depth <= 0) return true;
    const NavCell cell = cellOf(point);
    return classGrid(moveClass).blocked[static_cast<size_t>(cell.row) * width + cell.col] != 0;
}

bool NavGrid::cellBlocked(NavCell cell, MoveClass moveClass) const {
    if (!inGrid(cell.col, cell.row)) return true;
    const std::vector<uint8_t>& grid = classGrid(moveClass).blocked;
    const size_t index = static_cast<size_t>(cell.row) * width + cell.col;
    return index < grid.size() && grid[index] != 0;
}

bool NavGrid::isFordCellAt(glm::vec2 point) const {
    if (width <= 0 || depth <= 0 || !(point.x >= 0.0f) || !(point.y >= 0.0f)) return false;
    const float col = std::floor(point.x / cellSize), row = std::floor(point.y / cellSize);
    if (!(col < static_cast<float>(width)) || !(row < static_cast<float>(depth))) return false;
    const size_t index = static_cast<size_t>(row) * width + static_cast<size_t>(col);
    return index < ford.size() && ford[index] != 0;
}

bool NavGrid::maskBlocks(NavCell cell) const {
    if (!class4Enabled || !inGrid(cell.col, cell.row)) return false;
    const size_t index = static_cast<size_t>(cell.row) * width + cell.col;
    return index < dynamicMask.size() && dynamicMask[index] != 0;
}

NavCell NavGrid::cellOf(glm::vec2 point) const {
    return {floorToIndex(point.x / cellSize, width - 1), floorToIndex(point.y / cellSize, depth - 1)};
}

glm::vec2 NavGrid::cellCentre(NavCell cell) const {
    return {(static_cast<float>(cell.col) + 0.5f) * cellSize, (static_cast<float>(cell.row) + 0.5f) * cellSize};
}

float octileDistance(NavCell a, NavCell b) {
    const int32_t dc = std::abs(a.col - b.col);
    const int32_t dr = std::abs(a.row - b.row);
    return static_cast<float>(std::min(dc, dr)) * 0.41421354f + static_cast<float>(std::max(dc, dr));
}

}  // namespace bkn
