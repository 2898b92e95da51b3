#pragma once
// Where units of each movement class may stand and go: per-cell layers built
// from the terrain, occupancy and the infantry barrier mask, the sector regions
// and components on top of them, and the searches and reachability queries.
//
// The methods live in several sources, one job each:
//   nav_grid.cpp       build, classification, refresh, cell queries
//   nav_regions.cpp    sector regions, border links, components
//   nav_reach.cpp      nearest passable point, reachability, costs, masks
//   path_search.cpp    straight lines, region and cell A*, findPath
//   nav_occupancy.cpp  footprints, occupancy masks, the dynamic block mask
// and the searches' working types sit in nav_grid_local.h.

#include "data/move_class.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct BuildingDef;
struct Terrain;

// What the grid is built with: the rules' values, passed in by whoever builds it.
struct NavBuildSettings {
    float groundClearance    = 0.0f;  // metres: the rules' maxLandUnitClearance
    float deepWaterClearance = 0.0f;  // metres: the rules' maxDeepWaterClearance
    float fordDepth          = 1.0f;  // metres: the rules' FordDepth (same default)
    int   threads            = 0;     // worker threads of the build; 0: every core (same result)
};

struct NavCell {
    int32_t col = 0;
    int32_t row = 0;
};

struct NavRegion {
    NavCell              rep;         // region cell nearest the mean of its cells
    std::vector<int32_t> neighbours;  // region ids of other sectors, each once
};

struct NavSearchScratch;  // the searches' working memory (nav_grid_local.h)

// Owns the searches' working memory; copies with the grid, so a copy searches alike.
class NavScratch {
public:
    NavScratch();
    ~NavScratch();
    NavScratch(const NavScratch& other);
    NavScratch(NavScratch&& other);  // the moved-from grid keeps an empty scratch
    NavScratch& operator=(const NavScratch& other);
    NavScratch& operator=(NavScratch&& other);
    NavSearchScratch* operator->() const { return scratch_.get(); }
    NavSearchScratch& operator*() const { return *scratch_; }

private:
    std::unique_ptr<NavSearchScratch> scratch_;
};

struct NavClassGrid {
    uint8_t                             moveClass       = 0;
    int32_t                             clearanceRadius = 0;  // cells
    std::vector<uint8_t>                terrainBlocked;
    std::vector<uint8_t>                blocked;           // terrain, occupancy or (class 4) mask
    std::vector<uint8_t>                clearanceBlocked;  // blocked grown by the clearance: what queries read
    int32_t                             passableCount   = 0;  // cells with terrainBlocked 0
    std::vector<int32_t>                regionOfCell;      // (sector << 8) | index, or -1
    std::vector<std::vector<NavRegion>> sectorRegions;
    bool                                componentsDirty = true;
    uint32_t                            componentBuilds = 0;  // times the components were rebuilt: a stepped search checks it
    std::vector<int32_t>                sectorFirstFlat;   // per sector, plus one
    std::vector<int32_t>                componentOfFlat;
    std::vector<int32_t>                regionOfFlat;
};

constexpr int32_t kNavSectorSize = 16;

// Calls of NavGrid::nearestPassable and NavGrid::canReach made on one thread,
// for benchmarks to read.
struct NavQueryCounts {
    uint64_t nearestPassable = 0;
    uint64_t canReach        = 0;
};
NavQueryCounts& navQueryCounts();  // the calling thread's

struct NavGrid {
    int32_t                 width        = 0;
    int32_t                 depth        = 0;
    float                   cellSize     = 2.0f;
    int32_t                 maxClearance = 0;
    int32_t                 sectorsX     = 0;
    int32_t                 sectorsY     = 0;
    NavClassGrid            classes[kMoveClassCount];
    std::vector<uint8_t>    waterDepthClass;  // 0 dry, 1 shallow, 2 deep (3 m or more)
    std::vector<uint8_t>    ford;
    std::vector<int16_t>    occupancy;        // footprints covering the cell
    std::vector<uint8_t>    dynamicMask;      // class 4's barriers, or empty
    bool                    class4Enabled = false;
    int32_t                 buildCount    = 0;
    NavScratch              searchScratch;    // per-node records, corridor marks, heap: the searches' own
    uint32_t                searchGeneration = 0;
    int32_t                 expandedNodes    = 0;  // closed search nodes; the world zeroes it per tick
    uint64_t                pathSearches     = 0;  // findPath calls since the grid was made
    NavBuildSettings        settings;                 // as last built; rebuilds of rectangles reuse them

    // ---- build and classification (nav_grid.cpp)
    void build(const Terrain& terrain, const NavBuildSettings& buildSettings);
    void classifyCell(const Terrain& terrain, int32_t col, int32_t row);
    void rebuildRect(const Terrain& terrain, NavCell minCell, NavCell maxCell);
    void refreshRect(NavCell minCell, NavCell maxCell, bool class4Only);

    // ---- cell queries (nav_grid.cpp)
    bool                isBlocked(NavCell cell, MoveClass moveClass) const;
    bool                blockedAt(glm::vec2 point, MoveClass moveClass) const;
    NavCell             cellOf(glm::vec2 point) const;
    glm::vec2           cellCentre(NavCell cell) const;
    int                 resolveClass(MoveClass moveClass) const;  // class 4 reads class 0 until it is enabled
    const NavClassGrid& classGrid(MoveClass moveClass) const { return classes[resolveClass(moveClass)]; }
    bool                inGrid(int32_t col, int32_t row) const { return col >= 0 && row >= 0 && col < width && row < depth; }
    bool                passable(const NavClassGrid& g, int32_t col, int32_t row) const;
    // Outside the grid, or blocked in the class's grid without the clearance margin.
    bool                cellBlocked(NavCell cell, MoveClass moveClass) const;
    // The cell under the point lies in the grid and is a ford cell.
    bool                isFordCellAt(glm::vec2 point) const;
    // Class 4 is enabled and its dynamic block mask marks the cell.
    bool                maskBlocks(NavCell cell) const;

    // ---- sector regions and components (nav_regions.cpp)
    void rebuildSectors(NavCell minCell, NavCell maxCell, bool class4Only);
    void labelSectorRegions(NavClassGrid& g, int32_t sector);
    void linkBorderCell(NavClassGrid& g, int32_t sector, NavCell cell);
    void updateComponents(NavClassGrid& g);
    int32_t flatOf(const NavClassGrid& g, int32_t regionId) const;

    // ---- reachability (nav_reach.cpp)
    // Each call is counted on the calling thread (navQueryCounts).
    glm::vec2 nearestPassable(glm::vec2 point, MoveClass moveClass) const;
    bool      canReach(glm::vec2 from, glm::vec2 to, float snapDistance, MoveClass moveClass);
    // canReach on the bare terrain: footprints, barriers and the clearance margin left out;
    // both points must lie closer than the snap distance to open ground.
    bool      canReachOverTerrain(glm::vec2 from, glm::vec2 to, float snapDistance, MoveClass moveClass) const;
    void      travelCostsFrom(std::vector<int32_t>& costs, glm::vec2 point, MoveClass moveClass) const;
    void      reachableMask(std::vector<uint8_t>& mask, const std::vector<glm::vec2>& points, MoveClass moveClass) const;
    void      findCutOffPockets(std::vector<uint8_t>& mask, const std::vector<glm::vec2>& points) const;

    // ---- path search (path_search.cpp)
    // `partial`, when given, is set when the path stops short of the goal: unreachable, or the plan cut.
    void findPath(std::vector<glm::vec2>& waypoints, glm::vec2 start, glm::vec2 goal, MoveClass moveClass,
                  bool* partial = nullptr, float waterCost = 3.0f);
    bool straightLineClear(glm::vec2 a, glm::vec2 b, MoveClass moveClass) const;
    void searchRegions(std::vector<int32_t>& regionPath, NavClassGrid& g, int32_t startRegion, int32_t goalRegion,
                       float waterCost);
    bool searchCells(NavClassGrid& g, NavCell startCell, NavCell goalCell, std::vector<glm::vec2>& points,
                     float waterCost);

    // ---- occupancy and dynamic blocks (nav_occupancy.cpp)
    void stampFootprint(const BuildingDef& def, glm::vec2 position, float heading, int delta);
    // No occupied cell under the building's footprint at centre and heading
    // (footprint.cpp, beside the footprint box it tests).
    bool isFootprintFree(const BuildingDef& def, glm::vec2 centre, float heading) const;
    void addOccupancyRect(glm::vec2 centre, glm::vec2 size, int delta);
    void addOccupancyRotated(glm::vec2 centre, glm::vec2 size, float heading, int delta, float margin);
    void addOccupancyMask(const std::vector<uint8_t>& mask);
    void releaseCells(const std::vector<int32_t>& cells);
    void swapBlockMask(const std::vector<uint8_t>& oldMask, const std::vector<uint8_t>& newMask);
    void setDynamicBlocks(const std::vector<uint8_t>& mask);
    bool isCellOccupied(NavCell cell) const;
};

// Octile distance in cells between two cells.
float octileDistance(NavCell a, NavCell b);

}  // namespace bkn
