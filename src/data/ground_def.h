#pragma once
// [Ground], [Paving] and [GroundVariant]: the texture layers the ground shader blends.

#include <cstdint>
#include <string>
#include <utility>

#include <glm/vec3.hpp>

namespace bkn {


// One texture layer. File fields hold full paths; empty means none, and the
// renderer then draws a procedural texture.
struct GroundLayer {
    std::string             Texture;
    std::string             Normal;   // tangent-space normal map
    std::string             Surface;  // red ambient occlusion, green roughness, blue height
    float                   NormalStrength = 1.0f;
    std::pair<float, float> Roughness      = {0.0f, 1.0f};  // low, high
    float                   Tile           = 7.0f;          // metres per repeat
    glm::vec3               Tint           = {1.0f, 1.0f, 1.0f};
    float                   Saturation     = 1.0f;
    glm::vec3               PatchTint      = {1.0f, 1.0f, 1.0f};  // [Ground] only
    float                   PatchAmount    = 0.0f;                // [Ground] only
};

enum : int32_t { kGroundGrass = 0, kGroundDirt, kGroundRock, kGroundMud, kGroundLedge, kGroundKinds };
enum : int32_t { kPavingConcrete = 0, kPavingTarmac, kPavingFord, kPavingKinds };

constexpr int32_t kMaxVariantsPerGround = 3;

// An alternative look of a natural ground, laid over it in broad patches.
struct GroundVariantDef {
    std::string id;
    int32_t     ground = -1;  // 0..4 once read
    GroundLayer layer;
    float       Patch = 80.0f;  // metres, at least 1
    float       Share = 0.35f;  // 0..1
    float       Wet   = 0.0f;   // -1..1
    float       Dry   = 0.0f;   // -1..1
    float       Woods = 0.0f;   // -2..2
};

// Index of a ground name (Grass, Dirt, Rock, Mud, Ledge; any case), or -1.
int32_t groundKindOf(const std::string& name);

}  // namespace bkn
