// Target search, the engagement test and lines of fire.

#include "sim/target_search.h"

#include "sim/components.h"

namespace bkn {

void TargetGrid::gatherCandidates(std::vector<ScoredTarget>& out, glm::vec2, float, const WeaponMount&,
                                  int32_t) const {
    out.clear();
}

bool SolidGrid::boxContains(glm::vec3, float, Entity, Entity) const { return false; }

bool SolidGrid::isInside(glm::vec3, Entity, Entity, int32_t) const { return false; }

void buildTargetGrid(TargetGrid&, const Registry&, const Rules&, float) {}

void buildSolidGrid(SolidGrid&, const Registry&, const NavGrid&, float) {}

float targetScore(const Registry&, const Rules&, const WeaponDef&, glm::vec3, Entity) { return 0.0f; }

bool isValidAttackTarget(const Registry&, Entity, int32_t) { return false; }

bool isValidAutoTarget(const Registry&, Entity, int32_t) { return false; }

glm::vec3 mountPoint(const Transform& t, const WeaponMount&, float) { return {t.x, t.y, t.z}; }

bool surfacePictureSees(const Registry&, int32_t, Entity, glm::vec3) { return false; }

bool lineOfFireClear(const Terrain&, const SolidGrid&, glm::vec3, glm::vec3, Entity, Entity, int32_t) {
    return true;
}

bool canEngage(const Registry&, const Terrain&, const SolidGrid&, const VisibilityGrids&, int32_t, Entity,
               const Transform&, const WeaponMount&, Entity) {
    return false;
}

TargetChoice chooseTarget(const Registry&, const Terrain&, const SolidGrid&, const VisibilityGrids&,
                          const TargetGrid&, Entity, const Transform&, const WeaponMount&, int32_t) {
    return {};
}

}  // namespace bkn
