// Power balance of every seat, and selling structures.
//
// [SECTION] Power
// [SECTION] Selling

#include "sim/match_world.h"

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/footprint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace bkn {

namespace {

int32_t powerHeldToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Power
// ---------------------------------------------------------------------------

void MatchWorld::updatePower() {
    // Summed wide: a data file may give any 32-bit Power to any number of structures.
    std::array<int64_t, kSeatCount> made = {}, used = {};
    registry.view<Building, Owner>().each([&](Entity e, const Building& building, const Owner& owner) {
        if (building.def == nullptr || !seatInRange(owner.seat) || registry.allOf<Construction>(e)) return;
        const int64_t p = building.def->Power;
        const size_t  s = static_cast<size_t>(owner.seat);
        if (p < 0) {
            if (!registry.allOf<SelfPowered>(e)) used[s] -= p;
        } else {
            made[s] += p;
        }
    });
    for (size_t s = 0; s < seats.size(); ++s) {
        seats[s].powerMade = powerHeldToInt32(made[s]);
        seats[s].powerUsed = powerHeldToInt32(used[s]);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Selling
// ---------------------------------------------------------------------------

int32_t MatchWorld::sellValue(int32_t seat, Entity entity) const {
    if (!seatInRange(seat) || !registry.valid(entity)) return -1;
    const Building* building = registry.tryGet<Building>(entity);
    const Owner*    owner    = registry.tryGet<Owner>(entity);
    const Health*   health   = registry.tryGet<Health>(entity);
    if (!building || building->def == nullptr || !owner || !health || !registry.allOf<Transform>(entity)) return -1;
    if (owner->seat != seat) return -1;
    const BuildingDef& def = *building->def;

    // Nothing sold takes money: a negative Cost in the data pays back nothing.
    int64_t value = 0;
    if (registry.allOf<Construction>(entity)) {
        value = std::max(def.Cost, 0);
    } else {
        // In 32-bit floats, the cost times the refund first: 1000 at 70 % pays 350.
        const float share  = clampUnit(health->hp / health->maxHp);
        const float refund = static_cast<float>(def.Cost) * rules.game.SellRefund;
        value              = std::max(truncateToInt(std::floor(refund * share)), 0);
    }
    if (const ProductionQueue* pq = registry.tryGet<ProductionQueue>(entity))
        for (const UnitDef* unit : pq->queue)
            if (unit != nullptr) value += std::max(unit->Cost, 0);
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

bool MatchWorld::sellStructure(int32_t seat, Entity entity) {
    const int32_t value = sellValue(seat, entity);
    // A structure at no health is the deaths phase's, NaN health included.
    if (value < 0 || !(registry.get<Health>(entity).hp > 0.0f)) return false;
    SeatState& seller = seats[static_cast<size_t>(seat)];
    seller.addMoney(value);

    const Transform    t   = registry.get<Transform>(entity);
    const BuildingDef& def = *registry.get<Building>(entity).def;
    // The footprint lies on the ground at the yaw it was stamped at, which for a
    // map structure may differ from the heading it is drawn at.
    const float laidYaw = stampedYaw(def, t.yaw, true);

    MatchEvent event;
    event.kind        = EventStructureSold;
    event.position    = glm::vec3(t.x, t.y, t.z);
    event.heading     = t.yaw;
    event.size        = turnsOffGrid(def, laidYaw) ? def.Size : footprintSizeAtHeading(def, laidYaw);
    event.subject     = static_cast<int32_t>(entityBits(entity));
    event.buildingDef = &def;
    event.value       = value;
    event.faction     = seller.faction;
    if (const Construction* site = registry.tryGet<Construction>(entity))
        event.factor = def.BuildTime > 0.0f ? clampUnit(site->progress / def.BuildTime) : 1.0f;
    events.push_back(event);

    navGrid.stampFootprint(def, {t.x, t.z}, laidYaw, -1);
    registry.destroy(entity);
    // Routes planned around the freed ground are stale.
    if (registry.findStorage<Path>()) registry.clearComponents<Path>();
    return true;
}

}  // namespace bkn
