// Reachability questions on the navigation grid: the nearest passable point,
// whether two points connect, travel costs from a point and reachable masks.
//
// Index
// [SECTION] Nearest passable point
// [SECTION] Reachability
// [SECTION] Travel costs
// [SECTION] Reachable masks

#include "terrain/nav_grid.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// Marks every cell reachable from the seeded stack (cells already marked) over
// cells where open(col, row) holds; a diagonal step needs both its sides open.
template <class Open>
void floodOver(const NavGrid& grid, std::vector<uint8_t>& mask, std::vector<NavCell>& stack, const Open& open) {
    // The open test must reject coordinates outside the grid, since neighbours are passed to it
    // unchecked and the mask is indexed on its word alone.
    while (!stack.empty()) {
        const NavCell cell = stack.back();
        stack.pop_back();
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) continue;
                const int32_t nc = cell.col + dx, nr = cell.row + dy;
                if (!open(nc, nr)) continue;
                if (dx != 0 && dy != 0 && (!open(cell.col + dx, cell.row) || !open(cell.col, cell.row + dy)))
                    continue;
                uint8_t& mark = mask[static_cast<size_t>(nr) * grid.width + nc];
                if (mark) continue;
                // Marking at the push, not at the pop, puts each cell on the stack at most once.
                // It also makes marked cells act as walls, so a mask that already holds other
                // marks limits the flood.
                mark = 1;
                stack.push_back({nc, nr});
            }
        }
    }
}

void floodFrom(const NavGrid& grid, const NavClassGrid& g, std::vector<uint8_t>& mask, std::vector<NavCell>& stack) {
    floodOver(grid, mask, stack, [&](int32_t col, int32_t row) { return grid.passable(g, col, row); });
}

// The open cell whose centre lies nearest the point and closer than the distance.
template <class Open>
bool nearestOpenCell(const NavGrid& grid, glm::vec2 point, float distance, const Open& open, NavCell& found) {
    // Zero, negative and NaN distances find nothing, and found is left untouched whenever the
    // result is false.
    if (!(distance > 0.0f)) return false;
    const NavCell centre = grid.cellOf(point);
    // The distance is capped before the conversion to an integer, so even infinity is usable, and
    // the reach never exceeds the longer grid side. A distance of 5 with cells of 2 gives a reach
    // of 3 cells.
    const float   cells  = std::ceil(std::min(distance, 1.0e6f) / grid.cellSize);
    const int32_t reach  = static_cast<int32_t>(std::min(cells, static_cast<float>(std::max(grid.width, grid.depth))));
    float         best   = distance;
    bool          any    = false;
    for (int32_t row = std::max(0, centre.row - reach); row <= std::min(grid.depth - 1, centre.row + reach); ++row) {
        for (int32_t col = std::max(0, centre.col - reach); col <= std::min(grid.width - 1, centre.col + reach);
             ++col) {
            if (!open(col, row)) continue;
            const glm::vec2 c = grid.cellCentre({col, row});
            const float     d = std::sqrt((c.x - point.x) * (c.x - point.x) + (c.y - point.y) * (c.y - point.y));
            // Because best starts at the distance itself, a cell exactly that far away is refused.
            // On a tie the cell scanned first stays, which means the lower row and then the lower
            // column.
            if (d < best) {
                best  = d;
                found = {col, row};
                any   = true;
            }
        }
    }
    return any;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Nearest passable point
// ---------------------------------------------------------------------------

NavQueryCounts& navQueryCounts() {
    // Each thread has its own counters, so increments need no lock, and a reader sees only the
    // queries made on its own thread.
    thread_local NavQueryCounts counts;
    return counts;
}

// Returns the point itself when its cell is passable, otherwise the centre of a passable cell
// found by walking square rings outward. When nothing is found the point also comes back
// unchanged, so a caller that needs a passable cell has to test the result again, as
// travelCostsFrom and reachableMask do.
glm::vec2 NavGrid::nearestPassable(glm::vec2 point, MoveClass moveClass) const {
    ++navQueryCounts().nearestPassable;
    if (width <= 0 || depth <= 0) return point;
    const NavClassGrid& g    = classGrid(moveClass);
    const NavCell       cell = cellOf(point);
    if (passable(g, cell.col, cell.row)) return point;
    if (g.passableCount == 0) return point;

    // From a cell inside the grid the far edge is at most the longer side minus one away: with 100
    // columns, column 99 lies on ring 99 around column 0.
    const int32_t rings = std::max(width, depth);
    for (int32_t r = 1; r < rings; ++r) {
        bool    found    = false;
        float   bestDist = 0.0f;
        NavCell best{};
        for (int32_t dy = -r; dy <= r; ++dy) {
            const int32_t row = cell.row + dy;
            if (row < 0 || row >= depth) continue;
            // Rows strictly inside the ring hold only its two side cells.
            const int32_t step = (dy == -r || dy == r) ? 1 : 2 * r;
            // On ring 2 the rows at -2 and 2 visit five cells each, while the three rows between
            // step by 4 and visit only -2 and 2, for 16 cells in all.
            for (int32_t dx = -r; dx <= r; dx += step) {
                const int32_t col = cell.col + dx;
                if (!passable(g, col, row)) continue;
                const glm::vec2 c    = cellCentre({col, row});
                const float     dist = std::sqrt((c.x - point.x) * (c.x - point.x) + (c.y - point.y) * (c.y - point.y));
                if (!found || dist < bestDist) {
                    found    = true;
                    bestDist = dist;
                    best     = {col, row};
                }
            }
        }
        // The search stops at the first ring with a hit, and distances are compared only within
        // that ring. From a cell centre, a corner of ring 3 at about 4.24 cells is therefore taken
        // before a side cell of ring 4 at 4 cells.
        if (found) return cellCentre(best);
    }
    return point;
}

// ---------------------------------------------------------------------------
// [SECTION] Reachability
// ---------------------------------------------------------------------------

bool NavGrid::canReach(glm::vec2 from, glm::vec2 to, float snapDistance, MoveClass moveClass) {
    ++navQueryCounts().canReach;
    if (width <= 0 || depth <= 0) return false;
    const glm::vec2 b = nearestPassable(to, moveClass);
    // Only the target is held to the snap distance; the start may be moved any distance. The
    // comparison is strict and negated, so a snap distance of 0 fails even for a passable target,
    // and NaN fails as well.
    if (!(std::sqrt((b.x - to.x) * (b.x - to.x) + (b.y - to.y) * (b.y - to.y)) < snapDistance)) return false;
    const glm::vec2 a  = nearestPassable(from, moveClass);
    // Taken as a mutable reference because updateComponents may have to rebuild the labels, which
    // is also why this query is not const.
    NavClassGrid&   g  = classes[resolveClass(moveClass)];
    const NavCell   ca = cellOf(a), cb = cellOf(b);
    const int32_t   ra = g.regionOfCell[static_cast<size_t>(ca.row) * width + ca.col];
    const int32_t   rb = g.regionOfCell[static_cast<size_t>(cb.row) * width + cb.col];
    if (ra < 0 || rb < 0) return false;
    // Must run before flatOf, whose sector offsets are rebuilt here after sectors have changed.
    // Two regions with the same component label are connected, so no path search is needed.
    updateComponents(g);
    return g.componentOfFlat[flatOf(g, ra)] == g.componentOfFlat[flatOf(g, rb)];
}

// Answers from terrainBlocked alone, without the region labels or the clearance mask. Both ends
// first snap to an open cell closer than snapDistance, then a flood from the first fills its whole
// connected area and the second is looked up in it. The flood does not stop early, so the cost
// grows with that area.
bool NavGrid::canReachOverTerrain(glm::vec2 from, glm::vec2 to, float snapDistance, MoveClass moveClass) const {
    if (width <= 0 || depth <= 0) return false;
    const NavClassGrid& g    = classGrid(moveClass);
    const auto          open = [&](int32_t col, int32_t row) {
        return inGrid(col, row) && !g.terrainBlocked[static_cast<size_t>(row) * width + col];
    };
    NavCell a{}, b{};
    if (!nearestOpenCell(*this, from, snapDistance, open, a) || !nearestOpenCell(*this, to, snapDistance, open, b))
        return false;
    std::vector<uint8_t> mask(static_cast<size_t>(width) * static_cast<size_t>(depth), 0);
    std::vector<NavCell> stack{a};
    mask[static_cast<size_t>(a.row) * width + a.col] = 1;
    floodOver(*this, mask, stack, open);
    return mask[static_cast<size_t>(b.row) * width + b.col] != 0;
}

// ---------------------------------------------------------------------------
// [SECTION] Travel costs
// ---------------------------------------------------------------------------

void NavGrid::travelCostsFrom(std::vector<int32_t>& costs, glm::vec2 point, MoveClass moveClass) const {
    // Cells that are not reached keep -1; the others hold the cheapest cost at 10 per straight
    // step and 14 per diagonal step.
    costs.assign(static_cast<size_t>(width) * static_cast<size_t>(depth), -1);
    if (width <= 0 || depth <= 0) return;
    const NavClassGrid& g      = classGrid(moveClass);
    const NavCell       source = cellOf(nearestPassable(point, moveClass));
    if (!passable(g, source.col, source.row)) return;

    // Dial's buckets: a step adds at most 14, so fifteen buckets never alias.
    std::vector<NavCell> buckets[15];
    costs[static_cast<size_t>(source.row) * width + source.col] = 0;
    buckets[0].push_back(source);
    size_t queued = 1;
    // The index is the cost being settled, and it also passes over empty buckets until no entry is
    // left. At cost 20 the current bucket is 5, a straight step goes to 30 in bucket 0 and a
    // diagonal one to 34 in bucket 4, so the bucket being read never grows.
    for (int32_t c = 0; queued > 0; ++c) {
        std::vector<NavCell>& bucket = buckets[c % 15];
        for (size_t i = 0; i < bucket.size(); ++i) {
            const NavCell cell = bucket[i];
            --queued;
            // Drops entries overtaken by a cheaper route. A cell may be queued at 54 by a diagonal
            // step from cost 40 and then at 52 by a straight step from cost 42; when the count
            // reaches 54 its cost reads 52 and the old entry is skipped.
            if (costs[static_cast<size_t>(cell.row) * width + cell.col] != c) continue;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const int32_t nc = cell.col + dx, nr = cell.row + dy;
                    if (!passable(g, nc, nr)) continue;
                    const bool diagonal = dx != 0 && dy != 0;
                    if (diagonal && (!passable(g, cell.col + dx, cell.row) || !passable(g, cell.col, cell.row + dy)))
                        continue;
                    const int32_t next = c + (diagonal ? 14 : 10);
                    int32_t&      cost = costs[static_cast<size_t>(nr) * width + nc];
                    if (cost != -1 && next >= cost) continue;
                    cost = next;
                    buckets[next % 15].push_back({nc, nr});
                    ++queued;
                }
            }
        }
        // The bucket serves again 15 costs later, so it has to be empty by then.
        bucket.clear();
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Reachable masks
// ---------------------------------------------------------------------------

void NavGrid::reachableMask(std::vector<uint8_t>& mask, const std::vector<glm::vec2>& points, MoveClass moveClass) const {
    mask.assign(static_cast<size_t>(width) * static_cast<size_t>(depth), 0);
    if (width <= 0 || depth <= 0) return;
    const NavClassGrid&  g = classGrid(moveClass);
    std::vector<NavCell> stack;
    for (const glm::vec2& point : points) {
        const NavCell cell = cellOf(nearestPassable(point, moveClass));
        // Covers the case where snapping found nothing and handed the point back.
        if (!passable(g, cell.col, cell.row)) continue;
        uint8_t& mark = mask[static_cast<size_t>(cell.row) * width + cell.col];
        // A marked cell means an earlier point already flooded this connected area, so each area
        // is filled once however many points lie in it.
        if (mark) continue;
        mark = 1;
        stack.push_back(cell);
        floodFrom(*this, g, mask, stack);
    }
}

void NavGrid::findCutOffPockets(std::vector<uint8_t>& mask, const std::vector<glm::vec2>& points) const {
    reachableMask(mask, points, MoveGround);
    if (width <= 0 || depth <= 0) return;
    const NavClassGrid& ships = classGrid(MoveShip);
    // A clearance radius of 2 gives a half-width of 7 cells.
    const int32_t       k     = 2 * ships.clearanceRadius + 3;

    // Cells within the square of half-width k around the land: a row pass then a column pass
    // of running distances. The flood below is a union of components, so the seeds' order
    // does not change the result and the square can be taken all at once.
    const size_t         cells = static_cast<size_t>(width) * static_cast<size_t>(depth);
    std::vector<int32_t> rowNear(cells);
    for (int32_t r = 0; r < depth; ++r) {
        const size_t base = static_cast<size_t>(r) * width;
        // The running distance stops growing at k + 1, which means too far. With k at 7 and a
        // marked cell in column 10, column 17 gets 7 and column 18 gets 8.
        int32_t      run  = k + 1;
        for (int32_t c = 0; c < width; ++c) {
            run          = mask[base + c] ? 0 : std::min(run + 1, k + 1);
            rowNear[base + c] = run;
        }
        run = k + 1;
        // The second sweep finds marked cells to the right, which the first could not know about,
        // and the smaller distance is kept.
        for (int32_t c = width - 1; c >= 0; --c) {
            run          = mask[base + c] ? 0 : std::min(run + 1, k + 1);
            rowNear[base + c] = std::min(rowNear[base + c], run);
        }
    }
    std::vector<uint8_t> near(cells, 0);
    for (int32_t c = 0; c < width; ++c) {
        int32_t run = k + 1;
        for (int32_t r = 0; r < depth; ++r) {
            // Each cell within k along its row counts as distance 0 here, so the column sweeps
            // extend it by k rows up and down. A cell 5 rows and 7 columns from land is thus near,
            // as the square demands.
            run = rowNear[static_cast<size_t>(r) * width + c] <= k ? 0 : std::min(run + 1, k + 1);
            if (run <= k) near[static_cast<size_t>(r) * width + c] = 1;
        }
        run = k + 1;
        for (int32_t r = depth - 1; r >= 0; --r) {
            run = rowNear[static_cast<size_t>(r) * width + c] <= k ? 0 : std::min(run + 1, k + 1);
            if (run <= k) near[static_cast<size_t>(r) * width + c] = 1;
        }
    }

    // The ship floods need a mask of their own. Flooding straight into the ground mask would stop
    // at cells already marked there, even where ships can pass them.
    std::vector<uint8_t> extra(cells, 0);
    std::vector<NavCell> stack;
    for (int32_t r = 0; r < depth; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const size_t i = static_cast<size_t>(r) * width + c;
            // Nearness is asked only of the seed. The flood then fills its entire ship area, far
            // beyond the square if that is where the water leads.
            if (!near[i] || mask[i] || extra[i] || !passable(ships, c, r)) continue;
            extra[i] = 1;
            stack.push_back({c, r});
            floodFrom(*this, ships, extra, stack);
        }
    }
    for (size_t i = 0; i < cells; ++i) mask[i] |= extra[i];
}

}  // namespace bkn
