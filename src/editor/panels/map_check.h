#pragma once
// What the Map check found: one row per start and the findings in words.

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

// What the check measures round a start, in metres.
constexpr float kMapCheckSupplyRadius = 250.0f;  // supplies and towns
constexpr float kMapCheckBoatRadius   = 160.0f;  // water ships can sail
// A start below this share of the best start is far behind.
constexpr float kMapCheckBehind = 0.75f;
// A distance at or above this means none.
constexpr float kMapCheckNone = 1e29f;

// From the rows: the best supplies and town income, the nearest-enemy range and
// the findings in words; then ran is set.
void finishMapCheck(MapCheckState& state);

}  // namespace bkn
