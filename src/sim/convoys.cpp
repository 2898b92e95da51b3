// Convoy vehicles: paid once at their destination, then home and gone.

#include "data/building_def.h"
#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bkn {

namespace {

constexpr float    kConvoyHomeReach  = 40.0f;  // metres from home at which a returned vehicle leaves
constexpr float    kConvoyStopReach  = 30.0f;  // metres beyond a destination's half size
constexpr uint64_t kConvoyRenewTicks = 150;    // a moving vehicle is sent again every 5 s

// The seat's nearest finished structure of the kind; the first met on equal distances.
const Transform* convoyDestination(const Registry& registry, const ConvoyRun& run, glm::vec2 from) {
    const Transform* best     = nullptr;
    float            bestDist = 0.0f;
    if (run.destination == nullptr) return best;
    registry.view<Transform, Building, Owner>().each(
        [&](Entity e, const Transform& t, const Building& b, const Owner& o) {
            if (o.seat != run.player || b.def != run.destination || registry.allOf<Construction>(e)) return;
            const float dx = t.x - from.x, dz = t.z - from.y;
            const float dist = std::sqrt(dx * dx + dz * dz);
            if (best == nullptr || dist < bestDist) {
                best     = &t;
                bestDist = dist;
            }
        });
    return best;
}

void convoySend(MatchWorld& world, Entity vehicle, int32_t seat, glm::vec2 point) {
    Command move = missionCommand(CommandKind::Move, seat);
    move.units.push_back(vehicle);
    move.point = point;
    world.pendingCommands.push_back(std::move(move));
}

}  // namespace

void MatchWorld::startConvoy(const MissionAction& action) {
    const MissionDef* mission = missionRuntime.mission;
    const UnitDef*    d       = action.unit;
    if (mission == nullptr || d == nullptr || !seatInRange(action.player) || !missionMayCreate()) return;
    if (missionUnitsAllowed(action.player, 1) == 0) return;
    const glm::vec2 home    = missionAreaPoint(*mission, action.area);
    const Entity    vehicle = createUnit(*d, action.player, navGrid.nearestPassable(home, d->moveClass()), 0.0f);
    markMissionMade(vehicle);
    const bool      tagged  = action.tag >= 0 && static_cast<size_t>(action.tag) < mission->tags.size();
    tagUnit(vehicle, tagged ? action.tag : -1);
    registry.emplace<ConvoyRun>(vehicle,
                                ConvoyRun{action.player, action.building, action.amount, home.x, home.y, false});
}

void MatchWorld::updateConvoys() {
    std::vector<Entity> leaving;
    registry.view<ConvoyRun, Transform, Unit>().each([&](Entity e, ConvoyRun& run, const Transform& t, const Unit&) {
        const glm::vec2 p(t.x, t.z);
        glm::vec2       target(run.homeX, run.homeZ);
        float           reach = kConvoyHomeReach;
        if (!run.delivered) {
            const Transform* destination = convoyDestination(registry, run, p);
            if (destination == nullptr) return;  // nowhere to go until one is finished
            target = {destination->x, destination->z};
            reach  = std::max(run.destination->Size.x, run.destination->Size.y) * 0.5f + kConvoyStopReach;
        }
        const Owner*    owner = registry.tryGet<Owner>(e);
        const int32_t   seat  = owner ? owner->seat : run.player;
        const glm::vec2 d     = target - p;
        if (std::sqrt(d.x * d.x + d.y * d.y) < reach) {
            if (run.delivered) {
                leaving.push_back(e);
                return;
            }
            // Paid to the convoy's player, whoever drives it; held within the money range.
            if (seatInRange(run.player)) seats[static_cast<size_t>(run.player)].addMoney(run.amount);
            run.delivered = true;
            convoySend(*this, e, seat, {run.homeX, run.homeZ});
            return;
        }
        // Sent again when idle, and on the vehicle's own beat while it drives.
        if (!registry.allOf<MoveOrder>(e) || (uint64_t{entityBits(e)} + tickCount) % kConvoyRenewTicks == 0)
            convoySend(*this, e, seat, target);
    });
    for (const Entity e : leaving) registry.destroy(e);
}

}  // namespace bkn
