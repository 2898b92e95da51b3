// Sector regions of the navigation grid: labelling inside 16 x 16 sectors,
// links across sector borders, and the lazily computed component labels.
//
// Index
// [SECTION] Rebuilding sectors
// [SECTION] Labelling one sector
// [SECTION] Border links
// [SECTION] Components and the flat region graph

#include "terrain/nav_grid.h"
#include "terrain/nav_grid_local.h"

#include "base/parallel.h"

#include <algorithm>

namespace bkn {

namespace {

// Cell bounds of a sector, inclusive at both ends.
struct SectorRect {
    int32_t minCol, minRow, maxCol, maxRow;
};

// Sectors are numbered row by row, and the last ones are cut off at the grid edge. With 16-cell
// sectors and a width of 40, sector column 2 covers columns 32 to 39.
SectorRect sectorRect(const NavGrid& grid, int32_t sector) {
    const int32_t sc = sector % grid.sectorsX;
    const int32_t sr = sector / grid.sectorsX;
    const int32_t c0 = sc * kNavSectorSize;
    const int32_t r0 = sr * kNavSectorSize;
    return {c0, r0, std::min(grid.width, c0 + kNavSectorSize) - 1, std::min(grid.depth, r0 + kNavSectorSize) - 1};
}

// Empties the neighbour lists of a sector's regions and links its border cells: the
// top and bottom rows left to right, then the side columns of the rows between.
void linkSector(NavGrid& grid, NavClassGrid& g, int32_t s) {
    // Border linking only appends, so the lists must be emptied first or links to regions that
    // have since been renumbered would remain.
    for (NavRegion& region : g.sectorRegions[s]) region.neighbours.clear();
    const SectorRect rect = sectorRect(grid, s);
    for (int32_t c = rect.minCol; c <= rect.maxCol; ++c) {
        grid.linkBorderCell(g, s, {c, rect.minRow});
        // A sector cut down to a single row has the same top and bottom, so the second visit is
        // left out; the side columns below do the same for a single column.
        if (rect.maxRow > rect.minRow) grid.linkBorderCell(g, s, {c, rect.maxRow});
    }
    for (int32_t r = rect.minRow + 1; r < rect.maxRow; ++r) {
        grid.linkBorderCell(g, s, {rect.minCol, r});
        if (rect.maxCol > rect.minCol) grid.linkBorderCell(g, s, {rect.maxCol, r});
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Rebuilding sectors
// ---------------------------------------------------------------------------

void NavGrid::rebuildSectors(NavCell minCell, NavCell maxCell, bool class4Only) {
    if (sectorsX <= 0 || sectorsY <= 0) return;
    // The clamp lets the changed rectangle hang over the grid edge. From here on the bounds are
    // sector coordinates, inclusive at both ends.
    const int32_t s0x = std::clamp(minCell.col, 0, width - 1) / kNavSectorSize;
    const int32_t s0y = std::clamp(minCell.row, 0, depth - 1) / kNavSectorSize;
    const int32_t s1x = std::clamp(maxCell.col, 0, width - 1) / kNavSectorSize;
    const int32_t s1y = std::clamp(maxCell.row, 0, depth - 1) / kNavSectorSize;
    // Sectors only write their own regions and read their neighbours' labels, so each pass
    // runs over rows of sectors of every selected class in parallel; linking waits for every label.
    const int threads = navThreadsFor(*this, (s1y - s0y + 1) * kNavSectorSize);
    int           selected[kMoveClassCount];
    const int32_t count = refreshedClasses(*this, class4Only, selected);
    const int32_t labelRows = s1y - s0y + 1;
    // One job is one row of sectors for one class. With 4 label rows, job 6 is the second selected
    // class and the third row.
    parallelForBands(0, count * labelRows, 1, threads, [&](int32_t job, int32_t) {
        NavClassGrid& g  = classes[selected[job / labelRows]];
        const int32_t sy = s0y + job % labelRows;
        for (int32_t sx = s0x; sx <= s1x; ++sx) labelSectorRegions(g, sy * sectorsX + sx);
    });

    // Linking reaches one sector further on each side than labelling. Those outer sectors keep
    // their own labels, but their neighbour lists hold ids of the regions that were just
    // renumbered.
    const int32_t l0x = std::max(0, s0x - 1), l1x = std::min(sectorsX - 1, s1x + 1);
    const int32_t l0y = std::max(0, s0y - 1), l1y = std::min(sectorsY - 1, s1y + 1);
    const int32_t linkRows = l1y - l0y + 1;
    parallelForBands(0, count * linkRows, 1, threads, [&](int32_t job, int32_t) {
        NavClassGrid& g  = classes[selected[job / linkRows]];
        const int32_t sy = l0y + job % linkRows;
        for (int32_t sx = l0x; sx <= l1x; ++sx) linkSector(*this, g, sy * sectorsX + sx);
    });
    // Component labels are only marked stale here and are rebuilt by the next updateComponents
    // call, so several rebuilds in a row cost one relabelling.
    for (int32_t i = 0; i < count; ++i) classes[selected[i]].componentsDirty = true;
}

// ---------------------------------------------------------------------------
// [SECTION] Labelling one sector
// ---------------------------------------------------------------------------

void NavGrid::labelSectorRegions(NavClassGrid& g, int32_t sector) {
    std::vector<NavRegion>& regions = g.sectorRegions[sector];
    regions.clear();
    const SectorRect rect     = sectorRect(*this, sector);
    const size_t     stride   = static_cast<size_t>(width);
    const uint8_t*   blocked  = g.clearanceBlocked.data();
    int32_t*         regionOf = g.regionOfCell.data();
    // Old labels must go first, because the search below takes any value other than -1 as already
    // visited.
    for (int32_t r = rect.minRow; r <= rect.maxRow; ++r)
        for (int32_t c = rect.minCol; c <= rect.maxCol; ++c) regionOf[static_cast<size_t>(r) * stride + c] = -1;
    // passable() without the call: inside the grid and clear.
    const auto open = [&](int32_t c, int32_t r) {
        return c >= 0 && r >= 0 && c < width && r < depth && !blocked[static_cast<size_t>(r) * stride + c];
    };

    // Each cell is labelled as it enters the queue and so enters once, which means one slot per
    // sector cell is enough. The queue is not consumed: after the search its first tail entries
    // are the members of the region.
    NavCell queue[kNavSectorSize * kNavSectorSize];
    for (int32_t r = rect.minRow; r <= rect.maxRow; ++r) {
        for (int32_t c = rect.minCol; c <= rect.maxCol; ++c) {
            const size_t start = static_cast<size_t>(r) * stride + c;
            if (blocked[start] || regionOf[start] != -1) continue;
            // The sector sits above the low 8 bits and the region's index in its list within them,
            // so the second region of sector 3 is 769. Open cells side by side always share a
            // region, so a 16 x 16 sector holds at most 128 regions and the index fits.
            const int32_t id = (sector << 8) | static_cast<int32_t>(regions.size());
            regionOf[start]  = id;
            int head = 0, tail = 0;
            queue[tail++] = {c, r};
            int64_t sumCol = 0, sumRow = 0;
            while (head < tail) {
                const NavCell cell = queue[head++];
                sumCol += cell.col;
                sumRow += cell.row;
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    const int32_t nr = cell.row + dy;
                    if (nr < rect.minRow || nr > rect.maxRow) continue;
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        const int32_t nc = cell.col + dx;
                        if (nc < rect.minCol || nc > rect.maxCol) continue;
                        const size_t n = static_cast<size_t>(nr) * stride + nc;
                        if (blocked[n] || regionOf[n] != -1) continue;
                        // Both side cells lie in this sector too, since the row and column of the
                        // target were checked above. Movement through other sectors is not seen
                        // here: two parts joined only outside the sector become separate regions,
                        // and the border links connect them.
                        if (dx != 0 && dy != 0 && (!open(cell.col + dx, cell.row) || !open(cell.col, cell.row + dy)))
                            continue;
                        regionOf[n]   = id;
                        queue[tail++] = {nc, nr};
                    }
                }
            }
            // Nearest to the mean, compared exactly: |cell * n - sum|² scales the distance by n.
            const int64_t count    = tail;
            // Integer arithmetic gives the same choice on every machine. For members in columns 4,
            // 5 and 7 of one row the sum is 16, the scaled offsets are 4, 1 and 5, and column 5 is
            // chosen. A tie keeps the cell found earlier. The result is a member of the region,
            // whereas the mean itself may fall on a blocked cell.
            int64_t       bestDist = -1;
            NavCell       rep      = queue[0];
            for (int i = 0; i < tail; ++i) {
                const int64_t ex   = queue[i].col * count - sumCol;
                const int64_t ez   = queue[i].row * count - sumRow;
                const int64_t dist = ex * ex + ez * ez;
                if (bestDist < 0 || dist < bestDist) {
                    bestDist = dist;
                    rep      = queue[i];
                }
            }
            // The position in this list must match the index packed into the id. Neighbours stay
            // empty until linkSector fills them.
            regions.push_back({rep, {}});
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Border links
// ---------------------------------------------------------------------------

void NavGrid::linkBorderCell(NavClassGrid& g, int32_t sector, NavCell cell) {
    const size_t   stride  = static_cast<size_t>(width);
    const uint8_t* blocked = g.clearanceBlocked.data();
    // passable() without the call: inside the grid and clear.
    const auto open = [&](int32_t c, int32_t r) {
        return c >= 0 && r >= 0 && c < width && r < depth && !blocked[static_cast<size_t>(r) * stride + c];
    };
    if (!open(cell.col, cell.row)) return;
    const int32_t id = g.regionOfCell[static_cast<size_t>(cell.row) * stride + cell.col];
    // Only a cell labelled by this very sector may add links, so the function writes to no other
    // sector's lists. That is what allows rows of sectors to be linked in parallel.
    if (id < 0 || (id >> 8) != sector) return;
    std::vector<NavRegion>& regions = g.sectorRegions[sector];
    const size_t            index   = static_cast<size_t>(id & 0xFF);
    if (index >= regions.size()) return;
    std::vector<int32_t>& links = regions[index].neighbours;
    const SectorRect      rect  = sectorRect(*this, sector);
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const int32_t nc = cell.col + dx, nr = cell.row + dy;
            // Steps inside the sector are skipped, as labelling has already dealt with them.
            if (nc >= rect.minCol && nc <= rect.maxCol && nr >= rect.minRow && nr <= rect.maxRow) continue;
            if (!open(nc, nr)) continue;
            if (dx != 0 && dy != 0 && (!open(cell.col + dx, cell.row) || !open(cell.col, cell.row + dy))) continue;
            const int32_t other = g.regionOfCell[static_cast<size_t>(nr) * stride + nc];
            if (other < 0) continue;
            // Many cell pairs along a border join the same two regions, and the search keeps one
            // link for them. The link goes one way; the reverse is added when the other sector is
            // linked, under the same diagonal rule.
            if (std::find(links.begin(), links.end(), other) == links.end()) links.push_back(other);
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Components and the flat region graph
// ---------------------------------------------------------------------------

int32_t NavGrid::flatOf(const NavClassGrid& g, int32_t regionId) const {
    // Turns a packed id into a dense index, valid only after updateComponents has filled the
    // offsets. If the sectors hold 2, 0 and 3 regions, the offsets are 0, 2, 2 and 5, and region 1
    // of sector 2 gets index 3.
    return g.sectorFirstFlat[static_cast<size_t>(regionId >> 8)] + (regionId & 0xFF);
}

// Rebuilds everything derived from the region lists, in an order that matters: dense numbering,
// component labels, the search arrays sized by the region count, members grouped by component, and
// last the flat graph, which relies on the numbering. Without changes since the last call it
// returns at once.
void NavGrid::updateComponents(NavClassGrid& g) {
    if (!g.componentsDirty) return;
    g.componentsDirty = false;
    ++g.componentBuilds;
    const size_t sectors = g.sectorRegions.size();
    // The extra last entry holds the total number of regions.
    g.sectorFirstFlat.assign(sectors + 1, 0);
    for (size_t s = 0; s < sectors; ++s)
        g.sectorFirstFlat[s + 1] = g.sectorFirstFlat[s] + static_cast<int32_t>(g.sectorRegions[s].size());
    const size_t count = static_cast<size_t>(g.sectorFirstFlat[sectors]);
    g.regionOfFlat.resize(count);
    for (size_t s = 0; s < sectors; ++s)
        for (size_t j = 0; j < g.sectorRegions[s].size(); ++j)
            g.regionOfFlat[g.sectorFirstFlat[s] + j] = static_cast<int32_t>(s << 8) | static_cast<int32_t>(j);

    g.componentOfFlat.assign(count, -1);
    std::vector<int32_t> stack;
    for (size_t i = 0; i < count; ++i) {
        if (g.componentOfFlat[i] != -1) continue;
        // Regions are tried in ascending order, so a component's label is the lowest dense index
        // among its members.
        const int32_t label = static_cast<int32_t>(i);
        g.componentOfFlat[i] = label;
        stack.push_back(label);
        while (!stack.empty()) {
            const int32_t flat = stack.back();
            stack.pop_back();
            const int32_t id = g.regionOfFlat[flat];
            for (const int32_t other : g.sectorRegions[static_cast<size_t>(id >> 8)][id & 0xFF].neighbours) {
                // A link whose index is past the end of the target sector's list is ignored, since
                // it has no dense index of its own. buildRegionGraph applies the same test, so
                // both see the same links.
                if (static_cast<size_t>(other & 0xFF) >= g.sectorRegions[static_cast<size_t>(other >> 8)].size())
                    continue;
                const int32_t n = flatOf(g, other);
                if (g.componentOfFlat[n] != -1) continue;
                g.componentOfFlat[n] = label;
                stack.push_back(n);
            }
        }
    }
    // Old stamps stay: a later search never uses a stamp an earlier one wrote.
    NavClassScratch& scratch = searchScratch->classes[g.moveClass];
    // These arrays only grow; with fewer regions than before, the entries past count are left as
    // they are.
    if (scratch.regionSearch.size() < count) scratch.regionSearch.resize(count, SearchNode{});
    if (scratch.corridorMark.size() < count) scratch.corridorMark.resize(count, 0u);
    // Members by component, so that a search of one component need not pass over all.
    scratch.componentFirst.assign(count + 1, 0);
    // Counting sort by label. Labels 0, 0, 2, 0 give the starts 0, 3, 3, 4, 4 and the member order
    // 0, 1, 3, 2, so component 0 occupies places 0 to 2 and component 2 place 3. An index that is
    // not a label gets an empty range.
    for (size_t i = 0; i < count; ++i) ++scratch.componentFirst[static_cast<size_t>(g.componentOfFlat[i]) + 1];
    for (size_t i = 0; i < count; ++i) scratch.componentFirst[i + 1] += scratch.componentFirst[i];
    scratch.componentFlats.resize(count);
    // The write positions advance, so they work on a copy; componentFirst has to keep the range
    // starts.
    std::vector<int32_t> next(scratch.componentFirst.begin(), scratch.componentFirst.end() - 1);
    for (size_t i = 0; i < count; ++i)
        scratch.componentFlats[static_cast<size_t>(next[static_cast<size_t>(g.componentOfFlat[i])]++)] =
            static_cast<int32_t>(i);
    buildRegionGraph(*this, g, scratch.graph);
}

// Flattens the nested region lists into plain arrays. The links of region f lie from firstLink[f]
// up to but not including firstLink[f + 1], in linkFlat and linkDistance at the same places. The
// rep arrays are overwritten in full and the link arrays refilled from empty, so no old graph data
// survives.
void buildRegionGraph(const NavGrid& grid, const NavClassGrid& g, NavRegionGraph& graph) {
    const size_t count = g.regionOfFlat.size();
    graph.rep.resize(count);
    graph.repCost.resize(count);
    graph.firstLink.assign(count + 1, 0);
    graph.linkFlat.clear();
    graph.linkDistance.clear();
    for (size_t flat = 0; flat < count; ++flat) {
        const int32_t    id     = g.regionOfFlat[flat];
        const NavRegion& region = g.sectorRegions[static_cast<size_t>(id >> 8)][id & 0xFF];
        graph.rep[flat]         = region.rep;
        graph.repCost[flat] =
            cellCostKind(grid, g.moveClass, static_cast<size_t>(region.rep.row) * grid.width + region.rep.col);
        graph.firstLink[flat] = static_cast<int32_t>(graph.linkFlat.size());
        for (const int32_t other : region.neighbours) {
            const std::vector<NavRegion>& list = g.sectorRegions[static_cast<size_t>(other >> 8)];
            if (static_cast<size_t>(other & 0xFF) >= list.size()) continue;  // as the components skip it
            const NavRegion& far = list[static_cast<size_t>(other & 0xFF)];
            graph.linkFlat.push_back(grid.flatOf(g, other));
            // The distance runs between the representative cells of the two regions, not between
            // the border cells where they touch.
            graph.linkDistance.push_back(octileSteps(far.rep.col - region.rep.col, far.rep.row - region.rep.row));
        }
    }
    // Closes the range of the last region, so readers need no special case for it.
    graph.firstLink[count] = static_cast<int32_t>(graph.linkFlat.size());
}

}  // namespace bkn
