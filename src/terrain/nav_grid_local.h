#pragma once
// Working memory of the navigation searches, kept out of the grid's interface:
// the per-node search records, the region graph laid out flat for the region
// search, the corridor marks and the reused heap and path buffers.

#include "terrain/nav_grid.h"
#include "terrain/open_list.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct SearchNode {
    float    cost   = 0.0f;
    int32_t  parent = -1;
    uint32_t stamp  = 0;  // 2g open, 2g + 1 closed (or, for a cell, ruled out) in search g; else unseen
};

// What entering a cell costs, as an index into the search's table of factors.
enum NavCostKind : uint8_t { CostPlain = 0, CostFord = 1, CostWater = 2 };

// One class's region graph by flat index, rebuilt with its component labels.
struct NavRegionGraph {
    std::vector<NavCell> rep;           // representative cell
    std::vector<uint8_t> repCost;       // NavCostKind of the representative cell
    std::vector<int32_t> firstLink;     // per flat region plus one: where its links start
    std::vector<int32_t> linkFlat;      // neighbour flat indices in neighbour-list order
    std::vector<float>   linkDistance;  // octile distance between the two representative cells
};

struct NavClassScratch {
    NavRegionGraph          graph;
    std::vector<SearchNode> regionSearch;     // per flat region
    std::vector<uint32_t>   corridorMark;     // per flat region: the search that took it into its corridor
    std::vector<int32_t>    componentFirst;   // per component label (its first flat), plus one
    std::vector<int32_t>    componentFlats;   // the flats of each component in flat order, from componentFirst
};

struct NavSearchScratch {
    NavClassScratch         classes[kMoveClassCount];
    std::vector<SearchNode> cellSearch;  // per cell, sized on first use
    OpenBuckets             open;        // open list of the running search
    std::vector<int32_t>    regionPath;
    std::vector<glm::vec2>  cellPath;
};

// Wading is slow: a ground unit takes a ford only when the dry detour is 2.5 times longer.
constexpr float kFordCost     = 2.5f;
constexpr float kDiagonalStep = 1.4142135f;  // sqrt(2) as a float

// The goal of one path search: where the cell search heads, and whether that is still
// the point the caller asked for.
struct PathGoal {
    NavCell cell;
    int32_t region = -1;
    bool    moved  = false;  // unreachable: replaced by the nearest reachable cell
    bool    cut    = false;  // the plan was cut at kPartialRegions
};

// An unreachable goal becomes the cell of the start's component nearest to it.
void replaceUnreachableGoal(const NavGrid& grid, const NavClassGrid& g, int32_t startRegion, PathGoal& goal);
// The cell path cut into the fewest straight legs, anchored at each emitted point.
void straighten(const NavGrid& grid, const std::vector<glm::vec2>& path, MoveClass moveClass,
                std::vector<glm::vec2>& waypoints);

// Octile distance from column and row differences; the one formula of every search.
inline float octileSteps(int32_t dc, int32_t dr) {
    dc = std::abs(dc);
    dr = std::abs(dr);
    const int32_t lo = dc < dr ? dc : dr, hi = dc < dr ? dr : dc;
    return static_cast<float>(lo) * 0.41421354f + static_cast<float>(hi);
}

// Cost kind of entering a cell for a resolved class: fords slow the ground classes,
// water the amphibious one (at the caller's price).
inline NavCostKind cellCostKind(const NavGrid& grid, int resolvedClass, size_t cell) {
    if (grid.ford[cell] && (resolvedClass == MoveGround || resolvedClass == MoveInfantry)) return CostFord;
    if (resolvedClass == MoveAmphibious && grid.waterDepthClass[cell] != 0) return CostWater;
    return CostPlain;
}

// Rows per band of the grid's parallel passes: a sector's height, so that a band of
// the region passes is one row of sectors.
constexpr int32_t kNavBandRows = kNavSectorSize;
// Passes over fewer rows (footprints, brush strokes) run on the calling thread:
// starting threads would cost more than the work.
constexpr int32_t kNavParallelRows = 8 * kNavSectorSize;

// Threads for a pass over that many rows: the build's setting, or one for small passes.
inline int navThreadsFor(const NavGrid& grid, int32_t rows) {
    return rows >= kNavParallelRows ? grid.settings.threads : 1;
}

// The classes a refresh works on, in class order: class 4 only while it has layers of
// its own, and with the class-4-only flag nothing else. Returns how many.
inline int32_t refreshedClasses(const NavGrid& grid, bool class4Only, int (&out)[kMoveClassCount]) {
    int32_t count = 0;
    for (int k = 0; k < kMoveClassCount; ++k) {
        if (k == MoveInfantry && !grid.class4Enabled) continue;
        if (class4Only && k != MoveInfantry) continue;
        out[count++] = k;
    }
    return count;
}

// Builds one class's flat region graph (after its component labels are current).
void buildRegionGraph(const NavGrid& grid, const NavClassGrid& g, NavRegionGraph& graph);

}  // namespace bkn
