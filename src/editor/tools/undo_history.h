#pragma once
// What undo and redo compare between two snapshots of the map, and how many
// snapshots the history keeps. The history itself is the Game's (undo_history.cpp).

#include "defs/map_def.h"

#include <cstdint>
#include <vector>

namespace bkn {

// Snapshots kept for a map of this many ground elements (heights plus paint words,
// 4 bytes each): all snapshots' ground, with the one a push keeps aside, stays
// under 1200 MiB; 4 to 30 of them.
uint64_t undoDepthLimit(uint64_t groundElements);
// Heights plus the words of the three paint layers.
uint64_t groundElementsOf(const MapDef& map);

// Same length and, pair by pair, the same id, x, z, heading, pitch, lift, scale and tag.
bool placedObjectsEqual(const std::vector<MapObject>& a, const std::vector<MapObject>& b);
// Same length and, pair by pair, the same kind, material, points, spans, lanes and fixed
// flag; the street light kind is not compared.
bool roadPathsEqual(const std::vector<RoadPath>& a, const std::vector<RoadPath>& b);
// Only the entries whose unit flag equals `units`: the same count and, pair by pair, the
// same seat, id, x, z, heading, tag, immobile flag and hit points.
bool placedUnitsEqual(const std::vector<MapUnit>& a, const std::vector<MapUnit>& b, bool units);

}  // namespace bkn
