// The ceiling on the units a mission makes for one seat. The count is taken
// from the world itself, so units that die or leave free room again and the
// simulation stays deterministic.

#include "sim/match_world.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cstdint>

namespace bkn {

int32_t MatchWorld::missionUnitsHeld(int32_t seat) const {
    int64_t held = 0;
    registry.view<MissionMade, Owner>().each([&](Entity e, const MissionMade&, const Owner& owner) {
        if (owner.seat == seat && isAlive(e)) ++held;
    });
    registry.view<Cargo, Owner>().each([&](Entity e, const Cargo& cargo, const Owner& owner) {
        if (owner.seat != seat || !isAlive(e)) return;
        for (const CargoItem& item : cargo.items) held += item.missionMade ? 1 : 0;
    });
    return static_cast<int32_t>(std::min<int64_t>(held, kMaxMissionUnitsPerSeat));
}

int32_t MatchWorld::missionUnitsAllowed(int32_t seat, int32_t wanted) {
    if (wanted <= 0 || !seatInRange(seat)) return 0;
    const int32_t room    = kMaxMissionUnitsPerSeat - missionUnitsHeld(seat);
    const int32_t allowed = std::clamp(room, 0, wanted);
    uint8_t&      logged  = missionRuntime.unitCeilingLogged[static_cast<size_t>(seat)];
    if (allowed < wanted && logged == 0) {
        logged = 1;
        SDL_Log("Mission: player %d holds %d units the mission made; it makes no more for that player until some "
                "are gone",
                seat, kMaxMissionUnitsPerSeat);
    }
    return allowed;
}

void MatchWorld::markMissionMade(Entity entity) {
    if (entity == kNullEntity || !registry.valid(entity)) return;
    if (!registry.allOf<MissionMade>(entity)) registry.emplace<MissionMade>(entity);
}

}  // namespace bkn
