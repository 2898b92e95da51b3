// Staging a match set-up into a world, and the menu battle's starting forces.
//
// [SECTION] Match set-up
// [SECTION] Menu battle

#include "records/match_staging.h"

#include "data/rules.h"
#include "defs/map_def.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"
#include "sim/mission_runtime.h"
#include "world/world_build.h"

#include <algorithm>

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
// [SECTION] Menu battle
// ---------------------------------------------------------------------------

bool hasJetSlots(const BuildingDef&) { return false; }

void placeStartingForces(MatchWorld&, const MenuBattleSettings&) {}

}  // namespace bkn
