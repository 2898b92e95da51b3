#pragma once
// A computer seat's base building and unit buying.

#include "data/unit_def.h"
#include "ecs/registry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct AiContext;
struct BuildingDef;
struct FactionDef;
struct Perception;
struct Sighting;
class MatchWorld;
class Rules;

// A rectangle kept free for a larger structure: centre and half-extents (m).
struct SiteRect {
    glm::vec2 centre     = glm::vec2(0.0f);
    glm::vec2 halfExtent = glm::vec2(0.0f);
};

struct EconomyPlanner {
    int32_t                               dockyardReachesEnemy = -1;  // 1 yes, 0 no, -1 undecided
    int32_t                               shipyardReachesEnemy = -1;
    uint64_t                              nextHarbourCheck     = 0;
    std::map<const BuildingDef*, uint64_t> placementCooldowns;  // looked up only, never walked
    std::vector<UnitShare>                fieldedArmyTypes;
    uint64_t                              siteSearches = 0;  // findBuildSite calls, for the benchmark

    // ---- base building (economy_planner.cpp)
    // The stage: rally points, harbours, workers, a structure, the army.
    void think(AiContext& context, Perception& perception, int32_t waveSize);
    // The seat must not choose the definition now.
    bool isBlocked(const AiContext& context, const BuildingDef& def) const;
    void checkHarbours(AiContext& context);

    // ---- unit production (unit_production.cpp)
    // Builders, then harvesters, from the budget.
    void buyWorkers(AiContext& context, const Perception& perception, int64_t& budget);
    // Some army type of a complete factory the seat has none of; adds the fielded ones.
    bool armyTypeUnfielded(AiContext& context);
    // The army: at most one unit per kind of production structure.
    void buyArmy(AiContext& context, const Perception& perception, int64_t& budget);
};

// The available definition of the role (a BuildingRole, or 100 for anti-air) with the lowest Cost.
const BuildingDef*               cheapestBuildingOfRole(const Rules& rules, const FactionDef* faction, int32_t role);
// The seat's structures of the role, complete or not.
int32_t                          countStructuresOfRole(const MatchWorld& world, int32_t seat, int32_t role);
// The same; role 100 counts the seat's anti-air structures.
int32_t                          countOwnStructuresOfRole(const EconomyPlanner& planner, const AiContext& context,
                                                          int32_t role);
const std::vector<BuildingDef*>& buildPlanFor(const Rules& rules, const FactionDef* faction);
// Power made less power used, with the Power of the seat's unfinished structures.
int32_t                          powerBalance(const AiContext& context);
// The nearest acceptable site on a 4 m grid between the radii; none when there is none.
std::optional<glm::vec2>         findBuildSite(AiContext& context, const BuildingDef& def, glm::vec2 centre,
                                               float innerRadius, float outerRadius,
                                               std::optional<glm::vec2> preferred, std::optional<glm::vec2> reach,
                                               const std::optional<SiteRect>& reserved);
// findBuildSite, then a PlaceBuilding command there; false when no site.
bool                             placeBuilding(AiContext& context, const BuildingDef& def, glm::vec2 centre,
                                               float innerRadius, float outerRadius,
                                               std::optional<glm::vec2> preferred, std::optional<glm::vec2> reach,
                                               const std::optional<SiteRect>& reserved);

// A QueueUnit command; the Cost comes off the budget.
void    queueUnit(AiContext& context, int64_t& budget, const UnitDef& def);
int32_t wantedHarvesters(const AiContext& context);
// 0.3..3: how the definition fares against the enemies seen lately, over the average army unit.
float   counterBuildFactor(const Rules& rules, const Perception& perception, const UnitDef& def);
// The mean damage multiplier of the definition's weapons over the sightings.
float   weaponEffectiveness(const std::map<Entity, Sighting>& sightings, const UnitDef& def);

}  // namespace bkn
