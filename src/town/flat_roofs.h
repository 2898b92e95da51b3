#pragma once
// Flat roofs with parapets, rooftop plant or a landing pad; and the rubble of
// a fallen building.

#include "data/town_defs.h"
#include "town/town_build_context.h"

#include <cstdint>

#include <glm/vec3.hpp>

namespace bkn {

struct FlatRoof {
    TownMaterial roof;
    int32_t      parapetFacade = -1;
    glm::vec3    wallColour{1.0f};
    float        parapet = 0.0f;  // height, metres
    float        plantShare = 0.0f;
    bool         landingPad = false;
};

void buildFlatRoof(TownBuildContext& context, const FlatRoof& roof, uint32_t& state);
// Draws only from its own stream seeded by the hash: the same heap at every rebuild.
void buildRubble(TownBuildContext& context, uint32_t hash, FacadePair facades, int32_t roofFacade,
                 glm::vec3 wallColour, glm::vec3 roofColour);

}  // namespace bkn
