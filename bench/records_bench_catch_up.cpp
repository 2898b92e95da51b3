// The catch-up of a saved RiverCrossing match: the scripted orders played and
// recorded once, then the save's catch-up (Game::catchUpToSave: commands fed,
// ticks, statistics, events dropped, progress reported) beside the bare ticks
// of the same commands on a world staged alike.

#include "records_bench_catch_up.h"

#include "bench_support.h"

#include <cstdio>
#include <memory>
#include <string>

#include "data/rules.h"
#include "defs/mission_def.h"
#include "game/game.h"
#include "records/match_staging.h"
#include "sim/match_world.h"
#include "sim/mission_runtime.h"
#include "sim/state_digest.h"
#include "world/mission_orders.h"

namespace bkn {

namespace records_catch_up {

constexpr uint64_t kCatchUpTicks = 9000;

std::unique_ptr<MatchWorld> stagedWorld(const Rules& data, const MatchSpec& spec) {
    auto world = std::make_unique<MatchWorld>(data);
    if (!stageMatchWorld(*world, spec)) return nullptr;
    return world;
}

}  // namespace records_catch_up

bool reportCatchUp(const Rules& data) {
    const MissionDef* mission = data.missions.find("RiverCrossing");
    if (!mission) {
        std::fprintf(stderr, "the data has no RiverCrossing mission\n");
        return false;
    }
    const MatchSpec spec = missionMatchSetup(data, *mission, test::kMissionSeed);

    // The recorded match.
    MatchRecord record;
    record.spec = spec;
    {
        std::unique_ptr<MatchWorld> world = records_catch_up::stagedWorld(data, spec);
        if (!world) return false;
        world->recorder = &record;
        const std::vector<test::MissionOrder>& orders = test::riverCrossingOrders();
        size_t next = 0;
        for (uint64_t tick = 1; tick <= records_catch_up::kCatchUpTicks; ++tick) {
            for (; next < orders.size() && orders[next].tick == tick; ++next)
                world->pendingCommands.push_back(test::missionOrderCommand(*world, orders[next]));
            world->tick(kTickSeconds);
            world->events.clear();
        }
        record.markEnd(*world);
    }

    // Bare ticks of the same commands.
    std::unique_ptr<MatchWorld> bare = records_catch_up::stagedWorld(data, spec);
    if (!bare) return false;
    const bench::ClockReading bareStart;
    size_t cursor = 0;
    while (bare->tickCount < record.endTick) {
        record.feedCommands(*bare, cursor);
        bare->tick(kTickSeconds);
        bare->events.clear();
    }
    bench::WallAndCpu bareTime;
    bareTime.addSince(bareStart);

    // The catch-up, on a Game without a window.
    Game game;
    game.world = records_catch_up::stagedWorld(data, spec);
    if (!game.world) return false;
    game.saveRecord = record;
    // As a loaded save runs: the commands are recorded again and the statistics gathered.
    game.recording.spec = spec;
    game.world->recorder = &game.recording;
    game.stats.begin(*game.world, spec);
    const bench::ClockReading catchUpStart;
    game.catchUpToSave();
    bench::WallAndCpu catchUpTime;
    catchUpTime.addSince(catchUpStart);
    // Nothing of the benchmark's match is kept as a replay or an autosave when the Game goes.
    game.world->recorder = nullptr;

    const bool same = stateDigest(*bare) == record.endDigest && stateDigest(*game.world) == record.endDigest;
    const double ratio = catchUpTime.cpu / std::max(bareTime.cpu, 1e-9);
    std::printf("catch-up of RiverCrossing, %llu ticks, %zu commands: %.0f ticks/s, bare ticks %.0f ticks/s "
                "(%.2fx the bare time, goal within 1.1x: %s); same state: %s\n",
                static_cast<unsigned long long>(record.endTick), record.commands.size(),
                double(record.endTick) / std::max(catchUpTime.cpu, 1e-9),
                double(record.endTick) / std::max(bareTime.cpu, 1e-9), ratio, bench::goalText(ratio <= 1.1),
                same ? "yes" : "NO");
    return same;
}

}  // namespace bkn
