#pragma once
// The words the status line gives an undo step of the map.

#include <string>

#include "defs/map_def.h"

namespace bkn {

// What an edit from before to after did, shortly: "Unit added", "3 props removed",
// "Road changed, Ground shaped".
std::string mapStepName(const MapDef& before, const MapDef& after);

}  // namespace bkn
