#pragma once
// What stands round the fields: hedges with their trees, fences and walls along
// the field edges and the drawn farms' outlines, and the props in the fields.

#include <cstdint>
#include <vector>

#include "data/record_list.h"
#include "defs/map_def.h"
#include "terrain/clutter_instance.h"

namespace bkn {

struct Terrain;
struct FarmlandLayout;
struct FieldTypeDef;
struct FarmlandSettings;

std::vector<ClutterInstance> placeFieldFurniture(const Terrain& terrain, const std::vector<float>& reliefLayer,
                                                 const FarmlandLayout& layout,
                                                 const RecordList<FieldTypeDef>& fieldTypes,
                                                 const FarmlandSettings& settings, int32_t seed);
std::vector<ClutterInstance> placeFarmBoundaries(const Terrain& terrain, const std::vector<float>& reliefLayer,
                                                 const std::vector<MapFarm>& farms,
                                                 const FarmlandSettings& settings, int32_t seed);

}  // namespace bkn
