// Capsules of units, separation of overlapping bodies and supply caches.

#include "sim/movement.h"

namespace bkn {

Capsule footprintSegment(const UnitDef&, glm::vec2 position, float) { return Capsule{.centre = position}; }

SegmentPoints closestPointsOfSegments(const Capsule& a, const Capsule& b) { return {a.centre, b.centre}; }

void UniformGrid::separateBodies(std::vector<BodyRecord>&, float, uint64_t) {}

void UniformGrid::pushOutOfCaches(std::vector<BodyRecord>&, const Registry&, float, float) const {}

void separateUnits(MovementContext&) {}

}  // namespace bkn
