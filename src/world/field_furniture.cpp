// Field furniture, empty until built.

#include "world/field_furniture.h"

namespace bkn {

std::vector<ClutterInstance> placeFieldFurniture(const Terrain&, const std::vector<float>&, const FarmlandLayout&,
                                                 const RecordList<FieldTypeDef>&, const FarmlandSettings&, int32_t) {
    return {};
}
std::vector<ClutterInstance> placeFarmBoundaries(const Terrain&, const std::vector<float>&, const std::vector<MapFarm>&,
                                                 const FarmlandSettings&, int32_t) {
    return {};
}

}  // namespace bkn
