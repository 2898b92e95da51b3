#pragma once
// The working parts of the farmland layout: the context its steps share, the
// candidate zones cut into strips of fields, the fields' 2 m cell masks, and
// the infill of painted farmland that the zones left empty.
//
// Random draws are xorshift32 steps (13, 17, 5) giving (state & 0xFFFFFF) / 16777215;
// every state is hashed from the scenery seed and a grid, farm or field index.

#include <cstdint>
#include <vector>

#include "data/record_list.h"
#include "data/wildlife_defs.h"
#include "world/farmland.h"
#include "world/field_grids.h"
#include "world/polygon.h"

namespace bkn {

struct Terrain;
struct CoverWeights;

// A candidate cut into fields: a square of the zone grid or a drawn farm.
struct FieldZone {
    float                        x = 0.0f;  // centre
    float                        z = 0.0f;
    float                        halfLength = 0.0f;
    float                        halfWidth = 0.0f;
    float                        angle = 0.0f;
    float                        clipMinX = 0.0f;
    float                        clipMinZ = 0.0f;
    float                        clipMaxX = 0.0f;
    float                        clipMaxZ = 0.0f;
    const std::vector<MapPoint>* outline = nullptr;  // the drawn farm's, or none
    int32_t                      id = 0;
    uint8_t                      generated = 0;  // 1: a zone-grid square
};

// What the steps of one layout share. Its fields are painted into the grids as
// they are laid out, so only one cell mask is held at a time.
struct FarmlandContext {
    FarmlandContext(const Terrain& ground, const std::vector<CoverWeights>& cover,
                    const RecordList<FieldTypeDef>& crops, FarmlandLayout& out)
        : terrain(ground), groundCover(cover), fieldTypes(crops), layout(out) {}

    const Terrain&                   terrain;
    const std::vector<CoverWeights>& groundCover;  // per vertex
    const RecordList<FieldTypeDef>&  fieldTypes;
    FarmlandSettings                 settings;  // held to sizes that bound every loop
    uint32_t                         seed = 0;
    int32_t                          n = 0;  // texels a side, 1 m each
    float                            mapWidth = 0.0f;
    float                            mapDepth = 0.0f;
    std::vector<uint8_t>             suitability;   // raw: 1 where farmable
    std::vector<uint8_t>             coverNinths;   // the cover weight times 9: 0..9 per texel
    std::vector<uint8_t>             texelMarks;    // per texel: the blocked and farm-mask bits below
    std::vector<Polygon>             farms;         // the drawn farms' outlines, in map order
    std::vector<uint8_t>             paintPeak;     // per vertex: the highest of the paints fields avoid
    bool                             farmRegions = false;
    bool                             fixedFields = false;
    float                            weightSum = 0.0f;  // of the crop weights held at 0 or more
    FarmlandLayout&                  layout;
};

// Bits of FarmlandContext::texelMarks: inside a keep-out box or a start's clearance,
// inside a drawn farm.
constexpr uint8_t kBlockedTexel = 1;
constexpr uint8_t kFarmMaskTexel = 2;

// One xorshift32 step and its draw in 0..1.
float nextFarmDraw(uint32_t& state);
// The 32-bit hash mix shared by the farmland's hashes.
uint32_t farmHashMix(uint32_t h);
// The random state of zone-grid cell (row j, column k) under this seed key.
uint32_t zoneGridState(int32_t j, int32_t k, uint32_t key);
// A zone's field angle from its random state: mostly along or across the map, else any.
float drawZoneAngle(uint32_t& state);
// The crop a draw in 0..1 picks by the crops' weights.
uint8_t pickCrop(const FarmlandContext& context, float draw);

// The cover weight (0..1 in ninths) of the texel holding (x, z); 0 outside the grid.
float sampleCoverWeight(const FarmlandContext& context, float x, float z);

// The per-vertex read isFarmableTexel needs: the highest of the avoided paints.
void prepareFarmableReads(FarmlandContext& context);
// The texel centre (x, z) may carry a field.
bool isFarmableTexel(const FarmlandContext& context, float x, float z, size_t texel);
// The raw suitability over the texel box, then the cover weight there: the raw
// value eroded by one texel and averaged over the 3 x 3 around it.
void computeSuitability(FarmlandContext& context, int32_t firstColumn, int32_t lastColumn, int32_t firstRow,
                        int32_t lastRow);

// Appends the laid-out field and paints its cell mask into the grids.
void addLaidOutField(FarmlandContext& context, const FarmlandField& field, const FieldRaster& raster);

// Cuts the zone into strips of fields and lays out those the ground takes; counts the candidates.
void splitZoneIntoFields(FarmlandContext& context, const FieldZone& zone, uint32_t& state);
FieldRaster rasterizeZoneField(const FarmlandContext& context, const FarmlandField& field, const FieldZone& zone);
FieldRaster rasterizeFixedField(const FarmlandContext& context, const FarmlandField& field);
// Sets the texels within Margin of the field's rectangle.
void markFieldFootprint(const FarmlandContext& context, std::vector<uint8_t>& occupancy, const FarmlandField& field);
// Grows extra fields into the well-suited ground that no field holds yet.
void infillFarmland(FarmlandContext& context);

}  // namespace bkn
