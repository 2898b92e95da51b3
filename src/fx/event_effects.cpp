// The effects of the simulation's events: muzzle flashes, impacts, deaths,
// collapsing town buildings, sales and fallen bridges.

#include "fx/effects.h"

namespace bkn {

void Effects::update(const MatchEvent& /*event*/, const Terrain& /*terrain*/, bool /*prone*/) {}

void Effects::emitMuzzleFlash(glm::vec3 /*position*/, glm::vec3 /*direction*/, ProjectileKind /*kind*/,
                              const Terrain& /*terrain*/) {}

void Effects::emitBulletHit(glm::vec3 /*position*/, SurfaceClass /*surface*/) {}

void Effects::emitSuperweaponHit(glm::vec3 /*position*/, float /*radius*/, const Terrain& /*terrain*/) {}

void Effects::addWreck(glm::vec3 /*position*/, float /*heading*/, const ModelDef* /*model*/, int32_t /*seat*/,
                       const Terrain& /*terrain*/, float /*turretYaw*/, float /*rotorSpin*/) {}

}  // namespace bkn
