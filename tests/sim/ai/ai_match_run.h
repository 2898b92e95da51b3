#pragma once
// Whole matches of computer seats on a shipped map, headless: what each seat
// finished, its lowest money, whether its commands named only its own seat and
// units, and the state digest after every tick.

#include "data/rules.h"
#include "records/match_staging.h"
#include "sim/ai/computer_player.h"
#include "sim/match_world.h"
#include "sim/components.h"
#include "sim/state_digest.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn::test {

struct AiSeatRecord {
    bool        powerFinished     = false;  // a Power-role structure finished during the match
    bool        barracksFinished  = false;  // a Barracks-role structure finished during the match
    int32_t     structuresDone    = 0;
    int32_t     unitsDone         = 0;
    int32_t     armyUnitsDone     = 0;  // of the seat's army list
    int32_t     lowestMoney       = INT32_MAX;
    int32_t     commands          = 0;
    int32_t     foreignCommands   = 0;  // naming another seat, or units the seat does not own
    std::string firstForeign;
};

struct AiMatchRun {
    std::vector<uint64_t>       digests;  // after every tick
    std::array<AiSeatRecord, 8> seats;
};

// A match of computer seats only on the map: Normal, match seed 1, the teams given (-1 none).
inline MatchSpec aiMatchSpec(const char* map, const std::vector<int32_t>& teams) {
    MatchSpec spec;
    spec.map     = map;
    spec.aiSeed  = 1;
    spec.players = static_cast<int32_t>(teams.size());
    for (size_t i = 0; i < teams.size(); ++i) {
        spec.seats[i].ai         = true;
        spec.seats[i].difficulty = "Normal";
        spec.seats[i].team       = teams[i];
    }
    return spec;
}

// Checks each computer player's new commands right after its own step, when
// the tick names its phase.
class AiCommandWatch final : public PhaseProfiler {
public:
    AiCommandWatch(MatchWorld& world, AiMatchRun& run) : world_(world), run_(run) {}

    void phase(const char* name) override {
        if (std::strcmp(name, "start") == 0) {
            seen_ = world_.pendingCommands.size();
            return;
        }
        int seatNumber = 0;
        if (std::sscanf(name, "ai p%d", &seatNumber) != 1) return;
        const int32_t seat = seatNumber - 1;
        for (; seen_ < world_.pendingCommands.size(); ++seen_) check(seat, world_.pendingCommands[seen_]);
    }

private:
    void check(int32_t seat, const Command& command) {
        AiSeatRecord& record = run_.seats[static_cast<size_t>(seat)];
        ++record.commands;
        bool own = command.seat == seat;
        for (const Entity unit : command.units) {
            const Owner* owner = world_.registry.valid(unit) ? world_.registry.tryGet<Owner>(unit) : nullptr;
            if (!owner || owner->seat != seat) own = false;
        }
        if (own) return;
        if (record.foreignCommands++ == 0)
            record.firstForeign = "tick " + std::to_string(world_.tickCount) + " kind " +
                                  std::to_string(static_cast<int>(command.kind)) + " seat " +
                                  std::to_string(command.seat);
    }

    MatchWorld& world_;
    AiMatchRun& run_;
    size_t      seen_ = 0;
};

// Per seat: waves launched, and whether a wave's member ever stood within
// 150 m of the wave's target (its last waypoint).
struct WaveWatch {
    std::array<int32_t, 8> launched = {};
    std::array<bool, 8>    reached  = {};

    void operator()(const MatchWorld& world) {
        for (const ComputerPlayer& player : world.computerPlayers) {
            if (!seatInRange(player.seat)) continue;
            const size_t seat = static_cast<size_t>(player.seat);
            launched[seat]    = player.army.wavesLaunched;
            for (const TaskGroup& group : player.army.groups) {
                if (group.kind != GroupKind::Wave || group.waypoints.empty()) continue;
                for (const Entity member : group.members) {
                    const Transform* t = world.registry.tryGet<Transform>(member);
                    if (t && glm::length(glm::vec2(t->x, t->z) - group.waypoints.back()) <= 150.0f)
                        reached[seat] = true;
                }
            }
        }
    }
};

// Runs the staged match for the ticks; onTick (may be empty) sees the world after each.
template <class OnTick>
AiMatchRun runAiMatch(const Rules& rules, const MatchSpec& spec, uint64_t ticks, OnTick&& onTick) {
    AiMatchRun run;
    auto       world = std::make_unique<MatchWorld>(rules);
    if (!stageMatchWorld(*world, spec)) return run;
    AiCommandWatch watch(*world, run);
    world->profiler = &watch;
    run.digests.reserve(ticks);
    for (uint64_t t = 0; t < ticks; ++t) {
        world->tick(kTickSeconds);
        run.digests.push_back(stateDigest(*world));
        for (const MatchEvent& event : world->events) {
            if (!seatInRange(event.owner)) continue;
            AiSeatRecord&     record  = run.seats[static_cast<size_t>(event.owner)];
            const FactionDef* faction = world->seats[static_cast<size_t>(event.owner)].faction;
            if (event.kind == EventStructureComplete && event.buildingDef) {
                ++record.structuresDone;
                const BuildingRole role = buildingRoleFor(rules, *event.buildingDef, faction);
                record.powerFinished    = record.powerFinished || role == BuildingRole::Power;
                record.barracksFinished = record.barracksFinished || role == BuildingRole::Barracks;
            } else if (event.kind == EventUnitReady && event.unitDef) {
                ++record.unitsDone;
                for (const UnitShare& entry : rules.armyUnitsFor(faction))
                    if (entry.unit == event.unitDef) {
                        ++record.armyUnitsDone;
                        break;
                    }
            }
        }
        world->events.clear();
        for (int32_t seat = 0; seat < world->seatsInPlay(); ++seat) {
            AiSeatRecord& record = run.seats[static_cast<size_t>(seat)];
            record.lowestMoney   = std::min(record.lowestMoney, world->seats[static_cast<size_t>(seat)].money);
        }
        onTick(*world);
    }
    world->profiler = nullptr;
    return run;
}

}  // namespace bkn::test
