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

// One unit or structure that can count for its seat.
struct TownPresence {
    float   x = 0.0f, z = 0.0f;
    int32_t seat     = 0;
    bool    offshore = false;  // counts at a town out at sea
};

// Every counting unit and structure of the seats in play, gathered once per
// check so that each town walks a plain list.
void gatherTownPresence(const Registry& registry, const int32_t seatCount, std::vector<TownPresence>& units,
                        std::vector<TownPresence>& structures) {
    units.clear();
    structures.clear();
    registry.view<Transform, Owner, Unit>().each(
        [&](Entity, const Transform& t, const Owner& owner, const Unit& unit) {
            if (owner.seat < 0 || owner.seat >= seatCount) return;
            if (unit.def != nullptr && unit.def->Air) return;
            const bool offshore = (unit.def != nullptr && unit.def->Naval) || unit.swimming != 0;
            units.push_back({.x = t.x, .z = t.z, .seat = owner.seat, .offshore = offshore});
        });
    registry.view<Transform, Owner, Building>().each([&](Entity, const Transform& t, const Owner& owner, const Building&) {
        if (owner.seat < 0 || owner.seat >= seatCount) return;
        structures.push_back({.x = t.x, .z = t.z, .seat = owner.seat});
    });
}

// Adds one to the seat of everything strictly inside the circle; a circle of
// no size (or NaN) holds nothing.
void townCountInside(const std::vector<TownPresence>& list, const Town& town, const bool offshoreOnly,
                 std::array<int32_t, kSeatCount>& count) {
    if (!(town.radius > 0.0f)) return;
    const float r2 = town.radius * town.radius;
    for (const TownPresence& p : list) {
        if (offshoreOnly && !p.offshore) continue;
        const float dx = p.x - town.centre.x, dz = p.z - town.centre.y;
        if (dx * dx + dz * dz < r2) ++count[static_cast<size_t>(p.seat)];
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
    const float whole = std::trunc(town.incomeCarry);
    town.incomeCarry -= whole;
    return truncateToInt(whole);
}

}  // namespace

void MatchWorld::updateTowns() {
    if (tickCount % kTownCheckTicks != 0 || towns.empty()) return;

    const int32_t   seatCount = seatsInPlay();
    const Alliances groups    = alliancesOf(registry);
    thread_local std::vector<TownPresence> units, structures;
    gatherTownPresence(registry, seatCount, units, structures);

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

        std::array<int32_t, kSeatCount> count = {};
        townCountInside(units, town, town.atSea, count);
        if (!town.atSea) townCountInside(structures, town, false, count);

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
