#pragma once
// A path search in steps: the search findPath makes (sector regions, the corridor's
// cells, the straightening), stopped once the grid's count of expanded nodes reaches
// a budget and taken up again from the same place on a later call. Run to its end it
// gives what findPath gives, with the same nodes expanded, wherever it was stopped.
// Its working memory is its own, so other searches may run between two steps.

#include "data/move_class.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct NavGrid;

// All zero bits are a node never seen, so the per-cell records can come from calloc.
struct RouteSearchNode {
    float    cost   = 0.0f;
    int32_t  parent = 0;  // read only once the node is stamped
    uint32_t stamp  = 0;  // 2g open, 2g + 1 closed (or ruled out) in search g
};

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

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
    // Per cell, zeroed pages from calloc: the whole map's records would cost a page
    // fault each if written at once, and a search touches only its corridor's.
    std::unique_ptr<RouteSearchNode[], FreeDeleter> cellNodes_;
    size_t                                          cellCount_ = 0;
    std::vector<uint64_t>        open_;             // min-heap of (f, index) keys
    std::vector<int32_t>         regionPath_;
    std::vector<glm::vec2>       cellPath_;
    std::vector<glm::vec2>       waypoints_;
};

}  // namespace bkn
