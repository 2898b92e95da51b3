#pragma once
// What the Map panel keeps for the whole run, across maps.

#include <cstddef>
#include <cstdint>

namespace bkn {

struct MapPanelState {
    float   waterStep       = 1.0f;  // m, the "By" of Raise and Lower the water
    int32_t districts       = -1;    // the last district count; -1 not counted yet
    int32_t districtIncome  = 0;     // $ a minute, all of them together
    size_t  countedOutside  = 0;     // town buildings outside every zone when counted
};

}  // namespace bkn
