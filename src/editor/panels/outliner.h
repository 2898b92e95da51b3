#pragma once
// The Outliner's row words.

#include <string>

#include "ecs/registry.h"

namespace bkn {

class MatchWorld;

// The row of a unit or structure placed from the map: start, name, tag, position.
std::string unitRowLabel(const MatchWorld& world, Entity entity);

}  // namespace bkn
