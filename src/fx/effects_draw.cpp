// The effects handed to the renderer once a frame: models of wrecks, falling
// aircraft and sold structures, effect lights, rings, marks, decals, sprites
// and debris boxes.

#include "fx/effects.h"

namespace bkn {

void Effects::draw(Renderer& /*renderer*/, const Terrain& /*terrain*/) const {}

}  // namespace bkn
