#pragma once
// The seats' team colours: one process-wide table that match start and the
// editor's map load set, and every drawing of a seat's things reads.

#include <cstdint>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bkn {

// RGBA of a seat 0..7; any other seat gives a neutral khaki.
glm::vec4 teamColour(int32_t seat);
// Sets a seat's colour (alpha 1); a seat outside 0..7 is ignored.
void setTeamColour(int32_t seat, glm::vec3 rgb);

}  // namespace bkn
