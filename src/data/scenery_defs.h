#pragma once
// Clutter, cliffs, landform, outskirts, shore and scenery settings: the land
// outside the towns and farms.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace bkn {

struct ModelDef;

// Paint channels a clutter layer may be tied to.
enum : int32_t {
    kClutterPaintNone = -1,
    kClutterPaintRoad = 0,
    kClutterPaintStream,
    kClutterPaintWoods,
    kClutterPaintTown,
    kClutterPaintFields,
    kClutterPaintThicket,
    kClutterPaintRock,
};

// One layer of scattered plants or stones. Ids need not be unique.
struct ClutterDef {
    std::string             id;
    std::vector<ModelDef*>  models;              // at least one
    float                   Density   = 2.0f;    // per 1000 m2, 0..200
    int32_t                 ground    = 0;       // Grass, Dirt, Rock, Mud, Ledge
    float                   MinShare  = 0.5f;
    float                   MaxSlope  = 0.2f;
    float                   Clump     = 0.5f;
    float                   ClumpSize = 30.0f;   // metres, at least 2
    float                   NearWater = 0.0f;
    int32_t                 paint     = kClutterPaintNone;
    std::pair<float, float> Wet       = {0.0f, 1.0f};
    std::pair<float, float> Dry       = {0.0f, 1.0f};
    float                   Channel   = 0.0f;
    std::pair<float, float> Scale     = {0.8f, 1.2f};  // min, max
    float                   Range     = 160.0f;
};

struct CliffSettings {
    float Roughness      = 1.1f;  // metres, 0..2
    float LedgeReach     = 6.0f;  // metres, 0..20
    float LedgeAmount    = 0.8f;
    float Strata         = 0.8f;
    float Cavity         = 0.3f;
    float BlendSharpness = 0.5f;
};

struct LandformSettings {
    glm::vec3 WetTint     = {0.82f, 0.95f, 0.78f};
    glm::vec3 DryTint     = {1.12f, 1.05f, 0.72f};
    float     DryAmount   = 0.6f;  // 0..1
    float     ChannelMud  = 0.5f;  // 0..1
    float     HollowShade = 0.3f;  // 0..1
    float     Warp        = 2.0f;  // metres, 0..8
    float     MarshAt     = 0.0f;  // 0..1
    float     Marsh       = 0.0f;  // 0..1
};

// The land beyond the map's edge.
struct OutskirtsSettings {
    float Reach       = 1.5f;    // map widths, 0..3
    float FarHills    = 45.0f;
    float Forest      = 0.35f;   // 0..1
    float Fields      = 0.55f;   // 0..1
    float TreeRange   = 160.0f;
    float TreeSpacing = 10.0f;   // metres, at least 4
    float Dim         = 0.72f;   // 0..1
};

struct ShoreSettings {
    float FoamDepth   = 0.18f;
    float FoamOpacity = 0.55f;
    float WetBand     = 0.5f;  // metres
    float WetDarken   = 0.4f;
};

// Trees and rocks scattered at random over the whole map.
struct ScenerySettings {
    std::vector<ModelDef*>  trees;
    std::vector<ModelDef*>  rocks;
    int32_t                 TreeCount  = 0;
    int32_t                 RockCount  = 0;
    std::pair<float, float> ScaleRange = {0.8f, 1.2f};
};

}  // namespace bkn
