// The easter-egg window.

#include "town/easter_egg.h"

#include "town/civic_buildings.h"

namespace bkn {

EasterEggWindow pickEasterEgg(std::span<const TownBuilding>, const CivicPlan&, std::span<const ClutterInstance>) {
    return {};
}

}  // namespace bkn
