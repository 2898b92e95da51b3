#pragma once
// Ground pictures: the five ground kinds generated from one tiling value
// noise when a look names no file, a look's normal and surface layers at a
// common size, and the renderer's cloud, macro and wave noise pictures.

#include "data/ground_def.h"

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace bkn {

// A square RGBA8 picture, rows from the top.
struct GroundImage {
    int32_t              size = 0;  // pixels a side
    std::vector<uint8_t> pixels;    // size x size x 4 bytes
    bool                 fromFile = false;
};

// Ground kinds in the order of the [Ground] layers (kGroundGrass .. kGroundLedge).
using GroundKind = int32_t;

// Value noise over the unit square that repeats exactly at its edges; 0..1.
float       tileNoise(float x, float y, int32_t baseCells, int32_t octaves, uint32_t seed);
// Colour of a ground kind at a point of the unit square; channels nominally 0..255.
glm::vec3   proceduralGroundColour(int32_t kind, float x, float y);
// The file's picture when it loads, else a 512-pixel generated one; then
// saturation and tint unless they are 1 and white.
GroundImage makeGroundImage(int32_t kind, const std::string& path, float saturation, const glm::vec3& tint);
// The top-left square of a picture file.
bool        loadSquareImage(const std::string& path, GroundImage& image);
// Bilinear with wrap-around to size x size.
GroundImage resampleImage(const GroundImage& image, int32_t size);
// The file at the size, else a flat normal.
GroundImage loadGroundNormal(const std::string& path, int32_t size);
// Occlusion, roughness, height in red, green, blue: the file's with its
// roughness mapped into low..high, else derived from the albedo.
GroundImage loadGroundSurface(const std::string& path, int32_t size, const GroundImage& albedo, float roughnessLow,
                              float roughnessHigh);
// Mean red, green, blue (0..1, as stored) over every seventh pixel.
glm::vec3   meanColour(const GroundImage& image);
const char* groundKindName(int32_t kind);

GroundImage makeCloudNoise(int32_t size);
GroundImage makeMacroNoise(int32_t size);
GroundImage makeWaveTexture(int32_t size);

// The file's picture when it loads, else a generated one; then saturation and tint.
GroundImage makeGroundImage(int32_t kind, const std::string& path, float saturation, const glm::vec3& tint);
GroundImage resampleImage(const GroundImage& image, int32_t size);
GroundImage loadGroundNormal(const std::string& path, int32_t size);
GroundImage loadGroundSurface(const std::string& path, int32_t size, const GroundImage& albedo, float roughnessLow,
                              float roughnessHigh);
glm::vec3   meanColour(const GroundImage& image);
const char* groundKindName(int32_t kind);
GroundImage makeMacroNoise(int32_t size);
GroundImage makeWaveTexture(int32_t size);

}  // namespace bkn
