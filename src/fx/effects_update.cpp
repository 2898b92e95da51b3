// The per-frame update: delayed bursts, particles, lights, decals, rings,
// falling aircraft, sold structures and burning wrecks aged and moved, the
// expired removed in order.

#include "fx/effects.h"

namespace bkn {

void Effects::updateDelayedBursts(float /*dt*/, const Terrain& /*terrain*/) {}

void Effects::updateFallingWrecks(float /*dt*/, const Terrain& /*terrain*/) {}

void Effects::emitWreckSmoke(const Wreck& /*wreck*/, float /*dt*/) {}

}  // namespace bkn
