// Vehicles flatten the chain-link fence panels they drive into.

#include "sim/match_world.h"

namespace bkn {

void MatchWorld::flattenFences() {}

}  // namespace bkn
