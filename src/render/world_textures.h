#pragma once
// The map's data as textures the world programs sample: their GL names, sizes
// and scales, and the crops' looks. Held by the renderer; filled by its
// world-data setters. 0 = no texture.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace bkn {

struct CropLook {
    glm::vec3 colour{0.5f};      // display-encoded
    glm::vec3 rowColour{0.4f};   // display-encoded
    float     rows[4] = {0.75f, 0.0f, 0.0f, 0.0f};  // spacing m, contrast, dirt photo (1) or grass (0), detail
    float     tramlines[2] = {0.0f, 0.0f};          // spacing m (0 = none), darkness
    glm::vec3 bladeColour{0.5f};  // display-encoded
    float     bladeHeight = 1.0f;
    float     bladeDensity = 1.0f;  // share of tufts that stand
    float     rowRelief = 0.0f;     // 0..1
    float     passWidth = 0.0f;     // metres, 0 = none
    float     passShade = 0.0f;
};

// The aerial picture's texture as the driver holds it: every level down to 1 x 1,
// the base first, level i being max(1, width >> i) x max(1, height >> i) sRGB RGBA8 texels.
struct AerialLevels {
    int32_t                           width = 0;
    int32_t                           height = 0;
    std::vector<std::vector<uint8_t>> levels;
};

// Levels of a full chain of a width x height texture.
int32_t aerialLevelCount(int32_t width, int32_t height);

struct WorldTextures {
    uint32_t height = 0;            // R32F metres, vertex grid
    int32_t  heightTexels[2] = {0, 0};
    float    cellSize = 2.0f;       // metres per cell
    uint32_t splat = 0;             // RGBA8 grass, dirt, rock, mud
    uint32_t landform = 0;          // RGBA8 ledge, wetness, channel, hollow
    uint32_t cover = 0;             // RGBA8 woods, thicket
    int32_t  groundTexels[2] = {1, 1};
    uint32_t pave = 0;              // RGBA8 concrete, tarmac, ford, damage
    bool     pavingAny = false;     // some texel of the paving holds something
    uint32_t erosion = 0;           // R32F change of height
    float    erosionMetres[2] = {0.0f, 0.0f};  // 0 = no erosion
    float    erosionStep[2] = {0.0f, 0.0f};
    uint32_t fieldIds = 0;
    uint32_t fieldCover = 0;
    float    fieldTexels = 1.0f;
    float    fieldMetres = 1.0f;
    bool     fieldsGiven = false;   // field textures of a map, not the neutral stand-ins
    uint32_t aerial = 0;
    float    aerialMetres[2] = {0.0f, 0.0f};   // 0 = no picture
    glm::vec3 aerialMean{0.5f, 0.5f, 0.5f};   // linear
    uint32_t waterLevels = 0;
    int32_t  waterLevelTexels[2] = {1, 1};
    uint32_t outerGround = 0;
    float    outerBox[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // origin x, z, extent x, z; 0 = none
    int32_t  fogTexels[2] = {0, 0};  // size of the renderer's fog-of-war texture
    uint32_t grassMask = 0;
    uint32_t wear = 0;
    int32_t  wearSize = 0;          // cells a side
    float    wearCellSize = 0.0f;
    std::vector<CropLook> cropLooks;  // crop type t is element t - 1
};

}  // namespace bkn
