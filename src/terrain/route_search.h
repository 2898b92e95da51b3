#pragma once
// A path search in steps: the search findPath makes (sector regions, the corridor's
// cells, the straightening), stopped once the grid's count of expanded nodes reaches
// a budget and taken up again from the same place on a later call. Run to its end it
// gives what findPath gives, with the same nodes expanded, wherever it was stopped.
// Its working memory is its own, so other searches may run between two steps.

#include "data/move_class.h"
#include "terrain/open_list.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct NavGrid;

// A stamp of an earlier search reads as a node never seen, so records need no clearing.
struct RouteSearchNode {
    float    cost   = 0.0f;
    int32_t  parent = 0;  // read only once the node is stamped
    uint32_t stamp  = 0;  // 2g open, 2g + 1 closed (or ruled out) in search g
};

// Cell records come in pages of 16 x 16 cells.
constexpr int32_t kRoutePageSide  = 16;
constexpr int32_t kRoutePageCells = kRoutePageSide * kRoutePageSide;

class RouteSearch {
public:
    enum class Stage : uint8_t { Idle, Regions, Cells, Done };

    // Starts a search (counted in the grid's pathSearches). The cases findPath answers
    // without expanding a node are done at once.
    void begin(NavGrid& grid, glm::vec2 start, glm::vec2 goal, MoveClass moveClass, float waterCost);
    // Expands nodes while the grid's expandedNodes is below the budget; true once done.
    bool advance(NavGrid& grid, int32_t budget);
    bool                          done() const { return stage_ == Stage::Done; }
    Stage                         stage() const { return stage_; }
    const std::vector<glm::vec2>& waypoints() const { return waypoints_; }
    void                          clear() { stage_ = Stage::Idle; }

private:
    void startRegions(NavGrid& grid);
    bool stepRegions(NavGrid& grid, int32_t budget);
    void startCells(NavGrid& grid);
    bool stepCells(NavGrid& grid, int32_t budget);
    void finishCells(NavGrid& grid, bool reached);
    void nextGeneration();
    RouteSearchNode& cellRecord(int32_t col, int32_t row);

    Stage                        stage_ = Stage::Idle;
    glm::vec2                    start_{0.0f}, goal_{0.0f};
    glm::vec2                    a_{0.0f}, b_{0.0f};  // start and goal on passable ground
    MoveClass                    moveClass_   = MoveGround;
    float                        waterCost_   = 3.0f;
    int                          class_       = 0;  // resolved class
    int32_t                      startRegion_ = -1;
    int32_t                      startCell_ = 0, goalCell_ = 0, goalCol_ = 0, goalRow_ = 0;
    int32_t                      goalRegion_  = -1;
    bool                         goalMoved_   = false;
    uint32_t                     components_  = 0;  // the class's componentBuilds when the search began
    uint32_t                     generation_  = 0;
    std::vector<RouteSearchNode> regionNodes_;      // per flat region
    std::vector<uint32_t>        corridor_;         // per flat region: the generation that took it in
    // Per cell, in pages handed to the tiles a search touches: a record per map cell would
    // fault in fresh memory wherever each new route goes, where the pages are used again.
    std::vector<std::unique_ptr<RouteSearchNode[]>> pages_;         // at fixed addresses while in use
    size_t                                          pagesTaken_ = 0;  // by the current search
    int32_t                                         tilesX_     = 0;
    std::vector<uint32_t>                           tileStamp_;     // the generation that gave the tile its page
    std::vector<RouteSearchNode*>                   tilePage_;
    OpenBuckets                  open_;             // of the running stage
    std::vector<int32_t>         regionPath_;
    std::vector<glm::vec2>       cellPath_;
    std::vector<glm::vec2>       waypoints_;
};

}  // namespace bkn
