// Farm refill, empty until built.

#include "world/farm_refill.h"

namespace bkn {

std::vector<FarmlandField> layOutFarmFields(const std::vector<MapPoint>&, const RecordList<FieldTypeDef>&,
                                            const FarmlandSettings&, uint32_t) {
    return {};
}
std::vector<MapPoint> insetPolygon(const std::vector<MapPoint>& points, float) { return points; }
std::vector<MapPoint> clipPolygonSlab(const std::vector<MapPoint>&, glm::vec2, float, float) { return {}; }
std::vector<MapPoint> clipPolygonHalfPlane(const std::vector<MapPoint>&, glm::vec2, float, float) { return {}; }

}  // namespace bkn
