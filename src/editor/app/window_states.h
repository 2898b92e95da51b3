#pragma once
// What the whole-map windows keep between frames: the Map check's results and
// the Map panel's settings for the whole run.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct MapCheckRow {
    glm::vec2 position{0.0f};        // m, in the live world
    bool      reached       = false;  // in the ground area start 1 can reach
    bool      boats         = false;  // water ships can sail within 160 m
    float     nearestEnemy  = 1e30f;  // m along the shortest complete ground path; 1e30 none
    float     farthestEnemy = 0.0f;   // m
    int32_t   caches        = 0;      // supply piles within 250 m
    int64_t   supplies      = 0;      // their supplies added up
    int64_t   townIncome    = 0;      // $ a minute of the towns within reach
};

// Every field but windowOpen starts again with each run.
struct MapCheckState {
    bool                     ran = false;
    std::vector<MapCheckRow> rows;
    std::vector<std::string> findings;
    int64_t                  bestSupplies     = 0;
    int64_t                  bestTownIncome   = 0;
    float                    nearestEnemyLow  = 1e30f;
    float                    nearestEnemyHigh = 0.0f;
    bool                     windowOpen       = false;
};

// The Map panel's values kept across maps.
struct MapPanelState {
    float   waterStep       = 1.0f;  // m, the "By" of Raise and Lower the water
    int32_t districts       = -1;    // the last district count; -1 not counted yet
    int32_t districtIncome  = 0;     // $ a minute, all of them together
    size_t  countedOutside  = 0;     // town buildings outside every zone when counted
};

}  // namespace bkn
