#pragma once
// The two 1 m field grids the ground and grass programs read: each field's
// cell mask painted into the id and cover grids, the ids spread one texel
// past the fields, the farm tracks, and what the Game derives from the grids
// (the grass mask and the minimap picture).
//
// Id texel (RGBA8): R crop + 1 (0 none), G the row angle folded into [0, pi)
// over pi times 255, B the field's shade, A a farm track: 128 + 70 x the
// signed distance across the track from its centre line (0 none).

#include <cstdint>
#include <vector>

#include "terrain/terrain.h"
#include "world/farmland.h"

namespace bkn {

struct Terrain;
struct CoverWeights;
struct LandformSettings;

// A field's cell mask: cells 2 m apart over its rectangle, along index fastest;
// cell (i, j) sits at (2i - half length, 2j - half width) from the centre.
struct FieldRaster {
    int32_t              along = 0;
    int32_t              across = 0;
    std::vector<uint8_t> cells;       // 1 = part of the field
    int32_t              filled = 0;  // cells taken
};

// What painting a field reads besides the field: the layout's cover weights and the map's extent.
struct FieldPaintSpec {
    const std::vector<uint8_t>& coverNinths;  // N x N: the cover weight times 9
    float                     mapWidth = 0.0f;
    float                     mapDepth = 0.0f;
};

// The row angle byte of a field at this angle: one value for a and a - pi.
uint8_t rowAngleByte(float angle);

// Paints the field where it covers more than what is there (the later field wins only so).
void paintFieldIntoGrids(FarmlandLayout& layout, const FieldPaintSpec& spec, const FarmlandField& field,
                         const FieldRaster& raster);
// Every texel without a field takes the crop, angle and shade of its neighbour with the
// greatest cover; cover and tracks stay.
void dilateFieldIds(FarmlandLayout& layout);
// The farm tracks down the middle of the gaps beside the fields that have them,
// where the ground is farmable (raw suitability not 0).
void layFarmTracks(FarmlandLayout& layout, const std::vector<uint8_t>& suitability, float margin, float trackWidth);

// The grass weight per vertex raised to the field cover under it.
void raiseGrassMask(const FarmlandLayout& layout, const Terrain& terrain, std::vector<uint8_t>& grassMask);

// What the minimap tint reads per terrain vertex besides the layout; lists of
// another size leave the ground outside the fields as it is.
struct MinimapTintSpec {
    const std::vector<CoverWeights>& groundCover;  // per vertex
    const std::vector<uint8_t>&      landform;     // four bytes per vertex
    const std::vector<uint8_t>&      coverMap;     // four bytes per vertex
    const LandformSettings&          landformLook;
};

// The minimap picture (RGBA8 per terrain vertex) tinted in place: fields with
// their crop's colour, the rest by dryness, wetness and woods.
void tintMinimap(const FarmlandLayout& layout, const Terrain& terrain, const RecordList<FieldTypeDef>& fieldTypes,
                 const MinimapTintSpec& spec, std::vector<uint8_t>& rgba);
// The same for the vertices of rows and columns first..last (inclusive, held to the grid).
void tintMinimap(const FarmlandLayout& layout, const Terrain& terrain, const RecordList<FieldTypeDef>& fieldTypes,
                 const MinimapTintSpec& spec, std::vector<uint8_t>& rgba, VertexCoord first, VertexCoord last);

}  // namespace bkn
