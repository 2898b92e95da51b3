// Taking a town zone out of the world: everything that names zones by their
// index follows the zones that stay.

#include "sim/match_world.h"

#include <cstdint>
#include <limits>

namespace bkn {

void MatchWorld::eraseTown(const size_t index) {
    if (index >= towns.size()) return;
    towns.erase(towns.begin() + static_cast<std::ptrdiff_t>(index));
    const int32_t erased = static_cast<int32_t>(index);
    for (int32_t& town : townOfBuilding) {
        if (town == erased)
            town = -1;
        else if (town > erased)
            --town;
    }
    // A station whose own zone went keeps no zone at all rather than another's.
    for (RailStation& station : stations) {
        if (station.town == index)
            station.town = std::numeric_limits<uint64_t>::max();
        else if (station.town > index)
            --station.town;
    }
}

}  // namespace bkn
