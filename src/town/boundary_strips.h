#pragma once
// Straight hedge, fence and wall pieces that follow the ground, and sea walls.

#include "town/town_build_context.h"

namespace bkn {

void buildBoundaryStrip(TownBuildContext& context, float x0, float z0, float x1, float z1, float height, float width,
                        const TownMaterial& faces, const TownMaterial& top, float taper);
void buildSeaWall(TownBuildContext& context, float x0, float z0, float x1, float z1, float height);

}  // namespace bkn
