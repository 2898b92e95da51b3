// The air picture: radar, air, sea and surface coverage of every seat.

#include "sim/air_picture.h"

namespace bkn {

float AirPicture::radarBonusAt(int32_t, float, float) const { return 0.0f; }

bool AirPicture::teamSeesAir(const std::array<uint8_t, 8>&, int32_t, float, float) const { return false; }

bool AirPicture::teamSeesSea(const std::array<uint8_t, 8>&, int32_t, float, float) const { return false; }

void rebuildAirPicture(Registry&, const LowPowerFlags&, float) {}

}  // namespace bkn
