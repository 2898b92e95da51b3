#pragma once
// The ground looks as pictures, made without GL: every ground, variant and
// paving look as its three layers (albedo, normal, surface) at one common
// size, with the values the ground programs take from them. Plain CPU work on
// copies of the data, so the start-up makes it on another core while the
// window and the programs come up; Renderer::uploadGroundLooks hands it over.

#include "data/ground_def.h"
#include "render/ground_textures_procedural.h"

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bkn {

// The inputs: the five grounds in kind order, the variants in data order, the three paving looks.
struct GroundLookInputs {
    std::array<GroundLayer, 5>    grounds;
    std::vector<GroundVariantDef> variants;
    std::array<GroundLayer, 3>    paving;
};

// One look at the common size.
struct GroundLookLayers {
    GroundImage albedo, normal, surface;
};

// What the log says of one ground.
struct GroundLookSource {
    bool    fromFile = false;
    int32_t size     = 0;      // pixels a side of its picture before resampling
    bool    normalMap = false;  // the layer names a normal map
};

struct GroundLookSet {
    std::vector<GroundLookLayers>   looks;  // grounds, then variants, then paving looks: the array layers
    int32_t                         size = 256;  // pixels a side of every layer
    std::array<GroundLookSource, 5> sources;
    std::array<glm::vec3, 5>        averageColours{};  // display-encoded, one per ground
    glm::vec4                       tileScale{7.0f, 7.0f, 7.0f, 7.0f};
    float                           ledgeTile = 12.0f;
    glm::vec4                       normalStrength{1.0f, 1.0f, 1.0f, 1.0f};
    float                           ledgeNormal = 1.0f;
    glm::vec3                       grassAvg{0.0f};  // linear
    glm::vec2                       detailLuma{0.0f};
    std::array<glm::vec4, 15>       variants{};
    std::array<float, 15>           variantNormal{};
    std::array<glm::vec4, 15>       variantLand{};
    glm::vec4                       paveLook{-1.0f, -1.0f, 4.0f, 4.0f};
    glm::vec2                       fordLook{-1.0f, 4.0f};
    GroundImage                     macroNoise, waves;  // made only when asked for
};

// The whole set; the macro noise and wave pictures too when withNoise.
GroundLookSet makeGroundLookSet(const GroundLookInputs& inputs, bool withNoise);

}  // namespace bkn
