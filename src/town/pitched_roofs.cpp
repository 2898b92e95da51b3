// Pitched roofs.

#include "town/pitched_roofs.h"

namespace bkn {

void buildPitchedRoof(TownBuildContext&, const PitchedRoof&, uint32_t&) {}

}  // namespace bkn
