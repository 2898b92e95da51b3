// Path search: the straight-line test, A* over the sector regions to pick a
// corridor, A* over the corridor's cells, and the straightening of the result.
// Both searches run over flat arrays with stamps instead of clearing, one reused
// heap of packed keys, and their neighbour loops written out inline.
//
// Index
// [SECTION] Shared pieces
// [SECTION] Straight line
// [SECTION] Region search
// [SECTION] Cell search
// [SECTION] Steps of findPath
// [SECTION] findPath

#include "terrain/nav_grid.h"
#include "terrain/nav_grid_local.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Shared pieces
// ---------------------------------------------------------------------------

// Stamps count in steps of two; stopping short of 2^31 leaves 2g + 1 room in 32 bits
// with a margin, and the wrap then clears every stamp once.
constexpr uint32_t kGenerationLimit = 2147483392u;
// A plan longer than this many regions is cut when the caller accepts a partial path:
// the unit sets off at once and plans again on the way.
constexpr size_t   kPartialRegions  = 24;
// Longest straightened leg in cell steps: bounds the lines tested from each anchor.
constexpr int32_t  kStraightenSpan  = 48;
// Samples between the first tries along a straight line: 2.8 cells.
constexpr int32_t  kLineStride      = 8;

// The cell and region searches' open list over their records.
struct OpenList {
    OpenBuckets&      buckets;
    const SearchNode* nodes;   // the search's records, for their stamps
    uint32_t          closed;  // the stamp of a closed node

    OpenList(OpenBuckets& b, const SearchNode* searchNodes, uint32_t closedStamp, float firstF)
        : buckets(b), nodes(searchNodes), closed(closedStamp) {
        buckets.begin(firstF);
    }
    [[gnu::always_inline]] void push(float f, int32_t index) { buckets.push(f, index); }
    int32_t pop() {
        return buckets.pop([this](int32_t node) { return nodes[static_cast<uint32_t>(node)].stamp == closed; });
    }
};

float distance(glm::vec2 a, glm::vec2 b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

}  // namespace

NavScratch::NavScratch() : scratch_(std::make_unique<NavSearchScratch>()) {}
NavScratch::~NavScratch() = default;
NavScratch::NavScratch(const NavScratch& other) : scratch_(std::make_unique<NavSearchScratch>(*other.scratch_)) {}
NavScratch::NavScratch(NavScratch&& other) : scratch_(std::make_unique<NavSearchScratch>()) {
    scratch_.swap(other.scratch_);
}
NavScratch& NavScratch::operator=(const NavScratch& other) {
    if (this != &other) *scratch_ = *other.scratch_;
    return *this;
}
NavScratch& NavScratch::operator=(NavScratch&& other) {
    scratch_.swap(other.scratch_);
    return *this;
}

// ---------------------------------------------------------------------------
// [SECTION] Straight line
// ---------------------------------------------------------------------------

bool NavGrid::straightLineClear(glm::vec2 a, glm::vec2 b, MoveClass moveClass) const {
    if (width <= 0 || depth <= 0) return false;
    const NavClassGrid& g = classGrid(moveClass);
    const float         d = distance(a, b);
    if (!std::isfinite(d)) return false;
    // Off the map the samples clamp onto the blocked edge ring, so a far endpoint ends the
    // walk at the edge; the cap only keeps the count inside an int.
    // 0.35 of a cell between samples: no cell the line crosses by more than a sliver is missed.
    const float    steps   = std::min(d / (0.35f * cellSize), 1.0e9f);
    const int32_t  n       = 1 + static_cast<int32_t>(steps);
    const bool     shore   = moveClass == MoveAmphibious;
    const uint8_t* blocked = g.clearanceBlocked.data();
    bool           sawDry = false, sawWater = false;
    NavCell        prev{-1, -1};
    // cellOf written out: floor of metres over cell size, clamped to the grid. Below 0 and
    // at or above the last index the clamp answers, and in between truncation is the
    // floor, so no floor call is needed: the same cells, sample for sample.
    const auto axis = [this](float v, int32_t count) {
        const float f = v / cellSize;
        if (!(f >= 0.0f)) return 0;
        if (f >= static_cast<float>(count - 1)) return std::max(0, count - 1);
        return static_cast<int32_t>(f);
    };
    const auto cellAt = [&](int32_t i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        return NavCell{axis(a.x + (b.x - a.x) * t, width), axis(a.y + (b.y - a.y) * t, depth)};
    };
    // An obstacle covers a run of samples, so every kLineStride-th is tried first (with the
    // corner it turns from the sample before): most blocked lines end there. The answer is
    // whether any sample fails, which the order of the tries does not change.
    for (int32_t i = kLineStride; i <= n; i += kLineStride) {
        const NavCell cell = cellAt(i), before = cellAt(i - 1);
        if (blocked[static_cast<size_t>(cell.row) * width + cell.col]) return false;
        if (cell.col != before.col && cell.row != before.row &&
            (blocked[static_cast<size_t>(before.row) * width + cell.col] |
             blocked[static_cast<size_t>(cell.row) * width + before.col]))
            return false;
    }
    for (int32_t i = 0; i <= n; ++i) {
        const NavCell cell = cellAt(i);
        // A sample in the same cell as the last answers the same; testing it again costs
        // less than a branch on whether the cell changed, which the line's slope decides.
        const size_t idx = static_cast<size_t>(cell.row) * width + cell.col;
        if (blocked[idx]) return false;
        // A line through the shared corner of two blocked cells would slip between them;
        // diagonal steps need both side cells open here as everywhere else on the grid.
        const bool corner = (i > 0) & (cell.col != prev.col) & (cell.row != prev.row);
        if (corner && (blocked[static_cast<size_t>(prev.row) * width + cell.col] |
                       blocked[static_cast<size_t>(cell.row) * width + prev.col]))
            return false;
        prev = cell;
        if (shore) {
            (waterDepthClass[idx] == 0 ? sawDry : sawWater) = true;
            if (sawDry && sawWater) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Region search
// ---------------------------------------------------------------------------

void NavGrid::searchRegions(std::vector<int32_t>& regionPath, NavClassGrid& g, int32_t startRegion,
                            int32_t goalRegion, float waterCost) {
    regionPath.clear();
    NavClassScratch&      scratch = searchScratch->classes[g.moveClass];
    const NavRegionGraph& graph   = scratch.graph;
    SearchNode*           nodes   = scratch.regionSearch.data();
    const uint32_t        open    = searchGeneration * 2u;
    const uint32_t        closed  = open + 1u;
    const int32_t         start   = flatOf(g, startRegion);
    const int32_t         goal    = flatOf(g, goalRegion);
    const NavCell         goalRep = graph.rep[static_cast<size_t>(goal)];
    const float           factor[3] = {1.0f, kFordCost, waterCost};
    const NavCell*        rep       = graph.rep.data();
    const uint8_t*        repCost   = graph.repCost.data();
    const int32_t*        firstLink = graph.firstLink.data();
    const int32_t*        linkFlat  = graph.linkFlat.data();
    const float*          linkDist  = graph.linkDistance.data();

    const float firstF = octileSteps(rep[start].col - goalRep.col, rep[start].row - goalRep.row);
    OpenList    heap(searchScratch->open, nodes, closed, firstF);
    nodes[start] = {0.0f, -1, open};
    heap.push(firstF, start);
    bool reached = false;
    for (int32_t node = heap.pop(); node >= 0; node = heap.pop()) {
        SearchNode&   current = nodes[node];
        if (current.stamp == closed) continue;
        current.stamp = closed;
        ++expandedNodes;
        if (node == goal) {
            reached = true;
            break;
        }
        const float base = current.cost;
        for (int32_t link = firstLink[node], end = firstLink[node + 1]; link < end; ++link) {
            const int32_t n    = linkFlat[link];
            SearchNode&   next = nodes[n];
            if (next.stamp == closed) continue;
            const float cost = base + factor[repCost[n]] * linkDist[link];
            if (next.stamp != open || cost < next.cost) {
                next = {cost, node, open};
                heap.push(cost + octileSteps(rep[n].col - goalRep.col, rep[n].row - goalRep.row), n);
            }
        }
    }
    if (!reached) return;
    for (int32_t node = goal; node != -1; node = nodes[node].parent) regionPath.push_back(g.regionOfFlat[node]);
    std::reverse(regionPath.begin(), regionPath.end());
}

// ---------------------------------------------------------------------------
// [SECTION] Cell search
// ---------------------------------------------------------------------------

bool NavGrid::searchCells(NavClassGrid& g, NavCell startCell, NavCell goalCell, std::vector<glm::vec2>& points,
                          float waterCost) {
    points.clear();
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(depth);
    std::vector<SearchNode>& cellSearch = searchScratch->cellSearch;
    if (cellSearch.empty()) cellSearch.assign(cells, SearchNode{});
    SearchNode*     nodes    = cellSearch.data();
    const uint32_t  open     = searchGeneration * 2u;
    const uint32_t  closed   = open + 1u;
    const uint32_t  gen      = searchGeneration;
    const int32_t   start    = startCell.row * width + startCell.col;
    const int32_t   goal     = goalCell.row * width + goalCell.col;
    const uint8_t*  blocked  = g.clearanceBlocked.data();
    const int32_t*  region   = g.regionOfCell.data();
    const int32_t*  first    = g.sectorFirstFlat.data();
    const uint32_t* corridor = searchScratch->classes[g.moveClass].corridorMark.data();
    const uint8_t*  fordAt   = ford.data();
    const uint8_t*  waterAt  = waterDepthClass.data();
    const bool      fordCosts  = g.moveClass == MoveGround || g.moveClass == MoveInfantry;
    const bool      waterCosts = g.moveClass == MoveAmphibious;
    const int32_t   w          = width;

    const float firstF = octileSteps(startCell.col - goalCell.col, startCell.row - goalCell.row);
    OpenList    heap(searchScratch->open, nodes, closed, firstF);
    nodes[start] = {0.0f, -1, open};
    heap.push(firstF, start);
    bool reached = false;
    for (int32_t node = heap.pop(); node >= 0; node = heap.pop()) {
        SearchNode& current = nodes[node];
        if (current.stamp == closed) continue;
        current.stamp = closed;
        ++expandedNodes;
        if (node == goal) {
            reached = true;
            break;
        }
        const int32_t row  = node / w;
        const int32_t col  = node - row * w;
        const float   base = current.cost;
        // One neighbour, its step a constant at each of the eight uses. A cell seen for the
        // first time in this search that is blocked or outside the corridor takes the closed
        // stamp: it is never pushed, so later looks at it stop at that one test.
        const auto visit = [&]<int32_t dx, int32_t dy>() __attribute__((always_inline)) {
            const int32_t n    = node + dy * w + dx;
            SearchNode&   next = nodes[n];
            const uint32_t seen = next.stamp;
            if (seen == closed) return;
            if (seen != open) {
                const int32_t id = region[n];
                if (blocked[n] || id < 0 || corridor[first[id >> 8] + (id & 0xFF)] != gen) {
                    next.stamp = closed;
                    return;
                }
            }
            if constexpr (dx != 0 && dy != 0)
                if (blocked[node + dx] || blocked[node + dy * w]) return;
            const float factor = fordCosts && fordAt[n] ? kFordCost : (waterCosts && waterAt[n] ? waterCost : 1.0f);
            const float cost   = base + (dx != 0 && dy != 0 ? kDiagonalStep : 1.0f) * factor;
            if (seen != open || cost < next.cost) {
                next = {cost, node, open};
                heap.push(cost + octileSteps(col + dx - goalCell.col, row + dy - goalCell.row), n);
            }
        };
        // Passable cells keep off the blocked edge ring, so the eight neighbours of a closed
        // cell lie inside the grid but on grids built otherwise.
        if (col >= 1 && row >= 1 && col < w - 1 && row < depth - 1) [[likely]] {
            visit.template operator()<-1, -1>();
            visit.template operator()<0, -1>();
            visit.template operator()<1, -1>();
            visit.template operator()<-1, 0>();
            visit.template operator()<1, 0>();
            visit.template operator()<-1, 1>();
            visit.template operator()<0, 1>();
            visit.template operator()<1, 1>();
        } else {
            const bool up = row >= 1, down = row < depth - 1, left = col >= 1, right = col < w - 1;
            if (up && left) visit.template operator()<-1, -1>();
            if (up) visit.template operator()<0, -1>();
            if (up && right) visit.template operator()<1, -1>();
            if (left) visit.template operator()<-1, 0>();
            if (right) visit.template operator()<1, 0>();
            if (down && left) visit.template operator()<-1, 1>();
            if (down) visit.template operator()<0, 1>();
            if (down && right) visit.template operator()<1, 1>();
        }
    }
    if (!reached) return false;
    for (int32_t node = goal; node != -1; node = nodes[node].parent) points.push_back(cellCentre({node % w, node / w}));
    std::reverse(points.begin(), points.end());
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Steps of findPath
// ---------------------------------------------------------------------------

namespace {

// Raises the search generation; at the limit every stamp is cleared and counting restarts.
void beginSearch(NavGrid& grid) {
    ++grid.searchGeneration;
    if (grid.searchGeneration < kGenerationLimit) return;
    for (SearchNode& node : grid.searchScratch->cellSearch) node.stamp = 0;
    for (NavClassScratch& scratch : grid.searchScratch->classes) {
        for (SearchNode& node : scratch.regionSearch) node.stamp = 0;
        std::fill(scratch.corridorMark.begin(), scratch.corridorMark.end(), 0u);
    }
    grid.searchGeneration = 1;
}

}  // namespace

// An unreachable goal becomes the cell of the start's component nearest (octile) to it:
// regions in flat order, cells row by row, the first of equals kept. Sectors that
// cannot hold a nearer cell are skipped. The component's own list of regions is read
// when the scratch holds one for these components; otherwise every region is passed over.
void replaceUnreachableGoal(const NavGrid& grid, const NavClassGrid& g, int32_t startRegion, PathGoal& goal) {
    const int32_t component = g.componentOfFlat[static_cast<size_t>(grid.flatOf(g, startRegion))];
    if (g.componentOfFlat[static_cast<size_t>(grid.flatOf(g, goal.region))] == component) return;
    goal.moved           = true;
    const NavCell target = goal.cell;
    float         best   = 0.0f;
    bool          found  = false;
    const NavClassScratch& scratch = grid.searchScratch->classes[g.moveClass];
    const size_t           regions = g.componentOfFlat.size();
    const bool             listed  = scratch.componentFirst.size() == regions + 1 && scratch.componentFlats.size() == regions;
    const size_t           first   = listed ? static_cast<size_t>(scratch.componentFirst[static_cast<size_t>(component)]) : 0;
    const size_t           last    = listed ? static_cast<size_t>(scratch.componentFirst[static_cast<size_t>(component) + 1]) : regions;
    for (size_t at = first; at < last; ++at) {
        const size_t flat = listed ? static_cast<size_t>(scratch.componentFlats[at]) : at;
        if (g.componentOfFlat[flat] != component) continue;
        const int32_t id     = g.regionOfFlat[flat];
        const int32_t sector = id >> 8;
        const int32_t c0 = (sector % grid.sectorsX) * kNavSectorSize, r0 = (sector / grid.sectorsX) * kNavSectorSize;
        const int32_t c1 = std::min(grid.width, c0 + kNavSectorSize) - 1;
        const int32_t r1 = std::min(grid.depth, r0 + kNavSectorSize) - 1;
        const int32_t nc = std::clamp(target.col, c0, c1), nr = std::clamp(target.row, r0, r1);
        if (found && octileSteps(nc - target.col, nr - target.row) >= best) continue;
        for (int32_t r = r0; r <= r1; ++r) {
            const int32_t* row = &g.regionOfCell[static_cast<size_t>(r) * grid.width];
            for (int32_t c = c0; c <= c1; ++c) {
                if (row[c] != id) continue;
                const float d = octileSteps(c - target.col, r - target.row);
                if (!found || d < best) {
                    found       = true;
                    best        = d;
                    goal.cell   = {c, r};
                    goal.region = id;
                }
            }
        }
    }
}

namespace {

// With a partial flag, a plan of more than kPartialRegions regions ends at the
// representative cell of its last kept region.
void cutLongPlan(const NavClassGrid& g, std::vector<int32_t>& regionPath, bool* partial, PathGoal& goal) {
    if (!partial || regionPath.size() <= kPartialRegions) return;
    regionPath.resize(kPartialRegions);
    const int32_t last = regionPath.back();
    goal.cell          = g.sectorRegions[static_cast<size_t>(last >> 8)][last & 0xFF].rep;
    goal.cut           = true;
    *partial           = true;
}

// The corridor: the regions of the plan and every neighbour of each.
void markCorridor(const NavGrid& grid, const NavClassGrid& g, const std::vector<int32_t>& regionPath) {
    NavClassScratch&      scratch = grid.searchScratch->classes[g.moveClass];
    const NavRegionGraph& graph   = scratch.graph;
    for (const int32_t id : regionPath) {
        const int32_t flat         = grid.flatOf(g, id);
        scratch.corridorMark[flat] = grid.searchGeneration;
        for (int32_t link = graph.firstLink[flat]; link < graph.firstLink[flat + 1]; ++link)
            scratch.corridorMark[graph.linkFlat[link]] = grid.searchGeneration;
    }
}

}  // namespace

// Anchored at each emitted point, the farthest of the next kStraightenSpan points that
// a straight line still reaches is emitted next.
void straighten(const NavGrid& grid, const std::vector<glm::vec2>& path, MoveClass moveClass,
                std::vector<glm::vec2>& waypoints) {
    const int32_t last = static_cast<int32_t>(path.size()) - 1;
    int32_t       i    = 0;
    for (;;) {
        int32_t j = i + 1;
        while (j + 1 <= last && j - i + 1 <= kStraightenSpan && grid.straightLineClear(path[i], path[j + 1], moveClass))
            ++j;
        waypoints.push_back(path[j]);
        if (j == last) break;
        i = j;
    }
}

// ---------------------------------------------------------------------------
// [SECTION] findPath
// ---------------------------------------------------------------------------

void NavGrid::findPath(std::vector<glm::vec2>& waypoints, glm::vec2 start, glm::vec2 goal, MoveClass moveClass,
                       bool* partial, float waterCost) {
    ++pathSearches;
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
    NavClassGrid& g           = classes[resolveClass(moveClass)];
    const NavCell startCell   = cellOf(a);
    PathGoal      target      = {.cell = cellOf(b)};
    const int32_t startRegion = g.regionOfCell[static_cast<size_t>(startCell.row) * width + startCell.col];
    target.region             = g.regionOfCell[static_cast<size_t>(target.cell.row) * width + target.cell.col];
    if (startRegion < 0 || target.region < 0) {
        waypoints.push_back(b);
        return;
    }

    updateComponents(g);
    beginSearch(*this);
    replaceUnreachableGoal(*this, g, startRegion, target);
    // The path stops short of the goal as asked: the caller must know it is not whole.
    if (partial && target.moved) *partial = true;

    std::vector<int32_t>& regionPath = searchScratch->regionPath;
    searchRegions(regionPath, g, startRegion, target.region, waterCost);
    cutLongPlan(g, regionPath, partial, target);
    markCorridor(*this, g, regionPath);

    std::vector<glm::vec2>& path = searchScratch->cellPath;
    // The goal as asked is kept only when it was neither replaced nor cut; otherwise
    // the unit heads for the goal cell's centre, never through walls towards b.
    const glm::vec2 end = target.moved || target.cut ? cellCentre(target.cell) : b;
    if (!searchCells(g, startCell, target.cell, path, waterCost) || path.size() == 1) {
        waypoints.push_back(end);
        return;
    }
    path.front() = a;
    path.back()  = target.moved || target.cut ? path.back() : b;
    straighten(*this, path, moveClass, waypoints);
}

}  // namespace bkn
