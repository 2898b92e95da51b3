#pragma once
// The Inspector's road and railway section and the road words the Outliner shares.

#include <string>

#include "defs/map_def.h"

namespace bkn {

// The road kind table's label for the road's kind and lanes, else the kind's map-file keyword.
std::string roadKindLabel(const RoadPath& road);

}  // namespace bkn
