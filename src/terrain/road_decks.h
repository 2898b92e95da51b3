#pragma once
// Raised spans made from the editor's deck choice, and the deck under a point.
// The carving and the laying of decks are Terrain methods (terrain.h).

#include "defs/map_def.h"

#include <cstdint>
#include <vector>

namespace bkn {

struct Terrain;

// The editor's deck choice for a road being drawn.
enum class DeckMode : int32_t { OnGround = 0, Overpass = 1, RaisedAllAlong = 2, RampUp = 3 };
// What the editor calls each choice, by value.
inline constexpr const char* kDeckModeNames[4] = {"On the ground", "Overpass", "Raised all along", "Ramp up"};

// What the editor shows when canClimbToDeck refuses.
inline constexpr const char* kTooShortToClimb = "Too short to climb that high: draw it longer, or a lower deck";

// Appends the span that the mode asks for at deck height `height` (metres) to
// the new road; false, leaving the road as it was, when it is too short to climb.
bool canClimbToDeck(const Terrain& terrain, RoadPath& road, DeckMode mode, float height,
                    const std::vector<RoadPath>& roads);

// Height of an existing deck under the point; below -1e29 when there is none.
float deckHeightNear(const std::vector<RoadPath>& roads, MapPoint point);

// The value deckHeightNear gives when no deck lies under the point.
inline constexpr float kNoDeckHeight = -1e30f;

}  // namespace bkn
