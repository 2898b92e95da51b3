// Transports: room aboard, boarding and unloading.
//
// [SECTION] Room aboard
// [SECTION] Boarding and unloading

#include "sim/match_world.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/unit_def.h"
#include "sim/footprint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace bkn {

namespace {

// Ticks a unit on its way to a transport follows one move before it is sent again,
// so that it follows a transport that drives off.
constexpr int32_t kBoardResendTicks = 30;
// Metres beyond the transport's own size within which a unit climbs aboard.
constexpr float kBoardReachMargin = 4.0f;

// Free seats and free vehicle space; either may be below 0 in an overfull transport.
struct BoardRoom {
    int64_t seats = 0;
    int64_t space = 0;
};

int32_t boardCargoSize(const UnitDef& def) { return std::max(def.CargoSize, 1); }

BoardRoom boardRoomOf(const UnitDef& transport, const Cargo& cargo) {
    BoardRoom room{transport.Capacity, transport.VehicleCapacity};
    for (const CargoItem& item : cargo.items) {
        if (item.def == nullptr) continue;
        if (item.def->Infantry)
            --room.seats;
        else
            room.space -= boardCargoSize(*item.def);
    }
    return room;
}

int32_t boardCount(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// The room of a transport with Cargo and a unit definition; none otherwise.
bool boardRoomFor(const Registry& r, Entity transport, BoardRoom& room) {
    if (!r.valid(transport)) return false;
    const Cargo* cargo = r.tryGet<Cargo>(transport);
    const Unit*  unit  = r.tryGet<Unit>(transport);
    if (cargo == nullptr || unit == nullptr || unit->def == nullptr) return false;
    room = boardRoomOf(*unit->def, *cargo);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Room aboard
// ---------------------------------------------------------------------------

int32_t MatchWorld::freeSeats(Entity transport) const {
    BoardRoom room;
    return boardRoomFor(registry, transport, room) ? boardCount(room.seats) : 0;
}

int32_t MatchWorld::freeDeckSpace(Entity transport) const {
    BoardRoom room;
    return boardRoomFor(registry, transport, room) ? boardCount(room.space) : 0;
}

bool MatchWorld::canCarry(Entity transport, const UnitDef& unit) const {
    BoardRoom room;
    if (!boardRoomFor(registry, transport, room)) return false;
    if (unit.Air || unit.Naval || unit.Hover) return false;
    if (unit.Infantry) return room.seats > 0;
    return room.space >= boardCargoSize(unit);
}

bool MatchWorld::canTransferCargo(Entity transport) const {
    if (!registry.valid(transport)) return false;
    const Unit*      unit = registry.tryGet<Unit>(transport);
    const Transform* t    = registry.tryGet<Transform>(transport);
    if (unit == nullptr || unit->def == nullptr || t == nullptr) return false;
    if (unit->swimming) return false;
    // A helicopter hands its load over only once it is down.
    if (unit->def->Air) return t->y - terrain.heightAt(t->x, t->z) < 1.0f;
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Boarding and unloading
// ---------------------------------------------------------------------------

namespace {

// Whether the unit may go on toward its transport; false drops its order.
bool boardOrderHolds(const MatchWorld& world, Entity unit, const Unit& u, int32_t seat, Entity transport,
                     const std::vector<Entity>& boarded) {
    const Registry& r = world.registry;
    if (transport == unit || !r.valid(transport) || !r.allOf<Cargo, Owner, Transform>(transport)) return false;
    if (r.get<Owner>(transport).seat != seat || u.def == nullptr) return false;
    // A transport that went aboard another this pass has no room left: its cargo is
    // a record now. A unit with passengers of its own would leave them nowhere.
    if (std::find(boarded.begin(), boarded.end(), transport) != boarded.end()) return false;
    if (const Cargo* own = r.tryGet<Cargo>(unit); own != nullptr && !own->items.empty()) return false;
    return world.canCarry(transport, *u.def);
}

void boardUnits(MatchWorld& world, std::vector<Entity>& boarded) {
    Registry& r = world.registry;
    r.view<Transform, BoardOrder, Owner, Unit>().each(
        [&](Entity e, Transform& t, BoardOrder& order, Owner& owner, Unit& u) {
            const Entity transport = order.transport;
            if (!boardOrderHolds(world, e, u, owner.seat, transport, boarded)) {
                r.remove<BoardOrder>(e);
                return;
            }
            const Transform& tt    = r.get<Transform>(transport);
            const UnitDef&   tdef  = *r.get<Unit>(transport).def;
            const float      reach = std::max(tdef.Length * 0.5f, tdef.Radius) + kBoardReachMargin;
            const float      dx = tt.x - t.x, dz = tt.z - t.z;
            if (std::sqrt(dx * dx + dz * dz) <= reach) {
                if (!world.canTransferCargo(transport)) return;  // waits beside it
                const Health*    h   = r.tryGet<Health>(e);
                const ScriptTag* tag = r.tryGet<ScriptTag>(e);
                r.get<Cargo>(transport).items.push_back(CargoItem{u.def, h != nullptr ? h->hp : u.def->MaxHealth,
                                                                  tag != nullptr ? tag->tag : -1,
                                                                  r.allOf<MissionMade>(e)});
                boarded.push_back(e);
                return;
            }
            if (r.allOf<MoveOrder>(e) && ++order.ticks < kBoardResendTicks) return;
            order.ticks = 0;
            world.sendUnitTo(e, {tt.x, tt.z});
        });
}

void boardUnload(MatchWorld& world, Entity transport) {
    Registry& r     = world.registry;
    Cargo&    cargo = r.get<Cargo>(transport);
    if (cargo.items.empty()) {
        cargo.unload = false;
        return;
    }
    if (!world.canTransferCargo(transport)) return;  // keeps the order for the first tick it can
    const std::vector<CargoItem> items = std::move(cargo.items);
    cargo.items.clear();
    cargo.unload = false;

    const Transform t      = r.get<Transform>(transport);
    const int32_t   seat   = r.get<Owner>(transport).seat;
    const float     radius = r.get<Unit>(transport).def->Radius;
    float           ring   = radius + 2.5f;
    for (const CargoItem& item : items)
        if (item.def != nullptr) ring = std::max(ring, radius + item.def->Radius + 1.5f);
    const float count = static_cast<float>(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const CargoItem& item = items[i];
        if (item.def == nullptr) continue;
        // The first comes out behind the transport, the rest round it, each facing away.
        const float     a     = t.yaw + kPi + static_cast<float>(i) * kTwoPi / count;
        const glm::vec2 point = world.navGrid.nearestPassable({t.x + ring * detSin(a), t.z + ring * detCos(a)},
                                                              MoveGround);
        const Entity    e     = world.createUnit(*item.def, seat, point, wrapAngle(a));
        r.get<Health>(e).hp = item.hp;
        if (item.tag >= 0) r.emplaceOrReplace<ScriptTag>(e, item.tag);
        if (item.missionMade) world.markMissionMade(e);
    }
}

}  // namespace

void updateBoarding(MatchWorld& world) {
    Registry&           r = world.registry;
    std::vector<Entity> boarded;  // in boarding order
    boardUnits(world, boarded);
    for (const Entity e : boarded) {
        r.remove<Selected>(e);
        r.destroy(e);
    }

    std::vector<Entity> unloading;
    r.view<Transform, Cargo, Owner, Unit>().each([&](Entity e, Transform&, Cargo& cargo, Owner&, Unit& u) {
        if (cargo.unload && u.def != nullptr) unloading.push_back(e);
    });
    for (const Entity e : unloading) boardUnload(world, e);
}

}  // namespace bkn
