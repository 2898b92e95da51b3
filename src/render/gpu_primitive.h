#pragma once
// A mesh part of a model with the material settings the model pass reads.

#include "terrain/gpu_mesh.h"

#include <cstdint>

namespace bkn {

struct GpuPrimitive {
    GpuMesh  mesh;
    uint32_t albedo = 0;          // GL texture; 0 = none
    uint32_t layerAlbedo = 0;     // texture arrays of layered meshes; 0 = not layered
    uint32_t layerNormal = 0;
    uint32_t layerArm = 0;
    uint32_t normalMap = 0;
    uint32_t armMap = 0;          // R occlusion, G roughness, B metallic
    float    tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // the material's base colour factor
    float    normalStrength = 1.0f;
    float    roughness = 0.8f;
    float    metallic = 0.0f;
    bool     team = false;        // "Team" materials take the team colour
    bool     glow = false;        // "Glow" materials draw additive
    bool     glass = false;       // "Glass" materials
    bool     lamp = false;        // "Lit" materials
    int32_t  windows = 0;         // 0 none, 1 "GlassWindow", 2 "GlassShop"
    float    alphaCutoff = 0.0f;  // above 0: leaf card or cut-out
    bool     foliage = false;
};

}  // namespace bkn
