#pragma once
// The outskirts settings of a scenery build: the [Outskirts] values with what
// the ring reads of the map and the match world.

#include "world/outer_ring.h"

namespace bkn {

struct MapDef;
class MatchWorld;
struct OutskirtsSettings;

// Without a map: seed 1962, no heightmap and no outskirts file. The setup
// refers to the world's roads and fields, so it lives no longer than the world.
OuterSetup makeOuterSetup(const OutskirtsSettings& settings, const MapDef* map, const MatchWorld& world);

}  // namespace bkn
