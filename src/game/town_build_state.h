#pragma once
// What the Game keeps of its town build between frames: the civic plan, the
// facade textures, the lot furnishings' owners, the prop grid, the no-grass
// mask, and the footprints that tell the frame which town tiles to rebuild.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "town/town_tiles.h"

namespace bkn {

struct TownBuildState {
    // Replaced whole by a full build; a tile rebuild keeps it.
    CivicPlan                          civicPlan;
    std::vector<WorldRect>             townFootprints;  // the structures at the last full build
    std::vector<std::string>           facadeTexturePaths;
    uint32_t                           facadeAlbedo = 0;  // texture arrays, 0 not loaded
    uint32_t                           facadeNormal = 0;
    uint32_t                           facadeArm = 0;
    std::vector<int32_t>               lotPropOwners;     // per town prop: building index, or ~area index
    std::vector<std::vector<uint32_t>> townPropGrid;      // 32 m cells of town prop indices
    int32_t                            townPropGridSide = 0;
    std::vector<uint8_t>               townCoverMask;     // per terrain vertex: towns forbid grass
    std::vector<BarrierSegment>        lotBoundarySegments;
    glm::vec3                          easterEggPosition{0.0f};
    glm::vec3                          easterEggFacing{0.0f};  // zero: no window
    bool                               furnishTownLots = true;  // off: no lots, areas or boundaries

    // The frame's tile upkeep: its calls while tiles exist, and the sorted
    // footprints it last compared (a full build resets them).
    int32_t                            tileCounter = 0;
    std::vector<WorldRect>             lastFootprints;
};

}  // namespace bkn
