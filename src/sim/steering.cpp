// Steering: turning and speed, path following, look-ahead avoidance.

#include "sim/movement.h"

namespace bkn {

float steerTowards(Transform&, const UnitDef&, glm::vec2, float, float) { return 0.0f; }

glm::vec2 nextPathPoint(const NavGrid&, glm::vec2 position, Path&) { return position; }

bool pathNeedsReplan(const Path&, glm::vec2) { return false; }

float steerWithAvoidance(MovementContext&, Transform&, Unit&, glm::vec2, float, glm::vec2, bool&) { return 0.0f; }

void buildLookAheadGrid(MovementScratch&, float) {}

void weighObstacle(ObstacleWeighing&, const MovementRecord&) {}

glm::vec2 avoidanceDetour(const std::vector<MovementRecord>&, size_t, const UniformGrid&, float, size_t,
                          const UnitDef&, const GameRulesSettings&, glm::vec2 point, glm::vec2, float&, bool&, bool&) {
    return point;
}

}  // namespace bkn
