// Staging a match set-up into a world, and the menu battle's starting forces.
//
// [SECTION] Match set-up
// [SECTION] Menu battle: side frames
// [SECTION] Menu battle: structures
// [SECTION] Menu battle: armies
// [SECTION] Menu battle

#include "records/match_staging.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/menu_settings.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "defs/map_def.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"
#include "sim/mission_runtime.h"
#include "world/world_build.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Match set-up
// ---------------------------------------------------------------------------

bool stageMatchWorld(MatchWorld& world, const MatchSpec& spec) {
    const Rules&  rules = world.rules;
    const MapDef* map = nullptr;
    if (!spec.map.empty()) {
        map = rules.findMap(spec.map);
        if (!map) return false;
    }
    const MissionDef* mission = nullptr;
    if (!spec.mission.empty()) {
        mission = rules.missions.find(spec.mission);
        if (!mission) return false;
    }

    for (SeatState& seat : world.seats) seat = SeatState{};
    world.playerCount = std::clamp(spec.players, 2, kSeatCount);
    world.fogEnabled = spec.fog;
    world.superweaponsAllowed = spec.superweapons;
    for (int32_t i = 0; i < world.playerCount; ++i) {
        const SeatSpec& seat = spec.seats[size_t(i)];
        world.seats[size_t(i)].faction = seat.faction.empty() ? nullptr : rules.findFaction(seat.faction);
        world.seats[size_t(i)].team = seat.team;
    }
    for (int32_t i = 0; i < kSeatCount; ++i)
        world.seatStart[size_t(i)] = i < world.playerCount ? spec.seats[size_t(i)].start : -1;

    // A set-up from a replay, a save or a peer may carry any size: the map reader's range holds.
    if (map)
        buildMatchWorld(world, map->seed, false, map->widthCells, map);
    else
        buildMatchWorld(world, spec.terrainSeed, false,
                        std::clamp(spec.terrainCells, kFewestGeneratedCells, kMostGeneratedCells), nullptr);

    // Every seat gets its base but those whose Player line switches it off.
    uint32_t baseMask = ~0u;
    if (mission)
        for (size_t k = 0; k < mission->players.size() && k < 32; ++k)
            if (!mission->players[k].base) baseMask &= ~(1u << k);
    world.placeStartBases(baseMask);

    for (int32_t i = 0; i < world.playerCount; ++i) {
        const SeatSpec& seat = spec.seats[size_t(i)];
        SeatState&      state = world.seats[size_t(i)];
        state.incomeScale = seat.income;
        if (seat.startMoney >= 0) state.money = seat.startMoney;
        if (seat.ai)
            world.computerPlayers.emplace_back(i, seat.aiDelay, aiSeedForSeat(spec.aiSeed, i), seat.difficulty,
                                               seat.persona);
    }

    if (mission) startMissionRuntime(world, *mission, spec);
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Menu battle: side frames
// ---------------------------------------------------------------------------

namespace {

// Where a side stands and which way it looks; side offsets run along right,
// forward turned a quarter turn, (-fz, fx), or the opposite for a mirrored side.
struct BattleSide {
    glm::vec2 origin  = glm::vec2(0.0f);
    glm::vec2 forward = glm::vec2(1.0f, 0.0f);
    glm::vec2 right   = glm::vec2(0.0f, 1.0f);

    glm::vec2 at(float forwardOffset, float sideOffset) const {
        return origin + forward * forwardOffset + right * sideOffset;
    }
};

// Starts this close give no direction to face.
constexpr float kBattleNearStarts = 1.0f;
// The structure search: rings 2 m apart, candidates 2 m of arc apart on a ring,
// out to 120 m for a shore structure (it needs a shoreline) and 60 m for others.
constexpr float kBattleRingStep    = 2.0f;
constexpr float kBattleShoreReach  = 120.0f;
constexpr float kBattleLandReach   = 60.0f;
constexpr float kBattleCentreAngle = 7.0f;  // past a full turn: the centre is tried once
constexpr float kBattleFullTurn    = 6.2831855f;
// Armies: infantry 2.5 m apart, vehicles their longer side plus 3 m.
constexpr float kBattleInfantrySpacing = 2.5f;
constexpr float kBattleVehicleGap      = 3.0f;
// The second side's superweapons start behind, so that the first side's fire first.
constexpr float kBattleSecondSideCharge = 0.85f;

glm::vec2 battleDirection(glm::vec2 from, glm::vec2 to) {
    const glm::vec2 delta  = to - from;
    const float     length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    if (!(length > kBattleNearStarts) || !std::isfinite(length)) return {1.0f, 0.0f};
    return delta / length;
}

// Side 1 is side 0 mirrored across the line halfway between the starts, or
// turned half a turn about its middle.
std::array<BattleSide, 2> battleFrames(const MatchWorld& world, bool mirror) {
    std::array<BattleSide, 2> frames;
    for (size_t i = 0; i < 2; ++i) {
        BattleSide& f = frames[i];
        f.origin      = world.starts[i];
        f.forward     = battleDirection(world.starts[i], world.starts[1 - i]);
        f.right       = glm::vec2(-f.forward.y, f.forward.x);
    }
    if (mirror) frames[1].right = -frames[1].right;
    return frames;
}

// ---------------------------------------------------------------------------
// [SECTION] Menu battle: structures
// ---------------------------------------------------------------------------

bool battleFactionMayUse(const std::vector<FactionDef*>& listed, const FactionDef* faction) {
    return listed.empty() || !faction || std::find(listed.begin(), listed.end(), faction) != listed.end();
}

// The first snapped point outwards from `wanted` where the side may place the
// structure; false when none lies within the search's reach.
bool battleStructurePoint(MatchWorld& world, int32_t side, const BuildingDef& def, glm::vec2 wanted,
                          glm::vec2& found) {
    const float   reach = def.Shore ? kBattleShoreReach : kBattleLandReach;
    // Whole ring counts: a float radius summed step by step would drift.
    const int32_t rings = truncateToInt(reach / kBattleRingStep);
    for (int32_t k = 0; k <= rings; ++k) {
        const float r    = kBattleRingStep * static_cast<float>(k);
        const float step = k == 0 ? kBattleCentreAngle : kBattleRingStep / r;
        for (int32_t i = 0;; ++i) {
            const float a = static_cast<float>(i) * step;
            if (!(a < kBattleFullTurn)) break;
            const glm::vec2 candidate(wanted.x + detCos(a) * r, wanted.y + detSin(a) * r);
            const glm::vec2 snapped = world.snapStructurePosition(def, candidate, 0.0f);
            if (world.chooseRotation(side, def, snapped, true) < 0) continue;
            found = snapped;
            return true;
        }
    }
    return false;
}

void placeBattleStructures(MatchWorld& world, const BattleSide& frame, int32_t side,
                           const MenuBattleSettings& battle) {
    SeatState& seat = world.seats[static_cast<size_t>(side)];
    for (const MenuBattleStructure& line : battle.Structure) {
        if (!line.building || !world.missionMayCreate()) continue;
        const BuildingDef& def = *line.building;
        if (!battleFactionMayUse(def.Faction, seat.faction)) continue;
        glm::vec2 point(0.0f);
        if (battleStructurePoint(world, side, def, frame.at(line.forward, line.side), point))
            world.createStructure(side, def, point, true, -1);
    }
    if (seat.money < battle.Money) seat.money = battle.Money;
}

// Superweapons part charged, those of every seat but the first less.
void chargeBattleSuperweapons(MatchWorld& world, float fraction) {
    world.registry.view<Building, SuperCharge, Owner>().each(
        [&](Entity, const Building& building, SuperCharge& charge, const Owner& owner) {
            if (!building.def || !building.def->Superweapon) return;
            float seconds = building.def->Superweapon->ChargeTime * fraction;
            if (owner.seat != 0) seconds *= kBattleSecondSideCharge;
            charge.charge = seconds;
        });
}

// ---------------------------------------------------------------------------
// [SECTION] Menu battle: armies
// ---------------------------------------------------------------------------

// The first listed unit the side's faction may field; any first one for a side without a faction.
const UnitDef* battleArmyUnit(const MenuBattleArmy& line, const FactionDef* faction) {
    for (const UnitDef* def : line.units)
        if (def && battleFactionMayUse(def->Faction, faction)) return def;
    return nullptr;
}

void placeBattleArmy(MatchWorld& world, const std::array<BattleSide, 2>& frames, int32_t side,
                     const MenuBattleArmy& line) {
    const BattleSide& own   = frames[static_cast<size_t>(side)];
    const BattleSide& enemy = frames[static_cast<size_t>(1 - side)];
    const UnitDef*    def   = battleArmyUnit(line, world.seats[static_cast<size_t>(side)].faction);
    if (!def) return;

    // The data set no bound on the count: one batch a line, as the missions have.
    const int32_t   count   = missionBatch(line.count);
    const double    root    = std::ceil(std::sqrt(2.0 * static_cast<double>(count)));  // IEEE: alike everywhere
    const int32_t   columns = std::max(1, static_cast<int32_t>(root));
    const float     spacing = def->Infantry ? kBattleInfantrySpacing
                                            : std::max(def->Length, def->Width) + kBattleVehicleGap;
    const glm::vec2 centre  = own.at(line.forward, line.side);
    const float     heading = detAtan2(own.forward.x, own.forward.y);

    // Ships sail for the enemy's matching spot, jets strike halfway there; the rest go for the enemy's start.
    Command order = missionCommand(CommandKind::AttackMove, side);
    order.point   = enemy.origin;
    if (def->Naval || def->Jet) order.point = enemy.at(line.forward, line.side);
    if (def->Jet) order.point = (order.point + centre) * 0.5f;

    Entity base = kNullEntity;
    if (def->Jet) base = world.nearestStructureWhere(side, centre, [](const BuildingDef& b) { return hasJetSlots(b); });

    const float middle = static_cast<float>(columns - 1) * 0.5f;
    for (int32_t k = 0; k < count && world.missionMayCreate(); ++k) {
        if (def->Jet && (base == kNullEntity || world.freeJetSlots(base) <= 0)) break;
        const float across = (static_cast<float>(k % columns) - middle) * spacing;
        const float behind = static_cast<float>(k / columns) * spacing;
        glm::vec2   point  = centre + own.right * across - own.forward * behind;
        if (!def->Air) point = world.navGrid.nearestPassable(point, def->moveClass());
        const Entity unit = world.createUnit(*def, side, point, heading);
        if (def->Jet) world.homeJet(unit, base);
        order.units.push_back(unit);
    }
    if (!order.units.empty()) world.pendingCommands.push_back(std::move(order));
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Menu battle
// ---------------------------------------------------------------------------

bool hasJetSlots(const BuildingDef& def) { return !def.JetSlot.empty(); }

void placeStartingForces(MatchWorld& world, const MenuBattleSettings& battle) {
    world.updateAlliances();
    if (world.seatsInPlay() < 2) return;

    const std::array<BattleSide, 2> frames = battleFrames(world, battle.Mirror);
    for (int32_t side = 0; side < 2; ++side)
        placeBattleStructures(world, frames[static_cast<size_t>(side)], side, battle);
    world.updatePower();
    chargeBattleSuperweapons(world, battle.Charge);
    for (int32_t side = 0; side < 2; ++side)
        for (const MenuBattleArmy& line : battle.Army) placeBattleArmy(world, frames, side, line);
    world.fog.update(world.registry);
}

}  // namespace bkn
