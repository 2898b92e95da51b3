#pragma once
// The movement classes of units and of the navigation grid's layers.

#include <cstdint>

namespace bkn {

// Movement classes, one byte each.
enum MoveClass : uint8_t {
    MoveGround     = 0,  // land vehicles; aircraft too
    MoveAmphibious = 1,  // Swims (and every Hover unit)
    MoveShip       = 2,  // Naval, shallow draught
    MoveDeepShip   = 3,  // Naval, deep draught
    MoveInfantry   = 4,  // ground rules plus the dynamic block mask
};
constexpr int kMoveClassCount = 5;

}  // namespace bkn
