#pragma once
// The numbers the world passes derive on the processor before they draw:
// atmosphere uniforms, the sun's shadow square, the grass grid, the
// precipitation box, the ground-look table and the world-data size checks.
// Pure functions, so they are tested without a context.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bkn {

// [SECTION] Atmosphere
struct AtmosphereInputs {
    float     hazeStart = 120.0f;
    float     hazeEnd = 1400.0f;
    float     hazeLift = 0.0f;
    bool      hazeOn = true;
    int32_t   precipKind = 0;
    float     precipAmount = 0.0f;
    float     wetness = 0.0f;
    float     snowCover = 0.0f;
    float     time = 0.0f;
    float     cloudCover = 0.4f;
    float     cloudScale = 1400.0f;
    float     cloudShadow = 0.35f;
    float     cloudAltitude = 1500.0f;
    float     cloudSpeed = 8.0f;
    bool      cloudShadowsOn = true;  // off offscreen or with the feature off
};
struct AtmosphereValues {
    glm::vec2 haze{0.0f};
    glm::vec4 weather{0.0f};
    glm::vec4 clouds{0.0f};
    glm::vec2 cloudDrift{0.0f};
};
AtmosphereValues atmosphereValues(const AtmosphereInputs& in);

// [SECTION] Shadow square
struct ShadowFocus {
    glm::vec2 centre{-1.0e9f, -1.0e9f};
    float     halfExtent = 0.0f;
};
// The covered square: the whole map up to 1100 m a side, else a square kept
// around the camera's look point that grows in 64 m steps.
void updateShadowFocus(ShadowFocus& focus, const glm::vec2& mapSize, const glm::mat4& unjitteredViewProj,
                       const glm::vec3& eye);
// The sun's orthographic view-projection over the square, texel-snapped.
glm::mat4 shadowViewProjection(const ShadowFocus& focus, const glm::vec3& sunDir, int32_t shadowSize);
// The still things' key value: generation plus a sum over instance matrices.
double stillShadowChecksum(int32_t modelGeneration, const std::vector<glm::mat4>& stillInstances);

// [SECTION] Grass and precipitation
struct GrassGrid {
    int32_t cells = 0;    // a side
    float   spacing = 0.0f;
    float   widen = 1.0f;
};
GrassGrid grassGrid(float radius, bool detail);
// A grid row's run of tufts that may stand within the radius of the centre: the
// first tuft's instance number and how many follow; the rows none can reach are left out.
struct GrassRun {
    int32_t first = 0;
    int32_t count = 0;
};
std::vector<GrassRun> grassRuns(const GrassGrid& grid, glm::vec2 centre, float radius);
// The tuft: 5 blades of one triangle, 15 positions of three floats.
std::vector<float> buildGrassTuft();

struct PrecipitationBox {
    glm::vec3 centre{0.0f};
    glm::vec3 size{0.0f};
    glm::vec3 fall{0.0f};
    int32_t   count = 0;
    bool      snow = false;
};
PrecipitationBox precipitationBox(int32_t kind, float amount, float wind, const glm::vec3& focus,
                                  float cameraDistance, const glm::vec3& eye);

// [SECTION] Ground looks
// The common layer size from the grass picture's size.
int32_t groundLayerSize(int32_t grassSize);
// Slot of each variant (ground x 3 + its count so far), or -1 when skipped.
std::vector<int32_t> groundVariantSlots(const std::vector<int32_t>& variantGrounds);

// [SECTION] World-data checks
// True when the size is positive and the data hold exactly its texels.
bool texelsMatch(int32_t width, int32_t height, size_t count);
// True when the rectangle is non-empty and lies wholly inside width x height.
bool rectInside(int32_t x, int32_t y, int32_t w, int32_t h, int32_t width, int32_t height);
// Aerial pictures beyond this many pixels a side are refused before decoding.
constexpr int32_t kAerialMaxSide = 8192;
bool aerialSizeAllowed(int32_t width, int32_t height);
// Linear mean of every seventh pixel of RGBA8 bytes.
glm::vec3 aerialMeanColour(const std::vector<uint8_t>& rgba);

}  // namespace bkn
