#pragma once
// Livestock, wildlife, fields and farmland.

#include "data/def_refs.h"

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

struct ModelDef;
struct SoundDef;

// A farm animal.
struct LivestockDef {
    std::string id;  // compared exactly
    ModelDef*   graze   = nullptr;  // required
    ModelDef*   stand   = nullptr;  // the graze model when none is named
    ModelDef*   lie     = nullptr;
    float       Walk    = 0.5f;  // above 0
    float       Run     = 3.5f;  // above 0
    float       Shy     = 30.0f;
    float       Startle = 60.0f;
    float       Radius  = 0.8f;  // above 0
    SoundDef*   call    = nullptr;
};

enum WildlifeMoves : uint8_t { MovesGround = 0, MovesBird = 1, MovesSwim = 2, MovesBask = 3 };

enum WildlifeHabitat : uint32_t {
    HabitatFields = 1, HabitatMeadow = 2, HabitatWoodsEdge = 4, HabitatWater = 8, HabitatShore = 16, HabitatCoast = 32
};

// A wild animal or bird.
struct WildlifeDef {
    std::string id;  // compared exactly
    uint8_t     moves   = MovesGround;
    uint32_t    habitat = 0;  // WildlifeHabitat bits, at least one
    ModelDef*   graze   = nullptr;
    ModelDef*   stand   = nullptr;
    ModelDef*   swim    = nullptr;
    ModelDef*   fly     = nullptr;
    float       Groups        = 2.0f;
    int32_t     MaxGroups     = 10;
    IntRange    GroupSize     = {1, 1};  // min at least 1
    float       Spread        = 8.0f;
    float       Walk          = 0.5f;   // above 0
    float       Run           = 6.0f;   // above 0
    float       FlySpeed      = 10.0f;  // above 0
    FloatRange  Altitude      = {15.0f, 40.0f};
    float       Aloft         = 0.3f;  // 0..1
    float       Glide         = 0.4f;  // 0..1
    float       Flap          = 3.0f;
    float       Shy           = 40.0f;
    float       Startle       = 90.0f;
    float       Radius        = 0.4f;
    float       Hop           = 0.0f;
    float       KeepFromBases = 150.0f;  // m
    float       DrawRange     = 220.0f;  // m
};

// [WildlifeRules]
struct WildlifeSettings {
    std::vector<std::string> WoodsLayers;  // [Clutter] ids, compared exactly
    float                    ActiveRange = 450.0f;
};

enum FieldDetail : int32_t { DetailGrass = 0, DetailDirt = 1 };

// A crop; the ground shader has twelve crop slots.
struct FieldTypeDef {
    std::string            id;
    float                  Weight       = 1.0f;
    glm::vec3              Color        = glm::vec3(0.5f);
    glm::vec3              RowColor     = glm::vec3(0.4f);  // Color times 0.8 unless given
    float                  RowSpacing   = 0.75f;            // m, at least 0.1
    float                  RowContrast  = 0.3f;
    int32_t                detail       = DetailGrass;
    float                  DetailAmount = 0.6f;
    glm::vec2              Tramlines    = glm::vec2(0.0f);  // spacing (0 none), darkness
    glm::vec3              BladeColor   = glm::vec3(0.5f);  // multiplies the grass blades' colour
    float                  BladeHeight  = 1.0f;
    float                  BladeDensity = 1.0f;
    bool                   Fenced       = false;
    std::vector<ModelDef*> props;
    float                  PropDensity  = 0.0f;
    float                  PropCluster  = 0.0f;
    float                  RowRelief    = 0.0f;             // 0..1
    glm::vec2              Bands        = glm::vec2(0.0f);  // pass width (0 none, else at least 1), shade
};

constexpr size_t kMaxFieldTypes = 12;

// [Farmland]
struct FarmlandSettings {
    float                  Coverage      = 0.0f;
    bool                   Auto          = true;
    float                  ZoneSize      = 240.0f;  // m, at least twice the longest field
    FloatRange             FieldWidth    = {22.0f, 45.0f};
    FloatRange             FieldLength   = {50.0f, 120.0f};
    float                  Margin        = 3.0f;
    float                  MaxSlope      = 0.1f;
    float                  BaseClearance = 45.0f;
    std::vector<ModelDef*> hedges, hedgeTrees, fences, walls;
    float                  HedgeChance     = 0.4f;
    float                  HedgeSpacing    = 2.2f;  // m, at least 0.5
    float                  HedgeTreeChance = 0.06f;
    FloatRange             HedgeScale      = {1.0f, 1.8f};
    float                  FenceChance     = 0.8f;
    float                  WallChance      = 0.06f;
    float                  TrackChance     = 0.3f;
    float                  TrackWidth      = 3.2f;  // m, 0..3.6
    float                  Range           = 400.0f;
};

}  // namespace bkn
