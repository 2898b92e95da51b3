// The explosion shared by every caller and the continuous emitters: treatment
// glows, struck animals, signal flares, projectile trails and waterfall mist.

#include "fx/effects.h"

namespace bkn {

void Effects::explode(glm::vec3& /*position*/, float /*size*/, SurfaceClass /*surface*/, bool /*big*/,
                      const Terrain& /*terrain*/) {}

void Effects::emitTreatmentGlow(glm::vec3 /*point*/, float /*radius*/, bool /*infantry*/, float /*dt*/) {}

void Effects::emitAnimalHit(glm::vec3 /*point*/) {}

void Effects::emitFire(glm::vec3 /*point*/, float /*dt*/) {}

void Effects::emitProjectileTrail(glm::vec3 /*point*/, ProjectileKind /*kind*/, float /*dt*/) {}

void Effects::emitWaterfallMist(glm::vec3 /*foot*/, glm::vec2 /*direction*/, float /*width*/, float /*drop*/,
                                float /*dt*/) {}

}  // namespace bkn
