#pragma once
// A church: nave with a steep gabled roof and a square tower with a belfry,
// crowned by a spire or a low cap.

#include "town/town_build_context.h"

#include <cstdint>

#include <glm/vec3.hpp>

namespace bkn {

void buildChurch(TownBuildContext& context, uint32_t& state, int32_t roofFacade, glm::vec3 roofColour,
                 glm::vec3 wallColour);

}  // namespace bkn
