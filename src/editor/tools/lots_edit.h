#pragma once
// The small rules of lot editing that need no Game: chaining generated
// segments into boundaries, and telling an empty Lot record.

#include <span>
#include <vector>

#include "defs/map_def.h"
#include "town/town_build_context.h"

namespace bkn {

class Game;

// Consecutive segments of one kind and height that meet end to end become one
// boundary each; a straight run keeps only its two ends.
std::vector<MapBoundary> chainBoundarySegments(std::span<const BarrierSegment> segments);
// The record sets nothing: every option as generated and no prop kind left out.
bool                     lotSetsNothing(const MapLot& lot);
// The generated segment is a lot's or an area's, not one of a drawn boundary.
bool                     segmentBelongsToLot(const Game& game, const BarrierSegment& segment);

}  // namespace bkn
