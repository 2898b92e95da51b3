#pragma once
// Ground pictures generated where a look names no file, and the renderer's
// noise textures.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace bkn {

struct GroundImage {
    int32_t              size = 0;  // pixels a side
    std::vector<uint8_t> pixels;    // RGBA8, rows from the top
    bool                 fromFile = false;
};

// The cloud noise the atmosphere samples: N x N, tiling.
GroundImage makeCloudNoise(int32_t size);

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
