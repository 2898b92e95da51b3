// Boundary strips and sea walls.

#include "town/boundary_strips.h"

namespace bkn {

void buildBoundaryStrip(TownBuildContext&, float, float, float, float, float, float, const TownMaterial&,
                        const TownMaterial&, float) {}
void buildSeaWall(TownBuildContext&, float, float, float, float, float) {}

}  // namespace bkn
