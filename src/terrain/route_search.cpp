// A path search in steps. Each stage follows findPath's own line by line, so the
// nodes are expanded in the same (f, index) order and the result is the same; what
// differs is where the records live (here, kept between calls) and the test of the
// budget before each expansion.
//
// Index
// [SECTION] Records
// [SECTION] Begin
// [SECTION] Region stage
// [SECTION] Cell stage
// [SECTION] Advance

#include "terrain/route_search.h"

#include "terrain/nav_grid.h"
#include "terrain/nav_grid_local.h"

#include <algorithm>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Records
// ---------------------------------------------------------------------------

// Stamps count in steps of two; the wrap clears every stamp once, as findPath's do.
constexpr uint32_t kRouteGenerationLimit = 2147483392u;

}  // namespace

// One generation serves a whole search, region stage and cell stage alike. Node stamps hold
// generation * 2 or that plus 1, while corridor_ and tileStamp_ hold the generation itself. The
// limit keeps the largest stamp, 2 * 2147483391 + 1 = 4294966783, inside uint32_t.
void RouteSearch::nextGeneration() {
    ++generation_;
    if (generation_ < kRouteGenerationLimit) return;
    // After the wrap small generations are given out again, so a mark left from their first use
    // would read as belonging to the new search. All four stores have to be cleared together.
    for (RouteSearchNode& node : regionNodes_) node.stamp = 0;
    for (const std::unique_ptr<RouteSearchNode[]>& page : pages_)
        for (int32_t i = 0; i < kRoutePageCells; ++i) page[i].stamp = 0;
    std::fill(corridor_.begin(), corridor_.end(), 0u);
    std::fill(tileStamp_.begin(), tileStamp_.end(), 0u);
    // Restarting at 1 keeps 0 free for never seen: the first open stamp is 2 and the first closed
    // stamp is 3.
    generation_ = 1;
}

// The record of a cell; the first look at a tile in this search gives it a page, whose
// stamps from earlier searches read as never seen.
RouteSearchNode& RouteSearch::cellRecord(int32_t col, int32_t row) {
    const uint32_t c = static_cast<uint32_t>(col), r = static_cast<uint32_t>(row);  // never negative
    // With 4 tiles across, column 35 and row 18 fall in tile 1 * 4 + 2 = 6, and the return below
    // picks record 2 * 16 + 3 = 35 of its page.
    const size_t   tile = static_cast<size_t>(r / kRoutePageSide) * static_cast<size_t>(tilesX_) + c / kRoutePageSide;
    if (tileStamp_[tile] != generation_) {
        // The pool grows only when this search has taken every page in it. Growth moves the owning
        // pointers, not the pages, so the entries of tilePage_ and the record references held in
        // stepCells stay valid.
        if (pagesTaken_ == pages_.size()) pages_.push_back(std::make_unique<RouteSearchNode[]>(kRoutePageCells));
        tileStamp_[tile] = generation_;
        tilePage_[tile]  = pages_[pagesTaken_++].get();
    }
    return tilePage_[tile][(r % kRoutePageSide) * kRoutePageSide + c % kRoutePageSide];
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
    // Done is set first, so each early return below leaves a finished search with one waypoint;
    // only startRegions at the end turns it into a running one.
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
    // The build count is read after the update, so advance sees a difference only if the
    // components are built again later.
    components_ = g.componentBuilds;
    // This comes before the goal fields are filled, because target may come back with another cell
    // and region and with moved set; both stages then aim at that cell.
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
    const float firstF = octileSteps(rep.col - goalRep.col, rep.row - goalRep.row);
    open_.begin(firstF);
    regionNodes_[static_cast<size_t>(start)] = {0.0f, -1, generation_ * 2u};
    open_.push(firstF, start);
    stage_ = Stage::Regions;
}

// What must last between calls lies in open_, regionNodes_ and the other members. The locals are
// worked out again on each call, so after a false return the search goes on once the budget has
// room.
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
        // Tested before the pop, so a stop leaves the next node in the list and nothing is lost or
        // expanded twice.
        if (grid.expandedNodes >= budget) return false;
        // A node is pushed again whenever a cheaper way to it turns up, so the list can hold it
        // more than once; the test marks the entries already closed. A negative result means that
        // no node was left.
        const int32_t node = open_.pop([&](int32_t n) { return nodes[n].stamp == closed; });
        if (node < 0) break;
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
            // The distance is weighted by the ground class of the neighbour's representative: a
            // link of length 10 to a region with repCost 2 adds 30 when waterCost_ is 3.
            const float cost = base + factor[graph.repCost[n]] * graph.linkDistance[link];
            if (next.stamp != open || cost < next.cost) {
                next = {cost, node, open};
                const NavCell rep = graph.rep[static_cast<size_t>(n)];
                open_.push(cost + octileSteps(rep.col - goalRep.col, rep.row - goalRep.row), n);
            }
        }
    }
    // If the goal was not reached the path stays empty and no region gets this generation. The
    // cell stage then expands the start cell, rules out its neighbours and ends unreached, so the
    // route is a single waypoint.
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
    // open_ is begun anew for the cells, so this has to wait until the region stage no longer
    // needs the list.
    startCells(grid);
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Cell stage
// ---------------------------------------------------------------------------

void RouteSearch::startCells(NavGrid& grid) {
    // Rounded up: 100 cells need (100 + 15) / 16 = 7 tiles, the last with 4 columns in use.
    const int32_t tilesX = (grid.width + kRoutePageSide - 1) / kRoutePageSide;
    const int32_t tilesY = (grid.depth + kRoutePageSide - 1) / kRoutePageSide;
    const size_t  tiles  = static_cast<size_t>(tilesX) * static_cast<size_t>(tilesY);
    if (tilesX != tilesX_ || tileStamp_.size() != tiles) {
        tilesX_ = tilesX;
        tileStamp_.assign(tiles, 0u);
        tilePage_.assign(tiles, nullptr);
    }
    // Hands every page back to the pool at once. It has to come before the first cellRecord call;
    // no tile carries the new generation yet, so none still claims a page.
    pagesTaken_ = 0;
    const int32_t w = grid.width;
    const float   firstF = octileSteps(startCell_ % w - goalCol_, startCell_ / w - goalRow_);
    open_.begin(firstF);
    cellRecord(startCell_ % w, startCell_ / w) = {0.0f, -1, generation_ * 2u};
    open_.push(firstF, startCell_);
    stage_ = Stage::Cells;
}

bool RouteSearch::stepCells(NavGrid& grid, int32_t budget) {
    const NavClassGrid& g          = grid.classes[class_];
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
        const int32_t node = open_.pop([&](int32_t n) { return cellRecord(n % w, n / w).stamp == closed; });
        if (node < 0) break;
        const int32_t    row     = node / w;
        const int32_t    col     = node - row * w;
        RouteSearchNode& current = cellRecord(col, row);
        if (current.stamp == closed) continue;
        current.stamp = closed;
        ++grid.expandedNodes;
        if (node == goalCell_) {
            reached = true;
            break;
        }
        const float base = current.cost;
        // Off its tile's rim a cell's eight neighbours lie on its own page.
        const int32_t    inCol = col % kRoutePageSide, inRow = row % kRoutePageSide;
        // At column 35, row 18 the page starts 2 * 16 + 3 = 35 records before the current one. On
        // the rim the pointer is null and each neighbour goes through cellRecord, which may take a
        // new page.
        RouteSearchNode* page  = inCol >= 1 && inCol < kRoutePageSide - 1 && inRow >= 1 && inRow < kRoutePageSide - 1
                                     ? &current - (inRow * kRoutePageSide + inCol)
                                     : nullptr;
        // As findPath's cell search: a cell first seen blocked or outside the corridor
        // is ruled out with the closed stamp.
        const auto visit = [&](int32_t dx, int32_t dy) __attribute__((always_inline)) {
            const int32_t    n    = node + dy * w + dx;
            RouteSearchNode& next =
                page ? page[(inRow + dy) * kRoutePageSide + inCol + dx] : cellRecord(col + dx, row + dy);
            const uint32_t   seen = next.stamp;
            if (seen == closed) return;
            // An open stamp proves that the cell has passed these tests, so they are not repeated.
            // A region id keeps its sector above the low 8 bits: id 515 is number 3 of sector 2,
            // flat index first[2] + 3.
            if (seen != open) {
                const int32_t id = region[n];
                if (blocked[n] || id < 0 || corridor[first[id >> 8] + (id & 0xFF)] != gen) {
                    next.stamp = closed;
                    return;
                }
            }
            const bool diagonal = dx != 0 && dy != 0;
            // A diagonal step needs both cells beside it free, so no route cuts a blocked corner.
            // The cell is not closed here, since it may still be entered from another side.
            if (diagonal && (blocked[node + dx] || blocked[node + dy * w])) return;
            // The price is that of the cell entered, not the one left: a straight step into water
            // by an amphibious class costs 3 when waterCost is 3.
            const float factor = fordCosts && fordAt[n] ? kFordCost : (waterCosts && waterAt[n] ? waterCost : 1.0f);
            const float cost   = base + (diagonal ? kDiagonalStep : 1.0f) * factor;
            if (seen != open || cost < next.cost) {
                next = {cost, node, open};
                open_.push(cost + octileSteps(col + dx - goalCol_, row + dy - goalRow_), n);
            }
        };
        // visit has no bounds test of its own; without these flags a step left from column 0 would
        // land on the last cell of the row above.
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
        for (int32_t node = goalCell_; node != -1; node = cellRecord(node % w, node / w).parent)
            cellPath_.push_back(grid.cellCentre({node % w, node / w}));
    std::reverse(cellPath_.begin(), cellPath_.end());
    stage_ = Stage::Done;
    // b_ belongs to the goal as asked for; once that goal was replaced, the route ends at the
    // centre of the new cell instead.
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
    // Idle and Done skip the check: an idle search returns false below, and a finished one keeps
    // its waypoints even if the grid changes.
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
    // A region stage that finishes sets stage_ to Cells, so the next line carries on in the same
    // call with whatever budget is left.
    if (stage_ == Stage::Regions && !stepRegions(grid, budget)) return false;
    if (stage_ == Stage::Cells && !stepCells(grid, budget)) return false;
    return stage_ == Stage::Done;
}

}  // namespace bkn
