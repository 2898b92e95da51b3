// A path search in steps. Each stage follows findPath's own line by line, so the
// nodes are expanded in the same (f, index) order and the result is the same; what
// differs is where the records live (here, kept between calls) and the test of the
// budget before each expansion.
//
// Index
// [SECTION] Open list
// [SECTION] Begin
// [SECTION] Region stage
// [SECTION] Cell stage
// [SECTION] Advance

#include "terrain/route_search.h"

#include "terrain/nav_grid.h"
#include "terrain/nav_grid_local.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <type_traits>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Open list
// ---------------------------------------------------------------------------

// Stamps count in steps of two; the wrap clears every stamp once, as findPath's do.
constexpr uint32_t kRouteGenerationLimit = 2147483392u;

// Least f first, then the smaller index: the key findPath's open list orders by. Any
// exact heap over these keys pops the same sequence.
uint64_t routeOpenKey(float f, int32_t index) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return (static_cast<uint64_t>(bits) << 32) | static_cast<uint32_t>(index);
}

void routeOpenPush(std::vector<uint64_t>& open, float f, int32_t index) {
    open.push_back(routeOpenKey(f, index));
    std::push_heap(open.begin(), open.end(), std::greater<>());
}

int32_t routeOpenPop(std::vector<uint64_t>& open) {
    std::pop_heap(open.begin(), open.end(), std::greater<>());
    const uint64_t key = open.back();
    open.pop_back();
    return static_cast<int32_t>(key & 0xFFFFFFFFu);
}

}  // namespace

static_assert(std::is_trivially_copyable_v<RouteSearchNode>, "the cell records come zeroed from calloc");

void RouteSearch::nextGeneration() {
    ++generation_;
    if (generation_ < kRouteGenerationLimit) return;
    for (RouteSearchNode& node : regionNodes_) node.stamp = 0;
    for (size_t i = 0; i < cellCount_; ++i) cellNodes_[i].stamp = 0;
    std::fill(corridor_.begin(), corridor_.end(), 0u);
    generation_ = 1;
}

// ---------------------------------------------------------------------------
// [SECTION] Begin
// ---------------------------------------------------------------------------

void RouteSearch::begin(NavGrid& grid, glm::vec2 start, glm::vec2 goal, MoveClass moveClass, float waterCost) {
    ++grid.pathSearches;
    start_     = start;
    goal_      = goal;
    moveClass_ = moveClass;
    waterCost_ = waterCost;
    waypoints_.clear();
    stage_ = Stage::Done;
    if (grid.width <= 0 || grid.depth <= 0) {
        waypoints_.push_back(goal);
        return;
    }
    a_ = grid.nearestPassable(start, moveClass);
    b_ = grid.nearestPassable(goal, moveClass);
    if (grid.straightLineClear(a_, b_, moveClass)) {
        waypoints_.push_back(b_);
        return;
    }
    class_                  = grid.resolveClass(moveClass);
    NavClassGrid&  g        = grid.classes[class_];
    const NavCell  startCell = grid.cellOf(a_);
    PathGoal       target    = {.cell = grid.cellOf(b_)};
    startRegion_            = g.regionOfCell[static_cast<size_t>(startCell.row) * grid.width + startCell.col];
    target.region           = g.regionOfCell[static_cast<size_t>(target.cell.row) * grid.width + target.cell.col];
    if (startRegion_ < 0 || target.region < 0) {
        waypoints_.push_back(b_);
        return;
    }
    grid.updateComponents(g);
    components_ = g.componentBuilds;
    replaceUnreachableGoal(grid, g, startRegion_, target);
    startCell_  = startCell.row * grid.width + startCell.col;
    goalCol_    = target.cell.col;
    goalRow_    = target.cell.row;
    goalCell_   = goalRow_ * grid.width + goalCol_;
    goalRegion_ = target.region;
    goalMoved_  = target.moved;
    startRegions(grid);
}

// ---------------------------------------------------------------------------
// [SECTION] Region stage
// ---------------------------------------------------------------------------

void RouteSearch::startRegions(NavGrid& grid) {
    nextGeneration();
    const NavClassGrid&   g     = grid.classes[class_];
    const NavRegionGraph& graph = grid.searchScratch->classes[g.moveClass].graph;
    if (regionNodes_.size() != graph.rep.size()) {
        regionNodes_.assign(graph.rep.size(), RouteSearchNode{});
        corridor_.assign(graph.rep.size(), 0u);
    }
    const int32_t start   = grid.flatOf(g, startRegion_);
    const NavCell rep     = graph.rep[static_cast<size_t>(start)];
    const NavCell goalRep = graph.rep[static_cast<size_t>(grid.flatOf(g, goalRegion_))];
    open_.clear();
    regionNodes_[static_cast<size_t>(start)] = {0.0f, -1, generation_ * 2u};
    routeOpenPush(open_, octileSteps(rep.col - goalRep.col, rep.row - goalRep.row), start);
    stage_ = Stage::Regions;
}

bool RouteSearch::stepRegions(NavGrid& grid, int32_t budget) {
    const NavClassGrid&   g       = grid.classes[class_];
    const NavRegionGraph& graph   = grid.searchScratch->classes[g.moveClass].graph;
    RouteSearchNode*      nodes   = regionNodes_.data();
    const uint32_t        open    = generation_ * 2u;
    const uint32_t        closed  = open + 1u;
    const int32_t         goal    = grid.flatOf(g, goalRegion_);
    const NavCell         goalRep = graph.rep[static_cast<size_t>(goal)];
    const float           factor[3] = {1.0f, kFordCost, waterCost_};
    bool                  reached   = false;
    while (!open_.empty()) {
        if (grid.expandedNodes >= budget) return false;
        const int32_t    node    = routeOpenPop(open_);
        RouteSearchNode& current = nodes[node];
        if (current.stamp == closed) continue;
        current.stamp = closed;
        ++grid.expandedNodes;
        if (node == goal) {
            reached = true;
            break;
        }
        const float base = current.cost;
        for (int32_t link = graph.firstLink[node], end = graph.firstLink[node + 1]; link < end; ++link) {
            const int32_t    n    = graph.linkFlat[link];
            RouteSearchNode& next = nodes[n];
            if (next.stamp == closed) continue;
            const float cost = base + factor[graph.repCost[n]] * graph.linkDistance[link];
            if (next.stamp != open || cost < next.cost) {
                next = {cost, node, open};
                const NavCell rep = graph.rep[static_cast<size_t>(n)];
                routeOpenPush(open_, cost + octileSteps(rep.col - goalRep.col, rep.row - goalRep.row), n);
            }
        }
    }
    regionPath_.clear();
    if (reached)
        for (int32_t node = goal; node != -1; node = nodes[node].parent) regionPath_.push_back(g.regionOfFlat[node]);
    std::reverse(regionPath_.begin(), regionPath_.end());
    // The corridor: the regions of the plan and every neighbour of each.
    for (const int32_t id : regionPath_) {
        const int32_t flat = grid.flatOf(g, id);
        corridor_[static_cast<size_t>(flat)] = generation_;
        for (int32_t link = graph.firstLink[flat]; link < graph.firstLink[flat + 1]; ++link)
            corridor_[static_cast<size_t>(graph.linkFlat[link])] = generation_;
    }
    startCells(grid);
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Cell stage
// ---------------------------------------------------------------------------

void RouteSearch::startCells(NavGrid& grid) {
    const size_t cells = static_cast<size_t>(grid.width) * static_cast<size_t>(grid.depth);
    if (cellCount_ != cells) {
        cellNodes_.reset(static_cast<RouteSearchNode*>(std::calloc(cells, sizeof(RouteSearchNode))));
        cellCount_ = cellNodes_ ? cells : 0;
    }
    open_.clear();
    if (!cellNodes_) {
        // No memory for the records: the route is the goal itself, as for a goal out of reach.
        finishCells(grid, false);
        return;
    }
    cellNodes_[static_cast<size_t>(startCell_)] = {0.0f, -1, generation_ * 2u};
    const int32_t w = grid.width;
    routeOpenPush(open_, octileSteps(startCell_ % w - goalCol_, startCell_ / w - goalRow_), startCell_);
    stage_ = Stage::Cells;
}

bool RouteSearch::stepCells(NavGrid& grid, int32_t budget) {
    const NavClassGrid& g          = grid.classes[class_];
    RouteSearchNode*    nodes      = cellNodes_.get();
    const uint32_t      open       = generation_ * 2u;
    const uint32_t      closed     = open + 1u;
    const uint32_t      gen        = generation_;
    const uint8_t*      blocked    = g.clearanceBlocked.data();
    const int32_t*      region     = g.regionOfCell.data();
    const int32_t*      first      = g.sectorFirstFlat.data();
    const uint32_t*     corridor   = corridor_.data();
    const uint8_t*      fordAt     = grid.ford.data();
    const uint8_t*      waterAt    = grid.waterDepthClass.data();
    const bool          fordCosts  = g.moveClass == MoveGround || g.moveClass == MoveInfantry;
    const bool          waterCosts = g.moveClass == MoveAmphibious;
    const int32_t       w          = grid.width;
    const int32_t       depth      = grid.depth;
    const float         waterCost  = waterCost_;
    bool                reached    = false;
    while (!open_.empty()) {
        if (grid.expandedNodes >= budget) return false;
        const int32_t    node    = routeOpenPop(open_);
        RouteSearchNode& current = nodes[node];
        if (current.stamp == closed) continue;
        current.stamp = closed;
        ++grid.expandedNodes;
        if (node == goalCell_) {
            reached = true;
            break;
        }
        const int32_t row  = node / w;
        const int32_t col  = node - row * w;
        const float   base = current.cost;
        // As findPath's cell search: a cell first seen blocked or outside the corridor
        // is ruled out with the closed stamp.
        const auto visit = [&](int32_t dx, int32_t dy) {
            const int32_t    n    = node + dy * w + dx;
            RouteSearchNode& next = nodes[n];
            const uint32_t   seen = next.stamp;
            if (seen == closed) return;
            if (seen != open) {
                const int32_t id = region[n];
                if (blocked[n] || id < 0 || corridor[first[id >> 8] + (id & 0xFF)] != gen) {
                    next.stamp = closed;
                    return;
                }
            }
            const bool diagonal = dx != 0 && dy != 0;
            if (diagonal && (blocked[node + dx] || blocked[node + dy * w])) return;
            const float factor = fordCosts && fordAt[n] ? kFordCost : (waterCosts && waterAt[n] ? waterCost : 1.0f);
            const float cost   = base + (diagonal ? kDiagonalStep : 1.0f) * factor;
            if (seen != open || cost < next.cost) {
                next = {cost, node, open};
                routeOpenPush(open_, cost + octileSteps(col + dx - goalCol_, row + dy - goalRow_), n);
            }
        };
        const bool up = row >= 1, down = row < depth - 1, left = col >= 1, right = col < w - 1;
        if (up && left) visit(-1, -1);
        if (up) visit(0, -1);
        if (up && right) visit(1, -1);
        if (left) visit(-1, 0);
        if (right) visit(1, 0);
        if (down && left) visit(-1, 1);
        if (down) visit(0, 1);
        if (down && right) visit(1, 1);
    }
    finishCells(grid, reached);
    return true;
}

void RouteSearch::finishCells(NavGrid& grid, bool reached) {
    const int32_t w = grid.width;
    cellPath_.clear();
    if (reached)
        for (int32_t node = goalCell_; node != -1; node = cellNodes_[static_cast<size_t>(node)].parent)
            cellPath_.push_back(grid.cellCentre({node % w, node / w}));
    std::reverse(cellPath_.begin(), cellPath_.end());
    stage_ = Stage::Done;
    const glm::vec2 end = goalMoved_ ? grid.cellCentre({goalCol_, goalRow_}) : b_;
    if (!reached || cellPath_.size() == 1) {
        waypoints_.push_back(end);
        return;
    }
    cellPath_.front() = a_;
    if (!goalMoved_) cellPath_.back() = b_;
    straighten(grid, cellPath_, moveClass_, waypoints_);
}

// ---------------------------------------------------------------------------
// [SECTION] Advance
// ---------------------------------------------------------------------------

bool RouteSearch::advance(NavGrid& grid, int32_t budget) {
    if (stage_ == Stage::Regions || stage_ == Stage::Cells) {
        // The grid changed since the search began (a building placed or gone): its
        // regions may be numbered anew, so the search starts again on the grid as it is.
        NavClassGrid& g = grid.classes[class_];
        grid.updateComponents(g);
        if (g.componentBuilds != components_) {
            --grid.pathSearches;  // the same search, begun again
            begin(grid, start_, goal_, moveClass_, waterCost_);
        }
    }
    if (stage_ == Stage::Regions && !stepRegions(grid, budget)) return false;
    if (stage_ == Stage::Cells && !stepCells(grid, budget)) return false;
    return stage_ == Stage::Done;
}

}  // namespace bkn
