// Towns in the match: capture by the only side inside the circle, and the
// income paid to the owner once a second.
//
// [SECTION] Who stands where
// [SECTION] Capture and payment

#include "sim/match_world.h"

#include "base/numbers.h"
#include "data/rules.h"
#include "data/unit_def.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Who stands where
// ---------------------------------------------------------------------------

constexpr uint64_t kTownCheckTicks = 30;  // once a second
constexpr float    kCarryRounding  = 1e-4f;  // money: what sixty float additions may lose

// A town's circle as the count reads it; a circle of no size (or NaN) holds nothing.
struct TownCircle {
    float x = 0.0f, z = 0.0f, r2 = 0.0f;
    bool  holds  = false;
    bool  atSea  = false;
};

using SeatCounts = std::array<int32_t, kSeatCount>;

// Per town, how many units and structures of each seat in play stand strictly
// inside it: aircraft never count, and out at sea only ships and swimming units
// do. Positions are read straight from the packed transforms; only what stands
// inside some circle is looked up further.
void countTownPresence(const Registry& registry, const std::vector<Town>& towns, const int32_t seatCount,
                       std::vector<TownCircle>& circles, std::vector<SeatCounts>& counts) {
    circles.resize(towns.size());
    for (size_t i = 0; i < towns.size(); ++i) {
        const Town& town = towns[i];
        circles[i]       = {.x     = town.centre.x,
                            .z     = town.centre.y,
                            .r2    = town.radius * town.radius,
                            .holds = town.radius > 0.0f,
                            .atSea = town.atSea};
    }
    counts.assign(towns.size(), SeatCounts{});
    const Storage<Transform>* transforms = registry.findStorage<Transform>();
    const Storage<Owner>*     owners     = registry.findStorage<Owner>();
    if (!transforms || !owners) return;
    const Storage<Unit>*       units     = registry.findStorage<Unit>();
    const Storage<Building>*   buildings = registry.findStorage<Building>();
    const std::vector<Entity>& entities  = transforms->entities();
    for (size_t slot = 0; slot < entities.size(); ++slot) {
        const Transform& t = transforms->at(slot);
        for (size_t i = 0; i < circles.size(); ++i) {
            const TownCircle& c  = circles[i];
            const float       dx = t.x - c.x, dz = t.z - c.z;
            if (!c.holds || !(dx * dx + dz * dz < c.r2)) continue;
            const Entity e     = entities[slot];
            const Owner* owner = owners->tryGet(e);
            if (!owner || owner->seat < 0 || owner->seat >= seatCount) break;
            int32_t& count = counts[i][static_cast<size_t>(owner->seat)];
            if (const Unit* unit = units ? units->tryGet(e) : nullptr) {
                const bool air      = unit->def != nullptr && unit->def->Air;
                const bool offshore = (unit->def != nullptr && unit->def->Naval) || unit->swimming != 0;
                if (!air && (!c.atSea || offshore)) ++count;
            }
            if (buildings && buildings->tryGet(e) && !c.atSea) ++count;
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Capture and payment
// ---------------------------------------------------------------------------

// The money a town pays this check: the whole part of its carry, held within
// 32 bits; the carry keeps only its fraction and never turns NaN.
int32_t townPayment(Town& town, const float incomeScale) {
    town.incomeCarry += static_cast<float>(town.income) / 60.0f * incomeScale;
    if (!std::isfinite(town.incomeCarry)) {
        const int32_t whole = truncateToInt(town.incomeCarry);
        town.incomeCarry    = 0.0f;
        return whole;
    }
    // A whole unit short only by the float sums' rounding is paid now, so that
    // an income per minute is paid whole over the minute's sixty checks.
    const float whole = std::trunc(town.incomeCarry + kCarryRounding);
    town.incomeCarry -= whole;
    if (town.incomeCarry < 0.0f && town.incomeCarry > -kCarryRounding) town.incomeCarry = 0.0f;
    return truncateToInt(whole);
}

}  // namespace

void MatchWorld::updateTowns() {
    if (tickCount % kTownCheckTicks != 0 || towns.empty()) return;

    const int32_t   seatCount = seatsInPlay();
    const Alliances groups    = alliancesOf(registry);
    thread_local std::vector<TownCircle> circles;
    thread_local std::vector<SeatCounts> counts;
    countTownPresence(registry, towns, seatCount, circles, counts);

    // Nothing here makes or ends a seat's structures, so a seat is asked once.
    std::array<int8_t, kSeatCount> defeated;
    defeated.fill(-1);
    const auto isDefeated = [&](const int32_t seat) {
        if (seat < 0 || seat >= kSeatCount) return isPlayerDefeated(seat);
        int8_t& known = defeated[static_cast<size_t>(seat)];
        if (known < 0) known = isPlayerDefeated(seat) ? 1 : 0;
        return known == 1;
    };
    const auto sameGroup = [&](const int32_t a, const int32_t b) { return a == b || groups.allied(a, b); };

    for (size_t index = 0; index < towns.size(); ++index) {
        Town& town = towns[index];
        if (town.owner >= 0 && isDefeated(town.owner)) town.owner = -1;

        const SeatCounts& count = counts[index];

        // Sides present: distinct alliance groups among the seats inside; the
        // leader has the most inside, the lower seat on a tie.
        int32_t groupsInside = 0, leader = -1;
        for (int32_t seat = 0; seat < seatCount; ++seat) {
            if (count[static_cast<size_t>(seat)] <= 0) continue;
            bool newGroup = true;
            for (int32_t other = 0; other < seat && newGroup; ++other)
                if (count[static_cast<size_t>(other)] > 0 && groups.allied(seat, other)) newGroup = false;
            if (newGroup) ++groupsInside;
            if (leader < 0 || count[static_cast<size_t>(seat)] > count[static_cast<size_t>(leader)]) leader = seat;
        }
        town.contested = groupsInside > 1;

        if (groupsInside == 0) {
            town.capturer = -1;
            town.progress = 0.0f;
        } else if (groupsInside == 1) {
            if (town.owner >= 0 && sameGroup(leader, town.owner)) {
                town.capturer = -1;
                town.progress = 0.0f;
            } else {
                if (town.capturer < 0 || !sameGroup(leader, town.capturer)) town.progress = 0.0f;
                town.capturer = leader;
                town.progress += 1.0f;
                if (town.progress >= rules.game.CaptureTime) {
                    MatchEvent event;
                    event.kind     = EventTownCaptured;
                    event.position = glm::vec3(town.centre.x, 0.0f, town.centre.y);
                    event.owner    = leader;
                    event.index    = static_cast<int32_t>(index);
                    event.value    = town.owner;
                    events.push_back(event);
                    town.owner    = leader;
                    town.capturer = -1;
                    town.progress = 0.0f;
                }
            }
        }

        if (town.owner < 0 || town.owner >= kSeatCount || town.contested) continue;
        SeatState&    seat   = seats[static_cast<size_t>(town.owner)];
        const int32_t amount = townPayment(town, seat.incomeScale);
        seat.addMoney(amount);
        seat.earned += amount;
    }
}

int32_t MatchWorld::townIncomeOf(const int32_t seat) const {
    int64_t sum = 0;
    for (const Town& town : towns)
        if (town.owner == seat && seat >= 0 && !town.contested) sum += town.income;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace bkn
