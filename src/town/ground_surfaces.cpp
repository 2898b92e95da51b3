// Ground surfaces and polygon routines.

#include "town/ground_surfaces.h"

namespace bkn {

void layGroundSurface(TownBuildContext&, float, float, float, float, float, const TownMaterial&, glm::vec2, bool, bool,
                      bool) {}
std::vector<std::array<MapPoint, 3>> triangulatePolygon(const std::vector<MapPoint>&) { return {}; }
std::vector<MapPoint> clipToRect(const std::vector<MapPoint>&, MapPoint, MapPoint) { return {}; }
std::vector<int32_t>  gridSteps(int32_t, int32_t) { return {}; }

}  // namespace bkn
