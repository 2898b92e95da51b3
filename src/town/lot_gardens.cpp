// Gardens and terraced plots, empty until built.

#include "town/lot_gardens.h"

namespace bkn {

void buildGarden(TownBuildContext&, const LotClearance&, uint32_t&, std::span<const float>, bool) {}

}  // namespace bkn
