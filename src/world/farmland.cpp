// The farmland layout, empty until built.

#include "world/farmland.h"

namespace bkn {

float FarmlandLayout::coverAt(float, float) const { return 0.0f; }
bool  FarmlandLayout::isTrackAt(float, float) const { return false; }

FarmlandLayout layOutFarmland(const FarmlandInputs&) { return {}; }

}  // namespace bkn
