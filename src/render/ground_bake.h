#pragma once
// The ground as one colour map for the frames without detail: what of the
// ground's looks stays put between edits (colour, roughness, occlusion,
// hollows, the erosion's tilt), drawn by the full ground program over the map
// seen from straight above, a terrain chunk at a time as chunks come into view,
// and drawn again over the chunks under the rectangle an edit changed. A frame then reads it with two lookups instead of the thirty-odd
// the full program takes, which a software rasteriser pays for every pixel.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bkn {

// Metres on the map, ends exclusive.
struct GroundRect {
    float x0 = 0.0f, z0 = 0.0f, x1 = 0.0f, z1 = 0.0f;
    bool  empty() const { return x1 <= x0 || z1 <= z0; }
};
GroundRect unite(const GroundRect& a, const GroundRect& b);

// Texels of a map, ends exclusive.
struct TexelBox {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool    empty() const { return x1 <= x0 || y1 <= y0; }
};

// The copy of one world-data map the bake was last told of.
struct KeptMap {
    std::vector<uint8_t> bytes;
    int32_t              width = 0, height = 0;
};

// The texels where data differ from the copy (all of them when the size
// changed), rows of width texels of texelBytes each; the copy takes the data.
TexelBox noteChangedTexels(KeptMap& kept, const void* data, size_t texelBytes, int32_t width, int32_t height);

struct GroundBake {
    uint32_t   framebuffer = 0;
    uint32_t   colour = 0;       // RGBA16F: linear colour, roughness
    uint32_t   shade = 0;        // RGBA16F: occlusion with hollow shade, hollow, erosion's tilt x, z
    uint32_t   look = 0;         // R8, unfiltered: the strongest look's index over 8
    uint32_t   depth = 0;        // renderbuffer
    int32_t    size[2] = {0, 0};
    bool       whole = true;     // the whole map waits for the bake
    std::vector<uint8_t> chunkBaked;  // per terrain chunk: baked since the last change under it
    GroundRect dirty;            // else this part of it
    uint64_t   lookKey = 0;      // what the bake read of the looks and the switches
    bool       failed = false;   // the bake's program did not build: frames draw the full ground
    KeptMap    heights, splat, landform, cover, paving, waterLevels, fieldIds, fieldCover, erosion;
};

// Metres a texel of the bake takes on a side: a cell, coarser on maps larger
// than the most texels a side. A software rasteriser runs the full program
// once a texel, so finer would cost seconds a map.
float groundBakeTexelMetres(float cellSize, float mapWidth, float mapDepth);
constexpr int32_t kGroundBakeMostTexels = 1024;
constexpr int32_t kGroundBakeLevel = 2;  // the terrain mesh's level the bake draws: 4 cells a step

}  // namespace bkn
