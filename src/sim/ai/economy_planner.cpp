// A computer seat's base building: what to build next and where.

#include "sim/ai/computer_player.h"

#include "data/rules.h"
#include "sim/match_world.h"

namespace bkn {

void EconomyPlanner::think(AiContext&, Perception&, int32_t) {}

bool EconomyPlanner::isBlocked(const AiContext&, const BuildingDef&) const { return true; }

void EconomyPlanner::checkHarbours(AiContext&) {}

const BuildingDef* cheapestBuildingOfRole(const Rules&, const FactionDef*, int32_t) { return nullptr; }

int32_t countStructuresOfRole(const MatchWorld&, int32_t, int32_t) { return 0; }

int32_t countOwnStructuresOfRole(const EconomyPlanner&, const AiContext&, int32_t) { return 0; }

const std::vector<BuildingDef*>& buildPlanFor(const Rules& rules, const FactionDef*) { return rules.ai.BuildPlan; }

int32_t powerBalance(const AiContext&) { return 0; }

std::optional<glm::vec2> findBuildSite(AiContext&, const BuildingDef&, glm::vec2, float, float,
                                       std::optional<glm::vec2>, std::optional<glm::vec2>,
                                       const std::optional<SiteRect>&) {
    return std::nullopt;
}

bool placeBuilding(AiContext&, const BuildingDef&, glm::vec2, float, float, std::optional<glm::vec2>,
                   std::optional<glm::vec2>, const std::optional<SiteRect>&) {
    return false;
}

}  // namespace bkn
