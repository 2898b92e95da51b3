#pragma once
// What stands round the fields: hedges with their trees, fences and walls along
// the field edges and the drawn farms' outlines, and the props in the fields.

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "data/record_list.h"
#include "defs/map_def.h"
#include "terrain/clutter_instance.h"

namespace bkn {

struct Terrain;
struct FarmlandLayout;
struct FieldTypeDef;
struct FarmlandSettings;

// Cells of one size that are taken: a point claims its cell only when neither
// that cell nor one of the eight around it is taken yet. It keeps a hedge or a
// fence that two neighbouring fields share from being built twice.
class SpacingGrid {
public:
    explicit SpacingGrid(float cellSize) : size(cellSize) {}
    // False when the cell of (x, z) or a neighbour is taken; else takes it.
    bool claim(float x, float z);

private:
    float                        size;
    std::unordered_set<uint64_t> taken;  // cell x in the high half, cell z in the low
};

// Hedges, fences and walls along the edges of the laid-out fields, and the
// crop types' props inside them; every instance stands on its field's texels.
std::vector<ClutterInstance> placeFieldFurniture(const Terrain& terrain, const std::vector<float>& reliefLayer,
                                                 const FarmlandLayout& layout,
                                                 const RecordList<FieldTypeDef>& fieldTypes,
                                                 const FarmlandSettings& settings, int32_t seed);
// Hedges, fences and walls along the outlines of the map's drawn farms, with a
// gate in the middle of each farm's longest edge.
std::vector<ClutterInstance> placeFarmBoundaries(const Terrain& terrain, const std::vector<float>& reliefLayer,
                                                 const std::vector<MapFarm>& farms,
                                                 const FarmlandSettings& settings, int32_t seed);

}  // namespace bkn
