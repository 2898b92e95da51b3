// The order paths of the local player's selected units.

#include "fx/world_lines.h"

namespace bkn {

float   orderPathFade(int32_t) { return 0.0f; }
int32_t orderLegPieces(float) { return 0; }
void    drawOrderPaths(const OverlayView&, float) {}

}  // namespace bkn
