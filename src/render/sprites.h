#pragma once
// Instanced effect quads: camera-facing sprites (smoke, fire, sparks) and
// ground decals (scorches, ruts, markers), the shockwave records, the
// procedural puff atlas they sample and the small meshes they are drawn on.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace bkn {

// 64 bytes, four vec4 attributes (locations 0..3, divisor 1).
struct SpriteInstance {
    glm::vec4 posSize{0.0f};  // centre x, y, z; full width, metres
    glm::vec4 color{1.0f};    // display-encoded rgb, alpha
    glm::vec4 params{0.0f};   // rotation, heat, variant (0..3 puffs, 3.5+ round dot), stretch
    glm::vec4 axis{0.0f};     // streak direction; w unused
};
static_assert(sizeof(SpriteInstance) == 64);

// 64 bytes at locations 4..7 of the decal grid.
struct DecalInstance {
    glm::vec4 posSize{0.0f};  // centre (y only for markers); size, metres
    glm::vec4 color{1.0f};    // display-encoded rgb, alpha
    glm::vec4 params{0.0f};   // rotation, width across (ruts), variant (0..3 scorch, 4 track, 5 tyre, 6+ marker), print share
    glm::vec4 unused{0.0f};
};
static_assert(sizeof(DecalInstance) == 64);

// 32 bytes at locations 4 and 5 of the ring grid and the dome.
struct ShockwaveInstance {
    glm::vec4 posRadius{0.0f};  // centre x, y, z; current radius, metres
    glm::vec4 params{0.0f};     // front width (m), strength 0..1, two unused
};
static_assert(sizeof(ShockwaveInstance) == 32);

inline constexpr int32_t kPuffCellSize = 128;

// Value noise of five octaves for the puff shapes; 0..1.
float puffNoise(float x, float y, uint32_t seed);
// The four puff cells (2 x 2) as RGBA bytes of a (2 x cell)-wide picture:
// unit normal in rgb, density in alpha.
std::vector<uint8_t> makePuffAtlas(int32_t cellSize);

// A square grid of corners from -1 to 1 with `squares` squares a side,
// x fastest, two counter-clockwise triangles per square.
void buildCornerGrid(int32_t squares, std::vector<glm::vec2>& corners, std::vector<uint32_t>& indices);
// The unit sphere in 17 rings of 41 points, from the top.
void buildShockDome(std::vector<glm::vec3>& directions, std::vector<uint32_t>& indices);

}  // namespace bkn
