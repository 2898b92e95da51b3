#pragma once
// The supply caches of a new world: laid out beside the starts, in the middle
// and on the ways between, moved to level ground, checked once more on the
// navigation grid and made into entities. The world build runs the four steps.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

class MatchWorld;
struct MapDef;
struct Terrain;

struct CacheSpot {
    float   x      = 0.0f;
    float   z      = 0.0f;
    int32_t amount = 0;
};

struct AvoidDisc {
    float x      = 0.0f;
    float z      = 0.0f;
    float radius = 0.0f;
};

// The caches of a build between its steps.
struct SupplyCachePlan {
    std::vector<CacheSpot>              spots;
    std::vector<std::vector<glm::vec2>> candidates;  // per levelled cache, best first
    bool                                fromMap = false;  // the map's own Cache lines: never moved
};

// Level places near the centre, best first; never empty (the centre alone when none fits).
std::vector<glm::vec2> findLevelSpots(const Terrain& terrain, glm::vec2 centre, const std::vector<AvoidDisc>& avoid);

// Step 1: the map's Cache lines when it gives its starts and lists caches, else the pattern.
SupplyCachePlan layOutSupplyCaches(const MatchWorld& world, const MapDef* map, bool mapGivesStarts);
// Step 2: each generated cache moves to its best level spot, and the ground there is flattened.
void levelSupplyCaches(MatchWorld& world, SupplyCachePlan& plan, const std::vector<AvoidDisc>& townDiscs,
                       int32_t startCount);
// Step 3, on the first navigation grid: true when a cache moved (the grid is then built again).
bool checkSupplyCaches(MatchWorld& world, SupplyCachePlan& plan, const std::vector<uint8_t>& reachable);
// Step 4: one entity with a SupplyPile per cache, on the nearest passable ground.
void createSupplyCaches(MatchWorld& world, const SupplyCachePlan& plan);

}  // namespace bkn
