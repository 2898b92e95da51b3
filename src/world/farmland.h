#pragma once
// The farmland of a map: its fields laid out from the map's Field lines, its
// drawn farms and its Fields paint, and the two 1 m grids the ground and grass
// programs read.

#include <cstdint>
#include <vector>

#include "base/geometry.h"
#include "data/record_list.h"
#include "defs/map_def.h"

namespace bkn {

struct Terrain;
struct CoverWeights;
struct FieldTypeDef;
struct FarmlandSettings;
struct WorldRect;

// One laid-out field; also how the map's own fields enter the layout.
struct FarmlandField {
    float                 x = 0.0f;  // centre
    float                 z = 0.0f;
    float                 halfLength = 0.0f;  // along (cos angle, sin angle)
    float                 halfWidth = 0.0f;
    float                 angle = 0.0f;  // radians
    uint8_t               crop = 0;       // index in the [Field] list
    uint8_t               variation = 0;  // shade 0..255
    uint8_t               trackPlus = 0;  // a track along the side at +half width
    uint8_t               trackMinus = 0;
    float                 clipMinX = 0.0f;  // cut to this box; none unless clipMaxX > clipMinX
    float                 clipMinZ = 0.0f;
    float                 clipMaxX = 0.0f;
    float                 clipMaxZ = 0.0f;
    std::vector<MapPoint> shape;  // three or more points replace the rectangle
};

struct FarmlandLayout {
    std::vector<FarmlandField> fields;
    int32_t                    texels = 0;  // N: both grids are N x N texels of 1 m
    std::vector<uint8_t>       ids;         // RGBA8 per texel: crop + 1, row angle, variation, track
    std::vector<uint8_t>       cover;       // per texel, 0..255
    int32_t                    candidates = 0;
    int32_t                    outsideRegions = 0;
    int32_t                    unsuitable = 0;
    int32_t                    infilled = 0;

    // The cover byte of the texel over 255; 0 outside the grid.
    float coverAt(float x, float z) const;
    // The texel's track byte is not zero; false outside the grid.
    bool isTrackAt(float x, float z) const;
};

// What the editor keeps between farmland builds.
struct FarmlandCache {
    bool                 valid = false;
    bool                 gridsKept = false;  // the fixed-fields flag the grids were made with
    uint64_t             madeFrom = 0;       // hash of what the grids read besides the ground
    std::vector<uint8_t> coverNinths;      // N x N: the cover weight times 9
    std::vector<uint8_t> suitability;      // N x N, raw: 1 where farmable
    float                dirtyMinX = 1e30f, dirtyMinZ = 1e30f, dirtyMaxX = -1e30f, dirtyMaxZ = -1e30f;
    // Set by the caller: since the last layout only the ground in the dirty box changed.
    bool                 groundOnly = false;
    // Set by the layout: groundOnly, and the grids came out as they were, so the
    // last layout stands; the layout returned is then empty.
    bool                 unchanged = false;
};

// Everything the layout reads.
struct FarmlandInputs {
    const Terrain&                   terrain;
    const std::vector<CoverWeights>& groundCover;  // per vertex
    const RecordList<FieldTypeDef>&  fieldTypes;
    const FarmlandSettings&          settings;
    const std::vector<WorldRect>&    keepOut;
    const std::vector<MapPoint>&     starts;
    int32_t                          seed = 0;
    const std::vector<MapFarm>&      farms;
    const std::vector<FarmlandField>& fixedFields;
    FarmlandCache*                   cache = nullptr;  // the editor's, or none
};

FarmlandLayout layOutFarmland(const FarmlandInputs& inputs);

}  // namespace bkn
