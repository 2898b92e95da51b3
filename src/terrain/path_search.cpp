// Path search: the straight-line test, A* over the sector regions to pick a
// corridor, A* over the corridor's cells, and the straightening of the result.
//
// [SECTION] Shared pieces
// [SECTION] Straight line
// [SECTION] Region search
// [SECTION] Cell search
// [SECTION] findPath

#include "terrain/nav_grid.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>

namespace bkn {

namespace {

// ============================================================================
// [SECTION] Shared pieces
// ============================================================================

// Least f first, then the smaller index, so equal costs leave in index order.
using OpenEntry = std::pair<float, int32_t>;
using OpenList  = std::priority_queue<OpenEntry, std::vector<OpenEntry>, std::greater<OpenEntry>>;

constexpr uint32_t kGenerationLimit  = 2147483392u;
constexpr size_t   kPartialRegions   = 24;
constexpr int32_t  kStraightenSpan   = 48;
constexpr float    kFordCost         = 2.5f;
constexpr float    kDiagonalStep     = 1.4142135f;

float distance(glm::vec2 a, glm::vec2 b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

}  // namespace

float NavGrid::costFactor(const NavClassGrid& g, int32_t cellIndex, float waterCost) const {
    if (ford[cellIndex] && (g.moveClass == MoveGround || g.moveClass == MoveInfantry)) return kFordCost;
    if (g.moveClass == MoveAmphibious && waterDepthClass[cellIndex] != 0) return waterCost;
    return 1.0f;
}

// ============================================================================
// [SECTION] Straight line
// ============================================================================

bool NavGrid::straightLineClear(glm::vec2 a, glm::vec2 b, int moveClass) const {
    if (width <= 0 || depth <= 0) return false;
    const NavClassGrid& g = classGrid(moveClass);
    const float         d = distance(a, b);
    if (!std::isfinite(d)) return false;
    // Off the map the samples clamp onto the blocked edge ring, so a far endpoint ends the
    // walk at the edge; the cap only keeps the count inside an int.
    const float   steps  = std::min(d / (0.35f * cellSize), 1.0e9f);
    const int32_t n      = 1 + static_cast<int32_t>(steps);
    const bool    shore  = moveClass == MoveAmphibious;
    bool          sawDry = false, sawWater = false;
    NavCell       prev{-1, -1};
    for (int32_t i = 0; i <= n; ++i) {
        const float     t    = static_cast<float>(i) / static_cast<float>(n);
        const NavCell   cell = cellOf({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        const size_t    idx  = static_cast<size_t>(cell.row) * width + cell.col;
        if (g.clearanceBlocked[idx]) return false;
        // A line through the shared corner of two blocked cells would slip between them;
        // diagonal steps need both side cells open here as everywhere else on the grid.
        if (i > 0 && cell.col != prev.col && cell.row != prev.row &&
            (!passable(g, cell.col, prev.row) || !passable(g, prev.col, cell.row)))
            return false;
        prev = cell;
        if (shore) {
            (waterDepthClass[idx] == 0 ? sawDry : sawWater) = true;
            if (sawDry && sawWater) return false;
        }
    }
    return true;
}

// ============================================================================
// [SECTION] Region search
// ============================================================================

void NavGrid::searchRegions(std::vector<int32_t>& regionPath, NavClassGrid& g, int32_t startRegion,
                            int32_t goalRegion, float waterCost) {
    regionPath.clear();
    const uint32_t open   = searchGeneration * 2u;
    const uint32_t closed = open + 1u;
    const auto     rep    = [&g](int32_t id) { return g.sectorRegions[static_cast<size_t>(id >> 8)][id & 0xFF].rep; };
    const int32_t  start  = flatOf(g, startRegion);
    const int32_t  goal   = flatOf(g, goalRegion);
    const NavCell  goalRep = rep(goalRegion);

    OpenList heap;
    g.regionSearch[start] = {0.0f, -1, open};
    heap.push({octileDistance(rep(startRegion), goalRep), start});
    bool reached = false;
    while (!heap.empty()) {
        const int32_t node = heap.top().second;
        heap.pop();
        SearchNode& current = g.regionSearch[node];
        if (current.stamp == closed) continue;
        current.stamp = closed;
        ++expandedNodes;
        if (node == goal) {
            reached = true;
            break;
        }
        const int32_t id      = g.regionOfFlat[node];
        const NavCell here    = rep(id);
        const float   base    = current.cost;
        for (const int32_t other : g.sectorRegions[static_cast<size_t>(id >> 8)][id & 0xFF].neighbours) {
            const int32_t n    = flatOf(g, other);
            SearchNode&   next = g.regionSearch[n];
            if (next.stamp == closed) continue;
            const NavCell there = rep(other);
            const float   cost  = base + costFactor(g, there.row * width + there.col, waterCost) *
                                        octileDistance(here, there);
            if (next.stamp != open || cost < next.cost) {
                next = {cost, node, open};
                heap.push({cost + octileDistance(there, goalRep), n});
            }
        }
    }
    if (!reached) return;
    for (int32_t node = goal; node != -1; node = g.regionSearch[node].parent) regionPath.push_back(g.regionOfFlat[node]);
    std::reverse(regionPath.begin(), regionPath.end());
}

// ============================================================================
// [SECTION] Cell search
// ============================================================================

bool NavGrid::searchCells(NavClassGrid& g, NavCell startCell, NavCell goalCell, std::vector<glm::vec2>& points,
                          float waterCost) {
    points.clear();
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(depth);
    if (cellSearch.empty()) cellSearch.assign(cells, SearchNode{});
    const uint32_t open   = searchGeneration * 2u;
    const uint32_t closed = open + 1u;
    const int32_t  start  = startCell.row * width + startCell.col;
    const int32_t  goal   = goalCell.row * width + goalCell.col;

    OpenList heap;
    cellSearch[start] = {0.0f, -1, open};
    heap.push({octileDistance(startCell, goalCell), start});
    bool reached = false;
    while (!heap.empty()) {
        const int32_t node = heap.top().second;
        heap.pop();
        SearchNode& current = cellSearch[node];
        if (current.stamp == closed) continue;
        current.stamp = closed;
        ++expandedNodes;
        if (node == goal) {
            reached = true;
            break;
        }
        const int32_t col  = node % width;
        const int32_t row  = node / width;
        const float   base = current.cost;
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) continue;
                const int32_t nc = col + dx, nr = row + dy;
                if (!passable(g, nc, nr)) continue;
                const int32_t n      = nr * width + nc;
                const int32_t region = g.regionOfCell[n];
                if (region < 0 || g.corridorMark[flatOf(g, region)] != searchGeneration) continue;
                SearchNode& next = cellSearch[n];
                if (next.stamp == closed) continue;
                const bool diagonal = dx != 0 && dy != 0;
                if (diagonal && (!passable(g, col + dx, row) || !passable(g, col, row + dy))) continue;
                const float cost = base + (diagonal ? kDiagonalStep : 1.0f) * costFactor(g, n, waterCost);
                if (next.stamp != open || cost < next.cost) {
                    next = {cost, node, open};
                    heap.push({cost + octileDistance({nc, nr}, goalCell), n});
                }
            }
        }
    }
    if (!reached) return false;
    for (int32_t node = goal; node != -1; node = cellSearch[node].parent)
        points.push_back(cellCentre({node % width, node / width}));
    std::reverse(points.begin(), points.end());
    return true;
}

// ============================================================================
// [SECTION] findPath
// ============================================================================

void NavGrid::findPath(std::vector<glm::vec2>& waypoints, glm::vec2 start, glm::vec2 goal, int moveClass,
                       bool* partial, float waterCost) {
    waypoints.clear();
    if (partial) *partial = false;
    if (width <= 0 || depth <= 0) {
        waypoints.push_back(goal);
        return;
    }
    const glm::vec2 a = nearestPassable(start, moveClass);
    const glm::vec2 b = nearestPassable(goal, moveClass);
    if (straightLineClear(a, b, moveClass)) {
        waypoints.push_back(b);
        return;
    }
    NavClassGrid& g         = classes[resolveClass(moveClass)];
    const NavCell startCell = cellOf(a);
    NavCell       goalCell  = cellOf(b);
    const int32_t startRegion = g.regionOfCell[static_cast<size_t>(startCell.row) * width + startCell.col];
    int32_t       goalRegion  = g.regionOfCell[static_cast<size_t>(goalCell.row) * width + goalCell.col];
    if (startRegion < 0 || goalRegion < 0) {
        waypoints.push_back(b);
        return;
    }

    updateComponents(g);
    ++searchGeneration;
    if (searchGeneration >= kGenerationLimit) {
        for (SearchNode& node : cellSearch) node.stamp = 0;
        for (NavClassGrid& other : classes) {
            for (SearchNode& node : other.regionSearch) node.stamp = 0;
            std::fill(other.corridorMark.begin(), other.corridorMark.end(), 0u);
        }
        searchGeneration = 1;
    }

    // An unreachable goal becomes the reachable cell nearest to it.
    bool          moved     = false;
    const int32_t component = g.componentOfFlat[flatOf(g, startRegion)];
    if (g.componentOfFlat[flatOf(g, goalRegion)] != component) {
        moved          = true;
        float   best   = 0.0f;
        bool    found  = false;
        NavCell target = goalCell;
        for (size_t flat = 0; flat < g.componentOfFlat.size(); ++flat) {
            if (g.componentOfFlat[flat] != component) continue;
            const int32_t id     = g.regionOfFlat[flat];
            const int32_t sector = id >> 8;
            const int32_t c0 = (sector % sectorsX) * kNavSectorSize, r0 = (sector / sectorsX) * kNavSectorSize;
            const int32_t c1 = std::min(width, c0 + kNavSectorSize) - 1, r1 = std::min(depth, r0 + kNavSectorSize) - 1;
            const NavCell nearest{std::clamp(goalCell.col, c0, c1), std::clamp(goalCell.row, r0, r1)};
            if (found && octileDistance(nearest, goalCell) >= best) continue;
            for (int32_t r = r0; r <= r1; ++r) {
                for (int32_t c = c0; c <= c1; ++c) {
                    if (g.regionOfCell[static_cast<size_t>(r) * width + c] != id) continue;
                    const float d = octileDistance({c, r}, goalCell);
                    if (!found || d < best) {
                        found      = true;
                        best       = d;
                        target     = {c, r};
                        goalRegion = id;
                    }
                }
            }
        }
        goalCell = target;
    }

    std::vector<int32_t> regionPath;
    searchRegions(regionPath, g, startRegion, goalRegion, waterCost);

    bool cut = false;
    if (partial && regionPath.size() > kPartialRegions) {
        regionPath.resize(kPartialRegions);
        const int32_t last = regionPath.back();
        goalCell           = g.sectorRegions[static_cast<size_t>(last >> 8)][last & 0xFF].rep;
        *partial           = true;
        cut                = true;
    }

    for (const int32_t id : regionPath) {
        g.corridorMark[flatOf(g, id)] = searchGeneration;
        for (const int32_t other : g.sectorRegions[static_cast<size_t>(id >> 8)][id & 0xFF].neighbours)
            g.corridorMark[flatOf(g, other)] = searchGeneration;
    }

    std::vector<glm::vec2> path;
    if (!searchCells(g, startCell, goalCell, path, waterCost)) {
        waypoints.push_back(moved || cut ? cellCentre(goalCell) : b);
        return;
    }
    // Standing in the goal cell already: b is only safe when it is the goal the unit asked for.
    if (path.size() == 1) {
        waypoints.push_back(moved || cut ? cellCentre(goalCell) : b);
        return;
    }
    path.front() = a;
    if (!moved && !cut) path.back() = b;

    const int32_t last = static_cast<int32_t>(path.size()) - 1;
    int32_t       i    = 0;
    for (;;) {
        int32_t j = i + 1;
        while (j + 1 <= last && j - i + 1 <= kStraightenSpan && straightLineClear(path[i], path[j + 1], moveClass)) ++j;
        waypoints.push_back(path[j]);
        if (j == last) break;
        i = j;
    }
}

}  // namespace bkn
