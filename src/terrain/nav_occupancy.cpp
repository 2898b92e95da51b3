// Occupancy of the navigation grid: building footprints, occupancy masks and
// the infantry-only dynamic block mask. Every change refreshes only what it touched.
//
// Index
// [SECTION] Footprints and rectangles
// [SECTION] Masks and released cells
// [SECTION] Dynamic blocks

#include "terrain/nav_grid.h"

#include "base/det_math.h"

#include "data/building_def.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bkn {

namespace {

// Inclusive bounding box of changed cells. It starts inverted, so the first add sets all four
// bounds: add(5, 3) on a fresh box leaves both corners at (5, 3). Until then maxCol is below
// minCol and empty() holds, which the callers test before handing the box to refreshRect.
struct DirtyRect {
    int32_t minCol = std::numeric_limits<int32_t>::max();
    int32_t minRow = std::numeric_limits<int32_t>::max();
    int32_t maxCol = -1;
    int32_t maxRow = -1;

    bool empty() const { return maxCol < minCol; }
    void add(int32_t col, int32_t row) {
        minCol = std::min(minCol, col);
        minRow = std::min(minRow, row);
        maxCol = std::max(maxCol, col);
        maxRow = std::max(maxRow, row);
    }
};

// Counters saturate instead of wrapping: a wrapped counter would free a covered cell.
void addCount(int16_t& counter, int delta) {
    // The sum is formed in int and only then narrowed, so 32767 plus 1 stays 32767. A negative
    // delta can take the counter below zero, and such a cell still counts as free.
    const int value = std::clamp(static_cast<int>(counter) + delta, static_cast<int>(std::numeric_limits<int16_t>::min()),
                                 static_cast<int>(std::numeric_limits<int16_t>::max()));
    counter = static_cast<int16_t>(value);
}

// floor(v) clamped to 0..count-1 without converting an out-of-range float.
int32_t clampedFloor(float v, int32_t count) {
    const float f = std::floor(v);
    // Written as a negated test so that NaN, which fails every comparison, also ends up at 0. With
    // a count of 64, -0.5 gives 0, 63.2 gives 63, and both 70 and infinity give 63.
    if (!(f >= 0.0f)) return 0;
    if (f >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int32_t>(f);
}

bool finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Footprints and rectangles
// ---------------------------------------------------------------------------

void NavGrid::stampFootprint(const BuildingDef& def, glm::vec2 position, float heading, int delta) {
    // sin(2 * heading) is zero at each quarter turn, so only civilian or free-turning buildings
    // standing off the axes take the rotated path, with half a world unit added on each side.
    // Undoing a stamp needs the same definition, position and heading with the opposite delta, or
    // the counts of the cells will not balance.
    if ((def.Civilian || def.FreeTurn) && std::fabs(detSin(2.0f * heading)) > 0.001f) {
        addOccupancyRotated(position, def.Size, heading, delta, 0.5f);
        return;
    }
    // Other footprints snap to an axis: up to 30 degrees from 0 or 180 the size is used as it is,
    // beyond that width and depth trade places. At 45 degrees the sine is about 0.71, so they are
    // swapped.
    const glm::vec2 size = std::fabs(detSin(heading)) <= 0.5f ? def.Size : glm::vec2(def.Size.y, def.Size.x);
    addOccupancyRect(position, size, delta);
}

void NavGrid::addOccupancyRect(glm::vec2 centre, glm::vec2 size, int delta) {
    if (width <= 0 || depth <= 0 || !finite(centre) || !finite(size)) return;
    const float   hw     = size.x * 0.5f, hd = size.y * 0.5f;
    // The 0.01 inset keeps an edge lying exactly on a cell border from claiming the next cell.
    // With cells of 2, a centre at 4 and a size of 4, the bounds become 2.01 and 5.99, which gives
    // columns 1 to 2; without it column 3 would be covered too.
    const int32_t minCol = clampedFloor((centre.x - hw + 0.01f) / cellSize, width);
    const int32_t maxCol = clampedFloor((centre.x + hw - 0.01f) / cellSize, width);
    const int32_t minRow = clampedFloor((centre.y - hd + 0.01f) / cellSize, depth);
    const int32_t maxRow = clampedFloor((centre.y + hd - 0.01f) / cellSize, depth);
    // A size below the two insets can put the bounds in reverse order, and then there is nothing
    // to stamp.
    if (minCol > maxCol || minRow > maxRow) return;
    for (int32_t r = minRow; r <= maxRow; ++r)
        for (int32_t c = minCol; c <= maxCol; ++c) addCount(occupancy[static_cast<size_t>(r) * width + c], delta);
    refreshRect({minCol, minRow}, {maxCol, maxRow}, false);
}

void NavGrid::addOccupancyRotated(glm::vec2 centre, glm::vec2 size, float heading, int delta, float margin) {
    if (width <= 0 || depth <= 0 || !finite(centre) || !finite(size) || !std::isfinite(heading) ||
        !std::isfinite(margin))
        return;
    const float c  = detCos(heading), s = detSin(heading);
    const float hw = size.x * 0.5f + margin, hd = size.y * 0.5f + margin;
    // Half extents of the axis-aligned box around the turned footprint, used only to limit the
    // scan. At 45 degrees with half sides 3 and 1, both come to about 2.83.
    const float ex = hw * std::fabs(c) + hd * std::fabs(s);
    const float ez = hd * std::fabs(c) + hw * std::fabs(s);
    const int32_t minCol = clampedFloor((centre.x - ex) / cellSize, width);
    const int32_t maxCol = clampedFloor((centre.x + ex) / cellSize, width);
    const int32_t minRow = clampedFloor((centre.y - ez) / cellSize, depth);
    const int32_t maxRow = clampedFloor((centre.y + ez) / cellSize, depth);
    if (minCol > maxCol || minRow > maxRow) return;
    for (int32_t r = minRow; r <= maxRow; ++r) {
        for (int32_t col = minCol; col <= maxCol; ++col) {
            const glm::vec2 p  = cellCentre({col, r});
            const float     dx = p.x - centre.x, dz = p.y - centre.y;
            // Turns the offset of the cell centre into the footprint's own axes and compares it
            // with the widened half sides. A cell counts by its centre alone, so one that is
            // merely clipped at a corner is left out.
            if (std::fabs(c * dx - s * dz) <= hw && std::fabs(c * dz + s * dx) <= hd)
                addCount(occupancy[static_cast<size_t>(r) * width + col], delta);
        }
    }
    refreshRect({minCol, minRow}, {maxCol, maxRow}, false);
}

// ---------------------------------------------------------------------------
// [SECTION] Masks and released cells
// ---------------------------------------------------------------------------

void NavGrid::addOccupancyMask(const std::vector<uint8_t>& mask) {
    // The mask needs one byte per cell in row order; a mask of another size changes nothing. Any
    // nonzero byte adds exactly one, whatever its value.
    if (mask.size() != occupancy.size() || mask.empty()) return;
    DirtyRect dirty;
    for (int32_t r = 0; r < depth; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const size_t i = static_cast<size_t>(r) * width + c;
            if (!mask[i]) continue;
            addCount(occupancy[i], 1);
            dirty.add(c, r);
        }
    }
    if (!dirty.empty()) refreshRect({dirty.minCol, dirty.minRow}, {dirty.maxCol, dirty.maxRow}, false);
}

void NavGrid::releaseCells(const std::vector<int32_t>& cells) {
    DirtyRect dirty;
    for (const int32_t i : cells) {
        // Bad indices and cells without a positive count are skipped, so a release never goes
        // below zero. A repeated index releases again: a count of 2 listed twice drops to 0, while
        // a count of 1 ignores the second entry.
        if (i < 0 || static_cast<size_t>(i) >= occupancy.size() || occupancy[i] <= 0) continue;
        --occupancy[i];
        dirty.add(i % width, i / width);
    }
    if (!dirty.empty()) refreshRect({dirty.minCol, dirty.minRow}, {dirty.maxCol, dirty.maxRow}, false);
}

void NavGrid::swapBlockMask(const std::vector<uint8_t>& oldMask, const std::vector<uint8_t>& newMask) {
    const size_t cells = occupancy.size();
    // An empty mask stands for no blocks at all, so the same call can add a first mask, replace
    // one or remove the last. Both sizes are checked before any count changes.
    if ((!oldMask.empty() && oldMask.size() != cells) || (!newMask.empty() && newMask.size() != cells)) return;
    // One box per sector keeps distant changes apart. With a single box, two changed cells in
    // opposite corners of the map would refresh the whole grid.
    std::vector<DirtyRect> dirty(static_cast<size_t>(sectorsX) * static_cast<size_t>(sectorsY));
    for (int32_t r = 0; r < depth; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const size_t i      = static_cast<size_t>(r) * width + c;
            const bool   wasSet = !oldMask.empty() && oldMask[i];
            const bool   isSet  = !newMask.empty() && newMask[i];
            // Cells set in both masks keep their count and cause no refresh.
            if (wasSet == isSet) continue;
            if (isSet) addCount(occupancy[i], 1);
            else if (occupancy[i] > 0) --occupancy[i];
            dirty[static_cast<size_t>(r / kNavSectorSize) * sectorsX + c / kNavSectorSize].add(c, r);
        }
    }
    for (const DirtyRect& rect : dirty)
        if (!rect.empty()) refreshRect({rect.minCol, rect.minRow}, {rect.maxCol, rect.maxRow}, false);
}

// ---------------------------------------------------------------------------
// [SECTION] Dynamic blocks
// ---------------------------------------------------------------------------

void NavGrid::setDynamicBlocks(const std::vector<uint8_t>& mask) {
    // A mask that is empty, of the wrong size or all zero means there are no dynamic blocks.
    const size_t cells   = static_cast<size_t>(width) * static_cast<size_t>(depth);
    const bool   present = cells > 0 && mask.size() == cells &&
                         std::any_of(mask.begin(), mask.end(), [](uint8_t b) { return b != 0; });
    if (!present) {
        if (!class4Enabled) return;
        class4Enabled = false;
        dynamicMask.clear();
        // Resetting the class grid frees its arrays and labels but would also lose the clearance
        // radius, so that is carried over for the next time blocks appear.
        const int32_t radius              = classes[MoveInfantry].clearanceRadius;
        classes[MoveInfantry]             = NavClassGrid{};
        classes[MoveInfantry].moveClass   = MoveInfantry;
        classes[MoveInfantry].clearanceRadius = radius;
        return;
    }
    if (class4Enabled) {
        std::vector<DirtyRect> dirty(static_cast<size_t>(sectorsX) * static_cast<size_t>(sectorsY));
        for (int32_t r = 0; r < depth; ++r) {
            for (int32_t c = 0; c < width; ++c) {
                const size_t i = static_cast<size_t>(r) * width + c;
                // The comparison is by zero or nonzero, so a change from 1 to 255 is no change.
                // The old mask is needed here, which is why it is replaced only after the loop.
                if ((dynamicMask[i] != 0) == (mask[i] != 0)) continue;
                dirty[static_cast<size_t>(r / kNavSectorSize) * sectorsX + c / kNavSectorSize].add(c, r);
            }
        }
        dynamicMask = mask;
        for (const DirtyRect& rect : dirty)
            if (!rect.empty()) refreshRect({rect.minCol, rect.minRow}, {rect.maxCol, rect.maxRow}, true);
        return;
    }
    // First use of the infantry grid: its terrain comes from the ground class, and the per-cell
    // and per-sector arrays get their full size. Labelling indexes them directly, so this has to
    // precede the refresh, which covers the whole grid because no earlier infantry result exists.
    NavClassGrid&       infantry = classes[MoveInfantry];
    const NavClassGrid& ground   = classes[MoveGround];
    infantry.terrainBlocked      = ground.terrainBlocked;
    infantry.passableCount       = ground.passableCount;
    infantry.blocked.assign(cells, 0);
    infantry.clearanceBlocked.assign(cells, 0);
    infantry.regionOfCell.assign(cells, -1);
    infantry.sectorRegions.assign(static_cast<size_t>(sectorsX) * static_cast<size_t>(sectorsY), {});
    infantry.componentsDirty = true;
    dynamicMask              = mask;
    class4Enabled            = true;
    refreshRect({0, 0}, {width - 1, depth - 1}, true);
}

bool NavGrid::isCellOccupied(NavCell cell) const {
    return inGrid(cell.col, cell.row) && occupancy[static_cast<size_t>(cell.row) * width + cell.col] > 0;
}

}  // namespace bkn
