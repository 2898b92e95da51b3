#pragma once
// Gabled and hipped roofs with their trims, chimneys and dormers, and the low
// metal roofs of sheds.

#include "data/town_defs.h"
#include "town/civic_buildings.h"
#include "town/town_build_context.h"

#include <cstdint>

#include <glm/vec3.hpp>

namespace bkn {

struct PitchedRoof {
    PlotRoof     kind = RoofGable;  // Hip, else built as Gable
    float        height = 0.0f;     // ridge above the eaves; nothing is built unless above 0
    TownMaterial roof;
    TownMaterial gable;             // the gable walls
    float        storeyBase = 0.0f;  // the walls' storey base G, which the gables continue (scale: context.L)
    bool         terraced = false;
    bool         chimney = false;    // drawn; built only when chimneyMaterial has a facade
    TownMaterial chimneyMaterial;
    bool         dormers = false;
    TownMaterial dormer;
    glm::vec3    trimColour{1.0f};
    LotClearance clearance;  // side1 left, side2 right
};

// Draws from the state only for the chimney: its place, then its pots. Leaves
// the builder's detail switch off.
void buildPitchedRoof(TownBuildContext& context, const PitchedRoof& roof, uint32_t& state);

}  // namespace bkn
