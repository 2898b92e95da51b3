// A mission's match set-up, the computer seats' seeds, and the Produce orders
// served as factories finish units.

#include "data/ai_settings.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "defs/map_def.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace bkn {

// Turns a mission definition into the MatchSpec that starts its match, and later hands finished
// units to waiting Produce orders. The match seed passes through the spec as aiSeed, which
// startMissionRuntime keeps as the runtime's seed; aiSeedForSeat mixes such a seed with a seat
// number. In the running match, applyProduceOrders uses up missionRuntime.produceOrders and queues
// its attack moves in pendingCommands.
uint32_t aiSeedForSeat(uint32_t matchSeed, int32_t seat) {
    // The integer part of 2^32 over the golden ratio spreads neighbouring seats apart.
    constexpr uint32_t kGoldenRatio = 0x9E3779B9u;
    // Adding 1 makes seat 0 count too: with match seed 0 the sum would else be 0, which the mixing
    // below leaves at 0. Unsigned overflow wraps.
    uint32_t           h            = matchSeed + (static_cast<uint32_t>(seat) + 1u) * kGoldenRatio;
    // MurmurHash3's 32-bit finaliser.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    // The low bit is forced on, so the seed is never 0.
    return h | 1u;
}

MatchSpec missionMatchSetup(const Rules& rules, const MissionDef& mission, uint32_t matchSeed) {
    MatchSpec spec;
    spec.map     = mission.map;
    spec.mission = mission.id;
    // With an unknown map the spec keeps its default terrain seed and size.
    if (const MapDef* map = rules.findMap(mission.map)) {
        spec.terrainSeed  = map->seed;
        spec.terrainCells = map->widthCells;
    }
    spec.fog          = mission.fog;
    spec.superweapons = mission.superweapons;
    spec.aiSeed       = matchSeed;
    spec.players      = static_cast<int32_t>(
        std::min<size_t>(mission.players.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max())));

    const size_t seatCount = std::min(mission.players.size(), spec.seats.size());
    for (size_t i = 0; i < seatCount; ++i) {
        const MissionPlayer& line = mission.players[i];
        SeatSpec&            seat = spec.seats[i];
        seat.faction              = line.faction != nullptr ? line.faction->id : std::string();
        seat.team                 = line.team;
        seat.ai                   = line.kind == MissionPlayerKind::AI;
        // Only AI seats look up a difficulty; the others get an empty id, no wave delay and an
        // income factor of 1.
        const DifficultyDef* difficulty = seat.ai ? findDifficultyOrDefault(rules, line.difficulty) : nullptr;
        seat.difficulty                 = difficulty != nullptr ? difficulty->id : std::string();
        seat.aiDelay                    = difficulty != nullptr ? difficulty->WaveDelay : 0.0f;
        seat.persona                    = line.persona;
        // The two factors multiply: a difficulty Income of 1.5 and a line income of 2 give 3.
        seat.income                     = (difficulty != nullptr ? difficulty->Income : 1.0f) * line.income;
        seat.startMoney                 = line.money;
        seat.start                      = line.start;
    }
    return spec;
}

void MatchWorld::applyProduceOrders(Entity entity) {
    const MissionDef* mission = missionRuntime.mission;
    std::vector<ProduceOrder>& orders = missionRuntime.produceOrders;
    if (mission == nullptr || orders.empty() || !registry.valid(entity)) return;
    const Owner* owner = registry.tryGet<Owner>(entity);
    const Unit*  unit  = registry.tryGet<Unit>(entity);
    if (owner == nullptr || unit == nullptr || unit->def == nullptr) return;
    const int32_t  seat = owner->seat;
    const UnitDef* def  = unit->def;

    // The first matching order takes the unit, so of two equal orders for 2 and 3 units, the first
    // two units serve the first order and the next three the second.
    const auto order = std::find_if(orders.begin(), orders.end(), [&](const ProduceOrder& o) {
        return o.player == seat && o.unit == def;
    });
    if (order == orders.end()) return;

    if (order->tag >= 0 && static_cast<size_t>(order->tag) < mission->tags.size()) tagUnit(entity, order->tag);
    const bool areaKnown = order->attackArea >= 0 && static_cast<size_t>(order->attackArea) < mission->areas.size();
    // Jets get no attack move, but are still tagged and counted against the order.
    if (areaKnown && !def->Jet) {
        Command command = missionCommand(CommandKind::AttackMove, seat);
        command.units   = {entity};
        command.point   = missionAreaPoint(*mission, order->attackArea);
        pendingCommands.push_back(std::move(command));
    }
    // This comes last because erase invalidates the iterator read above.
    if (order->remaining <= 1)
        orders.erase(order);
    else
        --order->remaining;
}

}  // namespace bkn
