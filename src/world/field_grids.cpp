// The field grids: painting the fields' cell masks, spreading the ids, laying
// the farm tracks, and the grass mask and minimap picture made from them.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Fields into the grids
//   [SECTION] Spreading the ids
//   [SECTION] Farm tracks
//   [SECTION] Grass mask and minimap

#include "world/field_grids.h"

#include <algorithm>
#include <cmath>

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/scenery_defs.h"
#include "data/wildlife_defs.h"
#include "terrain/ground_cover.h"
#include "terrain/terrain.h"
#include "world/polygon.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

// The row angle byte spans this half turn (a hair under pi, so pi itself stays 255).
constexpr float kRowAngleSpan = 3.1415925f;

// Columns or rows lo..hi of a box, held to the grid; empty (first > last) for a box
// off the grid or made of NaN.
struct FieldTexelSpan {
    // The default is an empty span, so a loop from first to last does no passes.
    int32_t first = 0;
    int32_t last = -1;
};

// Truncation takes in the texel that holds each bound: on a wide enough grid, 12.7 to 15.2 gives
// 12..15. A span may hold a texel too many, so callers still test each texel centre.
FieldTexelSpan fieldTexelSpan(float lo, float hi, int32_t n) {
    return {std::max(0, truncateHeld(lo)), std::min(n - 1, truncateHeld(hi))};
}

// v held to 0..hi; NaN gives 0.
float heldBelow(float v, float hi) { return v > 0.0f ? (v < hi ? v : hi) : 0.0f; }

// Eases from 0 at lo to 1 at hi, flat at both ends; lo and hi must differ, or the division fails.
// With 0.3 and 0.7, a v of 0.4 gives t = 0.25 and a result of about 0.156.
float coverSmoothStep(float lo, float hi, float v) {
    const float t = clampUnit((v - lo) / (hi - lo));
    return t * t * (3.0f - 2.0f * t);
}

// A colour or weight value truncated into a byte: held to 0..255, NaN gives 0.
uint8_t colourByte(float v) { return v >= 0.0f ? (v < 255.0f ? uint8_t(int32_t(v)) : uint8_t(255)) : uint8_t(0); }

// Rows look the same from either end, so angles half a turn apart fold to one value. fmod keeps
// the sign of its input, hence the step up by pi: -pi/4 becomes 3pi/4.
float foldRowAngle(float angle) {
    float a = std::fmod(angle, kPi);
    if (a < 0.0f) a += kPi;
    return a;
}

// The raster read bilinearly at fractional cell (rx, rz), cells off the edge repeating the edge.
float sampleFieldRaster(const FieldRaster& raster, float rx, float rz) {
    const float   x = heldBelow(rx, float(raster.along - 1)), z = heldBelow(rz, float(raster.across - 1));
    // Stopping two short of the count keeps i0 + 1 inside the raster: with 5 cells, x = 4 gives i0
    // = 3 and a fraction of 1, which reads cell 4. A raster one cell wide would give -1, so it is
    // held to 0 and i1 falls on the same cell.
    const int32_t i0 = std::max(0, std::min(int32_t(x), raster.along - 2));
    const int32_t j0 = std::max(0, std::min(int32_t(z), raster.across - 2));
    const int32_t i1 = std::min(i0 + 1, raster.along - 1), j1 = std::min(j0 + 1, raster.across - 1);
    const float   fx = clampUnit(x - float(i0)), fz = clampUnit(z - float(j0));
    const auto    cell = [&raster](int32_t i, int32_t j) {
        return raster.cells[size_t(i) + size_t(j) * size_t(raster.along)] != 0 ? 1.0f : 0.0f;
    };
    const float near = cell(i0, j0) + (cell(i1, j0) - cell(i0, j0)) * fx;
    const float far = cell(i0, j1) + (cell(i1, j1) - cell(i0, j1)) * fx;
    return near + (far - near) * fz;
}

}  // namespace

// Painting and tracks both encode angles here, so their bytes agree. An angle of pi/4 gives 63.75,
// stored as 64.
uint8_t rowAngleByte(float angle) {
    return uint8_t(std::clamp(roundToInt(255.0f * foldRowAngle(angle) / kRowAngleSpan), 0, 255));
}

//-----------------------------------------------------------------------------
// [SECTION] Fields into the grids
//-----------------------------------------------------------------------------

void paintFieldIntoGrids(FarmlandLayout& layout, const FieldPaintSpec& spec, const FarmlandField& field,
                         const FieldRaster& raster) {
    // The size tests come first because the loops below index these arrays without checks. Holding
    // n to 0 stops a negative count from turning into a huge size_t.
    const int32_t n = layout.texels;
    const size_t  texels = size_t(std::max(n, 0)) * size_t(std::max(n, 0));
    if (n <= 0 || layout.cover.size() != texels || layout.ids.size() != texels * 4 ||
        spec.coverNinths.size() != texels)
        return;
    if (raster.along <= 0 || raster.across <= 0 || raster.cells.size() != size_t(raster.along) * size_t(raster.across))
        return;

    const float c = detCos(field.angle), s = detSin(field.angle);
    // A clip box with no width in x means the field is not clipped, and the whole map is used
    // instead.
    const bool  clipped = field.clipMaxX > field.clipMinX;
    const float minX = clipped ? field.clipMinX : 0.0f, minZ = clipped ? field.clipMinZ : 0.0f;
    const float maxX = clipped ? field.clipMaxX : spec.mapWidth, maxZ = clipped ? field.clipMaxZ : spec.mapDepth;
    const bool  shaped = field.shape.size() >= 3;
    const float hl = field.halfLength, hw = field.halfWidth;
    // Half extents of the upright box round the turned rectangle, plus a metre for the soft edge.
    // At angle 0, with half length 50 and half width 20, they are 51 and 21.
    const float ex = 1.0f + hw * std::fabs(s) + hl * std::fabs(c);
    const float ez = 1.0f + hw * std::fabs(c) + hl * std::fabs(s);
    const FieldTexelSpan cols = fieldTexelSpan(field.x - ex, field.x + ex, n), rows = fieldTexelSpan(field.z - ez, field.z + ez, n);
    // The crop is stored one up so that 0 can mean no field; crop 0 becomes 1, and the minimap
    // takes the one off again.
    const uint8_t crop = uint8_t(field.crop + 1), angle = rowAngleByte(field.angle);

    for (int32_t j = rows.first; j <= rows.last; ++j) {
        const float pz = float(j) + 0.5f;
        if (pz < minZ || pz > maxZ) continue;
        for (int32_t i = cols.first; i <= cols.last; ++i) {
            const float px = float(i) + 0.5f;
            if (px < minX || px > maxX) continue;
            // Turns the offset from the field's centre into the field's own axes: u runs along the
            // rows, v across them.
            const float u = c * (px - field.x) + s * (pz - field.z);
            const float v = c * (pz - field.z) - s * (px - field.x);
            // Half a metre outside its edge a field covers nothing, whatever its mask says.
            const float box = std::max(std::fabs(v) - hw, std::fabs(u) - hl);
            if (!shaped && !(box < 0.5f)) continue;
            // Raster cells are two metres wide and start at the field's corner, so with half
            // length 50, u = 0 reads column 25. The smooth step narrows the blur between filled
            // and empty cells: samples up to 0.3 count as empty, from 0.7 as full.
            const float r = coverSmoothStep(0.3f, 0.7f, sampleFieldRaster(raster, (u + hl) * 0.5f, (v + hw) * 0.5f));
            if (!(r > 0.0f)) continue;
            // The distance is negative inside. Cover fades across one metre centred on the edge:
            // full half a metre inside, half on the edge, none half a metre outside.
            const float sd = shaped ? polygonSignedDistance(field.shape, {px, pz}) : box;
            const size_t  t = size_t(i) + size_t(j) * size_t(n);
            const float   weight = float(spec.coverNinths[t]) / 9.0f;
            // On the edge itself, with a full mask and nine ninths, this is 127.5, cut to 127.
            const int32_t value = truncateToInt(r * clampUnit(0.5f - sd) * weight * 255.0f);
            // Where fields overlap, the stronger cover takes the texel and a tie stays with the
            // field painted first. A value of 0 never gets past this test, so a texel without
            // cover gets no ids from here. Cover and ids must be written together, or they would
            // describe different fields.
            if (value <= int32_t(layout.cover[t])) continue;
            layout.cover[t] = uint8_t(std::min(value, 255));
            // Bytes 0 to 2 hold crop, row angle and variation; byte 3 is left for the track
            // distance.
            layout.ids[t * 4 + 0] = crop;
            layout.ids[t * 4 + 1] = angle;
            layout.ids[t * 4 + 2] = field.variation;
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Spreading the ids
//-----------------------------------------------------------------------------

void dilateFieldIds(FarmlandLayout& layout) {
    // One call spreads the ids by one texel and leaves cover as it was. It also copies the angle
    // byte, so running it after layFarmTracks would replace the angle of a track texel that has no
    // crop but lies beside a field.
    const int32_t n = layout.texels;
    const size_t  side = size_t(std::max(n, 0));
    if (n <= 0 || layout.ids.size() != side * side * 4 || layout.cover.size() != side * side) return;
    // Each texel reads its neighbours as they were before the pass: the row above
    // and this row come from copies, the row below is not written yet.
    const size_t         rowBytes = side * 4;
    std::vector<uint8_t> above(rowBytes), current(rowBytes);
    constexpr int32_t    kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (int32_t j = 0; j < n; ++j) {
        uint8_t* row = layout.ids.data() + size_t(j) * rowBytes;
        std::copy(row, row + rowBytes, current.begin());
        const uint8_t* below = j + 1 < n ? row + rowBytes : nullptr;
        for (int32_t i = 0; i < n; ++i) {
            if (current[size_t(i) * 4] != 0) continue;
            // Most empty texels have no field round them at all.
            if (i > 0 && i + 1 < n && j > 0 && below != nullptr) {
                // Tests just the crop bytes of the eight neighbours. Texels on the grid's border
                // skip this shortcut and go through the bounds-checked loop.
                const size_t at = size_t(i) * 4;
                if ((above[at - 4] | above[at] | above[at + 4] | current[at - 4] | current[at + 4] | below[at - 4] |
                     below[at] | below[at + 4]) == 0)
                    continue;
            }
            // Starting at 0 with a strict comparison means a neighbour needs some cover to be
            // copied, and among equals the first in kOffsets wins.
            int32_t best = 0;
            const uint8_t* from = nullptr;
            for (const auto& o : kOffsets) {
                const int32_t ni = i + o[0], nj = j + o[1];
                if (ni < 0 || nj < 0 || ni >= n || nj >= n) continue;
                const uint8_t* id = o[1] < 0   ? &above[size_t(ni) * 4]
                                    : o[1] == 0 ? &current[size_t(ni) * 4]
                                                : &layout.ids[(size_t(ni) + size_t(nj) * side) * 4];
                // Cover can be read in place, since this pass does not change it.
                const int32_t cover = layout.cover[size_t(ni) + size_t(nj) * side];
                if (id[0] != 0 && cover > best) {
                    best = cover;
                    from = id;
                }
            }
            // Three bytes are copied, not four, so a track distance in byte 3 survives.
            if (from != nullptr) std::copy(from, from + 3, row + size_t(i) * 4);
        }
        // The untouched copy of this row becomes the row above for the next pass; the other buffer
        // is refilled at the top of the loop.
        above.swap(current);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Farm tracks
//-----------------------------------------------------------------------------

void layFarmTracks(FarmlandLayout& layout, const std::vector<uint8_t>& suitability, float margin, float trackWidth) {
    const int32_t n = layout.texels;
    const size_t  side = size_t(std::max(n, 0));
    if (n <= 0 || !(trackWidth > 0.0f) || layout.ids.size() != side * side * 4 || suitability.size() != side * side)
        return;
    const float half = trackWidth * 0.5f;
    for (const FarmlandField& field : layout.fields) {
        // Fields with a drawn outline get no tracks, as the strips below follow the sides of a
        // rectangle.
        if (field.shape.size() >= 3) continue;
        const float   c = detCos(field.angle), s = detSin(field.angle);
        const uint8_t g = rowAngleByte(field.angle);
        // The renderer reads the across direction from the folded angle; a field
        // turned the other way round records its distances mirrored.
        const float   k = detCos(foldRowAngle(field.angle) - field.angle) < 0.0f ? -1.0f : 1.0f;
        // The strip runs past both ends of the field by the margin.
        const float   reach = field.halfLength + margin;
        const float   ex = 1.0f + half * std::fabs(s) + reach * std::fabs(c);
        const float   ez = 1.0f + half * std::fabs(c) + reach * std::fabs(s);
        for (const float sign : {1.0f, -1.0f}) {
            if ((sign > 0.0f ? field.trackPlus : field.trackMinus) == 0) continue;
            // The centre line lies halfway across the margin: with half width 20 and margin 6 it
            // is 23 metres from the field's centre, on the side given by sign.
            const float     offset = sign * (margin * 0.5f + field.halfWidth);
            const float     qx = field.x - s * offset, qz = field.z + c * offset;
            const FieldTexelSpan cols = fieldTexelSpan(qx - ex, qx + ex, n), rows = fieldTexelSpan(qz - ez, qz + ez, n);
            for (int32_t j = rows.first; j <= rows.last; ++j) {
                const float pz = float(j) + 0.5f;
                for (int32_t i = cols.first; i <= cols.last; ++i) {
                    const float px = float(i) + 0.5f;
                    const float w = c * (pz - qz) - s * (px - qx);
                    const float along = std::fabs(s * (pz - qz) + c * (px - qx));
                    const size_t t = size_t(i) + size_t(j) * side;
                    // Written as negated tests so that a NaN distance is skipped too. Texels with
                    // suitability 0 carry no track.
                    if (!(std::fabs(w) <= half) || !(along <= reach) || suitability[t] == 0) continue;
                    // Signed distance from the centre line, 70 steps to the metre around 128: one
                    // metre gives 198 or 58. Beyond about 1.8 metres it stays at the limit. The
                    // low limit is 1 because 0 means no track.
                    const int32_t value = std::clamp(truncateToInt(128.0f + 70.0f * w * k), 1, 255);
                    uint8_t&      a = layout.ids[t * 4 + 3];
                    // The centre of one track wins over the edge of another.
                    if (a != 0 && std::abs(value - 128) >= std::abs(int32_t(a) - 128)) continue;
                    a = uint8_t(value);
                    // The angle must go with the distance just stored, so it replaces a crop's row
                    // angle where the track crosses a painted texel. Crop and variation stay.
                    layout.ids[t * 4 + 1] = g;
                }
            }
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Grass mask and minimap
//-----------------------------------------------------------------------------

void raiseGrassMask(const FarmlandLayout& layout, const Terrain& terrain, std::vector<uint8_t>& grassMask) {
    if (grassMask.empty() || layout.texels <= 0) return;
    const size_t columns = size_t(terrain.width) + 1;
    // The smaller count guards both arrays when the mask and the terrain differ in size.
    const size_t count = std::min(grassMask.size(), size_t(std::max(terrain.vertexCount(), 0)));
    for (size_t v = 0; v < count; ++v) {
        const float x = float(int32_t(v % columns)) * terrain.cellSize;
        const float z = float(int32_t(v / columns)) * terrain.cellSize;
        const float cover = layout.coverAt(x, z);
        // Taking the larger value means fields can raise the mask but not lower it; a cover of 0.5
        // lifts a vertex to at least 127.
        if (cover > 0.0f) grassMask[v] = std::max(grassMask[v], colourByte(cover * 255.0f));
    }
}

void tintMinimap(const FarmlandLayout& layout, const Terrain& terrain, const RecordList<FieldTypeDef>& fieldTypes,
                 const MinimapTintSpec& spec, std::vector<uint8_t>& rgba) {
    // The bounds are inclusive vertices, so width and depth name the last column and row.
    tintMinimap(layout, terrain, fieldTypes, spec, rgba, {0, 0}, {terrain.width, terrain.depth});
}

// Blends over the colours already in rgba, so a second run on the same vertices tints them again;
// redrawing a region needs its base colours restored first. Alpha is not touched.
void tintMinimap(const FarmlandLayout& layout, const Terrain& terrain, const RecordList<FieldTypeDef>& fieldTypes,
                 const MinimapTintSpec& spec, std::vector<uint8_t>& rgba, VertexCoord first, VertexCoord last) {
    first = {std::max(first.col, 0), std::max(first.row, 0)};
    last = {std::min(last.col, terrain.width), std::min(last.row, terrain.depth)};
    const size_t vertices = size_t(std::max(terrain.vertexCount(), 0));
    if (rgba.size() != vertices * 4) return;
    // If one of the ground arrays has the wrong size, fields are still painted but the ground
    // between them keeps its colour.
    const bool ground = spec.groundCover.size() == vertices && spec.landform.size() == vertices * 4 &&
                        spec.coverMap.size() == vertices * 4;
    const int32_t           n = layout.texels;
    const int32_t           columns = terrain.width + 1;
    const glm::vec3         woodsColour(46.0f, 64.0f, 36.0f);
    const LandformSettings& look = spec.landformLook;
    for (int32_t row = first.row; row <= last.row; ++row) {
        const float z = float(row) * terrain.cellSize;
        size_t      v = size_t(row) * size_t(columns) + size_t(first.col);
        for (int32_t col = first.col; col <= last.col; ++col, ++v) {
            const float x = float(col) * terrain.cellSize;
            uint8_t*    pixel = &rgba[v * 4];
            const float cover = layout.coverAt(x, z);
            if (cover > 0.0f) {
                // Texels are one metre wide, so the position is the index. A vertex on the far
                // edge, such as x = 256 on 256 texels, is held to texel 255.
                const size_t t = size_t(std::min(n - 1, int32_t(x))) + size_t(std::min(n - 1, int32_t(z))) * size_t(n);
                const int32_t r = layout.ids[t * 4];
                // Cover without a known crop leaves the pixel as it is, with no ground tint
                // either.
                if (r == 0 || size_t(r - 1) >= fieldTypes.size()) continue;
                const glm::vec3& colour = fieldTypes[size_t(r - 1)].Color;
                for (int32_t k = 0; k < 3; ++k)
                    pixel[k] = colourByte((1.0f - cover) * float(pixel[k]) + colour[k] * 255.0f * cover);
                continue;
            }
            if (!ground) continue;
            const uint8_t*      landform = &spec.landform[v * 4];
            const CoverWeights& weights = spec.groundCover[v];
            const float wet = float(landform[1]) / 255.0f;
            // Byte 3 is signed around 127.5, and just the lower half dries: 96 gives about 0.54,
            // and 69 or less gives the full 1. Wetness takes dryness away, down to none at full
            // wet.
            const float dry = clampUnit(-(float(landform[3]) / 127.5f - 1.0f) * 2.2f) * look.DryAmount * (1.0f - wet);
            const float grass = (1.0f - weights.ledge) * weights.grass;
            // The cover byte counts from 0.2 and is full at 0.8, so 51 gives 0 and 204 gives 0.85.
            // That cap lets some ground colour show through the densest woods.
            const float woods =
                0.85f * coverSmoothStep(0.0f, 1.0f, clampUnit((float(spec.coverMap[v * 4]) / 255.0f - 0.2f) / 0.6f));
            for (int32_t k = 0; k < 3; ++k) {
                // The tints act in proportion to grass, so bare ground has a factor of 1. With
                // full grass, no wet, dry 0.5 and a tint of 1.2, the factor is 1.1.
                const float factor = 1.0f - grass + grass * (1.0f - dry + dry * look.DryTint[k]) *
                                                        (1.0f - 0.85f * wet + 0.85f * wet * look.WetTint[k]);
                // woodsColour is already on the 0..255 scale, unlike the field colours, which are
                // multiplied by 255 above.
                pixel[k] = colourByte((1.0f - woods) * float(pixel[k]) * factor + woods * woodsColour[k]);
            }
        }
    }
}

}  // namespace bkn
