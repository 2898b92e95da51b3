/*
 * Cuts an inset outline into rows along its longest edge and each row into cells, dropping the
 * small ones and drawing a crop by weight for the rest. Equal outline, types, settings and seed
 * give equal fields in the same order.
 */
#pragma once
// A drawn farm's outline filled with fields, and the polygon cuts it uses.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "base/geometry.h"
#include "data/record_list.h"
#include "world/farmland.h"

namespace bkn {

std::vector<FarmlandField> layOutFarmFields(const std::vector<MapPoint>& outline,
                                            const RecordList<FieldTypeDef>& fieldTypes,
                                            const FarmlandSettings& settings, uint32_t seed);
std::vector<MapPoint> insetPolygon(const std::vector<MapPoint>& points, float distance);
std::vector<MapPoint> clipPolygonSlab(const std::vector<MapPoint>& points, glm::vec2 axis, float low, float high);
std::vector<MapPoint> clipPolygonHalfPlane(const std::vector<MapPoint>& points, glm::vec2 axis, float offset,
                                           float sign);

}  // namespace bkn
