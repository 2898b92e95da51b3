#pragma once
// A mission's match staged as the game stages one from its set-up: the seats,
// the world built from the mission's map, the start bases, the computer seats
// and the mission runtime. Until the match records stage a world themselves,
// the tests that play missions stage them here.

#include "data/rules.h"
#include "defs/map_def.h"
#include "defs/mission_def.h"
#include "sim/later_records.h"
#include "sim/match_world.h"
#include "sim/mission_runtime.h"
#include "world/world_build.h"

#include <algorithm>
#include <cstdint>

namespace bkn::test {

// Stages the match set-up on a freshly made world; false, with the world untouched,
// when the set-up names a map or a mission the data lacks.
inline bool stageMission(MatchWorld& world, const Rules& rules, const MatchSpec& spec) {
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
    world.playerCount         = std::clamp(spec.players, 2, kSeatCount);
    world.fogEnabled          = spec.fog;
    world.superweaponsAllowed = spec.superweapons;
    for (int32_t i = 0; i < world.playerCount; ++i) {
        const SeatSpec& seat                 = spec.seats[static_cast<size_t>(i)];
        world.seats[static_cast<size_t>(i)].faction = seat.faction.empty() ? nullptr : rules.findFaction(seat.faction);
        world.seats[static_cast<size_t>(i)].team    = seat.team;
    }
    for (int32_t i = 0; i < kSeatCount; ++i)
        world.seatStart[static_cast<size_t>(i)] = i < world.playerCount ? spec.seats[static_cast<size_t>(i)].start : -1;

    if (map)
        buildMatchWorld(world, map->seed, false, map->widthCells, map);
    else
        buildMatchWorld(world, spec.terrainSeed, false, spec.terrainCells, nullptr);

    // Every seat gets its base but those whose Player line switches it off.
    uint32_t baseMask = ~0u;
    if (mission)
        for (size_t k = 0; k < mission->players.size() && k < 32; ++k)
            if (!mission->players[k].base) baseMask &= ~(1u << k);
    world.placeStartBases(baseMask);

    for (int32_t i = 0; i < world.playerCount; ++i) {
        const SeatSpec& seat  = spec.seats[static_cast<size_t>(i)];
        SeatState&      state = world.seats[static_cast<size_t>(i)];
        state.incomeScale     = seat.income;
        if (seat.startMoney >= 0) state.money = seat.startMoney;
        if (seat.ai)
            world.computerPlayers.emplace_back(i, seat.aiDelay, aiSeedForSeat(spec.aiSeed, i), seat.difficulty,
                                               seat.persona);
    }

    if (mission) startMissionRuntime(world, *mission, spec);
    return true;
}

}  // namespace bkn::test
