#pragma once
// One town building as mesh: colours and facades from its plot, storeys,
// walls, front details, roof and lot, or rubble when it has fallen.

#include "town/civic_buildings.h"
#include "town/flat_roofs.h"
#include "town/pitched_roofs.h"
#include "town/town_build_context.h"

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

// Storeys of a building: count, ground storey height G, scale L of the 3 m texture storeys.
struct StoreyPlan {
    int32_t count = 1;
    float   ground = 0.0f;
    float   scale = 1.0f;

    // The ground storey's raised floor F = G - 3L.
    float raisedFloor() const { return ground - 3.0f * scale; }
};
StoreyPlan storeyPlan(float eaves);

// The walls in order, each from its first corner to its second (local x z).
enum WallSide : int32_t { kWallFront = 0, kWallRight = 1, kWallBack = 2, kWallLeft = 3 };
void wallCorners(WallSide side, float W, float D, glm::vec2& first, glm::vec2& second);

// The colours and facades one building is drawn with.
struct BuildingLook {
    int32_t   upper = -1;  // facade indexes, -1 none
    int32_t   ground = -1;
    int32_t   roof = -1;
    glm::vec3 wallColour{1.0f};
    glm::vec3 groundColour{1.0f};
    glm::vec3 roofColour{0.35f};
    glm::vec3 trim{0.95f, 0.94f, 0.9f};
};

// What the generator hands the bodies it calls.
struct BuildingParts {
    uint32_t           hash = 0;
    CivicKind          kind = kCivicOrdinary;
    StoreyPlan         storeys;
    BuildingLook       look;
    LotClearance       clearance;
    std::vector<float> doors;  // local x of the front doors
};

// The roof a building gets: pitched (the low metal roof of a building
// without one is built the same way) or flat.
struct RoofPlan {
    bool        pitched = false;  // buildPitchedRoof with `pitchedRoof`, else buildFlatRoof with `flatRoof`
    bool        metal = false;    // the pitched roof is the low metal one
    PitchedRoof pitchedRoof;
    FlatRoof    flatRoof;
};

// The colours and facades of a building from its plot and civic kind (steps of the generator).
BuildingLook buildingLook(const TownBuildContext& context, uint32_t hash, CivicKind kind);
// The roof decision, with its draws from the state; the walls and fronts are drawn before it.
RoofPlan roofPlan(const TownBuildContext& context, const BuildingParts& parts, uint32_t& state);

// Builds building `index` through the context, which the tile build has set up for it.
void buildTownBuilding(TownBuildContext& context, int32_t index, const CivicPlan& plan, bool standing);

}  // namespace bkn
