#pragma once
// The rules of the editor's picks that need no world: the prop label and the
// footprint test of a structure. The picks themselves are Game members.

#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace bkn {

struct BuildingDef;

// The distance between two ground points.
float distance2d(glm::vec2 a, glm::vec2 b);
// A prop's model id as its pick reads: without a leading "Civ".
std::string propPickLabel(std::string_view modelId);
// Whether point lies in the footprint of a structure of def standing at centre
// with heading, the footprint grown by 0.5 m on every side.
bool structureFootprintHolds(const BuildingDef& def, glm::vec2 centre, float heading, glm::vec2 point);

}  // namespace bkn
