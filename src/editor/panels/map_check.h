#pragma once
// The Map check's measures and its findings in words.

#include "editor/app/window_states.h"

namespace bkn {

// What the check measures round a start, in metres.
constexpr float kMapCheckSupplyRadius = 250.0f;  // supplies and towns
constexpr float kMapCheckBoatRadius   = 160.0f;  // water ships can sail
// A start below this share of the best start is far behind.
constexpr float kMapCheckBehind = 0.75f;
// A distance at or above this means none.
constexpr float kMapCheckNone = 1e29f;

// From the rows: the best supplies and town income, the nearest-enemy range and
// the findings in words; then ran is set.
void finishMapCheck(MapCheckState& state);

}  // namespace bkn
