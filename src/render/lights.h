#pragma once
// Effect lights (short-lived points queued each frame, the 8 that matter
// most go to the lit programs) and night lights (the towns' standing lamps,
// baked into a coarse map over the ground).

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace bkn {

inline constexpr int32_t kMaxEffectLights = 8;

struct EffectLight {
    float x = 0.0f, y = 0.0f, z = 0.0f;  // metres
    float red = 0.0f, green = 0.0f, blue = 0.0f;  // linear, may exceed 1
    float radius = 0.0f;
};

struct NightLight {
    float x = 0.0f, y = 0.0f, z = 0.0f;  // y: the lamp's height
    float radius = 0.0f;
    float red = 0.0f, green = 0.0f, blue = 0.0f;  // linear
};

// The lights handed to the lit programs this frame.
struct ChosenLights {
    int32_t   count = 0;
    glm::vec4 positions[kMaxEffectLights]{};  // x, y, z, radius
    glm::vec3 colours[kMaxEffectLights]{};
};

// Night lights summed per texel over the map: rgb light, alpha the highest
// lamp reaching the texel (kNoLampHeight where none does).
struct NightLightMap {
    int32_t                columns = 0;
    int32_t                rows    = 0;
    std::vector<glm::vec4> texels;  // row by row from z = 0
};
inline constexpr float kNoLampHeight = -1000.0f;

// Brightness times reach, dimmed by one step per 80 m from the camera.
float lightImportance(const glm::vec3& camera, const EffectLight& light);
// Takes the most important lights (all of them, in order, when they are 8 or
// fewer) and empties the pending list.
void  chooseLights(std::vector<EffectLight>& pending, const glm::vec3& camera, ChosenLights& chosen);
// The map for a map of width x depth metres; empty for no lights.
NightLightMap bakeNightLights(const std::vector<NightLight>& lights, float mapWidth, float mapDepth);

}  // namespace bkn
