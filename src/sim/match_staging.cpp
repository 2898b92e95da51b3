// Putting the sides on the field before the first tick: start bases, and the
// two stress stagings. Everything is made through createStructure and
// createUnit; the stress armies' orders wait in pendingCommands for the first tick.
//
// [SECTION] Shared helpers
// [SECTION] Start bases
// [SECTION] Stress unit
// [SECTION] Stress armies

#include "sim/match_world.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/rules.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Shared helpers
// ---------------------------------------------------------------------------

// Start units stand in lines of four, 6 m apart across and 7 m apart in depth,
// the first line 16 m ahead of the structure.
constexpr int32_t kStagingLineUnits  = 4;
constexpr float   kStagingLineSpread = 6.0f;
constexpr float   kStagingLineDepth  = 7.0f;
constexpr float   kStagingFirstLine  = 16.0f;

// A stress army stands in rows of 32, 7 m apart, the first row 80 m out from its start.
constexpr int32_t kStagingStressRow     = 32;
constexpr float   kStagingStressSpacing = 7.0f;
constexpr float   kStagingStressReach   = 80.0f;

// Stress armies: rows 7 m apart from x = 60 m, the front line 150 m in from
// the near edge; 120 m of the map's width stays free of the rows.
constexpr float kStagingArmySpacing = 7.0f;
constexpr float kStagingArmyLeft    = 60.0f;
constexpr float kStagingArmyFront   = 150.0f;
constexpr float kStagingArmyMargin  = 120.0f;

// The unit vector along (dx, dz) when its length is above minLength, else +z.
glm::vec2 stagingDirection(glm::vec2 delta, float minLength) {
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    if (!(length > minLength) || !std::isfinite(length)) return {0.0f, 1.0f};
    return delta / length;
}

// The mix's definitions for count units: every pass over the mix grows each
// entry's accumulator by its share of the total and takes at most one unit of
// each entry whose accumulator has reached 1. Empty for a total of 0 or less
// (or one that is not finite).
std::vector<const UnitDef*> stagingComposeArmy(const std::vector<UnitShare>& mix, int32_t count) {
    std::vector<const UnitDef*> chosen;
    float total = 0.0f;
    for (const UnitShare& entry : mix) total += entry.share;
    if (!(total > 0.0f) || !std::isfinite(total)) return chosen;

    const size_t       wanted = static_cast<size_t>(missionBatch(count));
    std::vector<float> accumulators(mix.size(), 0.0f);
    chosen.reserve(wanted);
    while (chosen.size() < wanted) {
        // A pass that changes nothing would repeat forever (shares too small to
        // grow an accumulator any further): stop there.
        bool changed = false;
        for (size_t e = 0; e < mix.size(); ++e) {
            const float before = accumulators[e];
            accumulators[e] += mix[e].share / total;
            if (accumulators[e] >= 1.0f && chosen.size() < wanted) {
                accumulators[e] -= 1.0f;
                chosen.push_back(mix[e].unit);
                changed = true;
            }
            if (accumulators[e] != before) changed = true;
        }
        if (!changed) break;
    }
    return chosen;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Start bases
// ---------------------------------------------------------------------------

void MatchWorld::placeStartBases(uint32_t baseMask) {
    updateAlliances();
    const glm::vec2 centre(static_cast<float>(terrain.width) * terrain.cellSize * 0.5f,
                           static_cast<float>(terrain.depth) * terrain.cellSize * 0.5f);

    const int32_t seatCount = seatsInPlay();
    for (int32_t i = 0; i < seatCount; ++i) {
        SeatState& seat = seats[static_cast<size_t>(i)];
        if (!seat.faction && !rules.factionOrder.empty())
            seat.faction = rules.factionOrder[static_cast<size_t>(i) % rules.factionOrder.size()];
        seat.money = rules.game.StartMoney;
        if (((baseMask >> i) & 1u) == 0) continue;

        const glm::vec2 start = starts[static_cast<size_t>(i)];
        glm::vec2       p     = start;
        if (const BuildingDef* building = rules.startBuildingFor(seat.faction)) {
            p = snapStructurePosition(*building, start, 0.0f);
            if (missionMayCreate()) createStructure(i, *building, p, true, -1);
        }

        // A start at the very centre has no way toward it: it faces +z.
        const glm::vec2 ahead   = stagingDirection(centre - start, 0.0f);
        const float     heading = detAtan2(ahead.x, ahead.y);
        const glm::vec2 right(ahead.y, -ahead.x);

        const std::vector<UnitCount>& list =
            seat.faction && !seat.faction->StartUnit.empty() ? seat.faction->StartUnit : rules.game.StartUnit;
        // The data's counts are held to one batch a seat, the registry to its bound.
        int32_t k = 0;
        for (const UnitCount& entry : list) {
            if (!entry.unit) continue;
            for (int32_t n = 0; n < entry.count && k < kMaxMissionBatch && missionMayCreate(); ++n, ++k) {
                const float forward = static_cast<float>(k / kStagingLineUnits) * kStagingLineDepth + kStagingFirstLine;
                const float side    = (static_cast<float>(k % kStagingLineUnits) - 1.5f) * kStagingLineSpread;
                const glm::vec2 point   = navGrid.nearestPassable(p + forward * ahead + side * right, MoveGround);
                createUnit(*entry.unit, i, point, heading);
            }
        }
    }

    updatePower();
    fog.update(registry);
}

// ---------------------------------------------------------------------------
// [SECTION] Stress unit
// ---------------------------------------------------------------------------

void MatchWorld::stageStressUnit(int32_t count, const UnitDef* unit) {
    updateAlliances();
    const int32_t wanted = missionBatch(count);

    for (int32_t i = 0; i < 2; ++i) {
        const std::vector<UnitShare>& mix = rules.armyUnitsFor(seats[static_cast<size_t>(i)].faction);
        const glm::vec2 a = starts[static_cast<size_t>(i)];
        const glm::vec2 b = starts[static_cast<size_t>(1 - i)];
        // Starts less than a metre apart give no direction: the armies face +z.
        const glm::vec2 dir     = stagingDirection(b - a, 1.0f);
        const glm::vec2 base    = a + kStagingStressReach * dir;
        const float     heading = detAtan2(dir.x, dir.y);

        Command order = missionCommand(CommandKind::AttackMove, i);
        order.point   = b;
        for (int32_t j = 0; j < wanted && missionMayCreate(); ++j) {
            const UnitDef* def = unit;
            if (!def && !mix.empty()) def = mix[static_cast<size_t>(j) % mix.size()].unit;
            if (!def) break;
            const int32_t   column = j % kStagingStressRow - kStagingStressRow / 2;
            const float     across = static_cast<float>(column) * kStagingStressSpacing;
            const float     behind = static_cast<float>(j / kStagingStressRow) * kStagingStressSpacing;
            const glm::vec2 point(base.x + dir.y * across - behind * dir.x, base.y - dir.x * across - behind * dir.y);
            order.units.push_back(createUnit(*def, i, navGrid.nearestPassable(point, MoveGround), heading));
        }
        // Seat 0 stands; seat 1 attacks it.
        if (i == 1) pendingCommands.push_back(std::move(order));
    }

    fog.update(registry);
}

// ---------------------------------------------------------------------------
// [SECTION] Stress armies
// ---------------------------------------------------------------------------

void MatchWorld::stageStressArmies(int32_t count) {
    // The map is taken as square: its extent along x serves both axes.
    const float size = static_cast<float>(terrain.width) * terrain.cellSize;
    updateAlliances();
    const int32_t perRow = truncateToInt((size - kStagingArmyMargin) / kStagingArmySpacing);

    const int32_t seatCount = seatsInPlay();
    for (int32_t i = 0; i < seatCount; ++i) {
        SeatState& seat = seats[static_cast<size_t>(i)];
        if (!seat.faction && !rules.factionOrder.empty())
            seat.faction = rules.factionOrder[static_cast<size_t>(i) % rules.factionOrder.size()];

        // A map too small for one unit a row, or a mix without a positive total, stages nothing.
        if (perRow < 1) continue;
        const std::vector<const UnitDef*> chosen = stagingComposeArmy(rules.armyUnitsFor(seat.faction), count);
        if (chosen.empty()) continue;

        const bool  near    = i == 0;
        const float front   = near ? kStagingArmyFront : size - kStagingArmyFront;
        const float step    = near ? -kStagingArmySpacing : kStagingArmySpacing;
        const float heading = near ? 0.0f : kPi;

        Command order = missionCommand(CommandKind::AttackMove, i);
        order.point   = glm::vec2(size * 0.5f, size - front);
        for (size_t j = 0; j < chosen.size() && missionMayCreate(); ++j) {
            if (!chosen[j]) continue;
            const int32_t   n = static_cast<int32_t>(j);
            const glm::vec2 point(static_cast<float>(n % perRow) * kStagingArmySpacing + kStagingArmyLeft,
                                  front + static_cast<float>(n / perRow) * step);
            order.units.push_back(createUnit(*chosen[j], i, point, heading));
        }
        pendingCommands.push_back(std::move(order));
    }

    fog.update(registry);
}

}  // namespace bkn
