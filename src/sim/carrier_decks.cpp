// Carrier deck operations: jets taxiing, launching, landing and parking on a
// moving deck, in the carrier's own frame.

#include "sim/jets.h"

namespace bkn {

void moveJetOnDeck(Registry&, const Terrain&, Entity, Transform&, Unit&, Jet&, float) {}

void placeOnDeck(const Registry&, Transform&, const Jet&) {}

float deckHeightAt(const Registry&, const Jet&) { return 0.0f; }

int32_t chooseLaunchLane(const Registry&, Entity, const Jet&) { return 0; }

void placeJetsOnDecks(Registry&) {}

void parkAtSlot(Registry&, Entity, Jet&) {}

}  // namespace bkn
