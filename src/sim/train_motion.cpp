// Trains on their lines: supply trains shuttling between stations and paying
// deliveries; mission trains step on their own.

#include "sim/match_world.h"

namespace bkn {

void MatchWorld::updateTrains(float) {}

}  // namespace bkn
