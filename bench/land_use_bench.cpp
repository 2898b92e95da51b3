// Opens the generated 4096 m map in the editor (no window) with its town and
// 50,000 placed props and times on one core, in one run:
//   - the full rebuild after an edit (rebuildAfterEdit without a box), the baseline;
//   - a 300 m Land use area painted residential with its streets and the relay
//     of the town buildings, on a fresh spot each run;
//   - the relay of the town buildings alone.
//
//   bkn_land_use_bench [data folder]
//
// Each timed step runs three times and the fastest counts.

#include "benches.h"
#include "bench_support.h"
#include "generated_map.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "data/rules.h"
#include "game/game.h"
#include "sim/match_world.h"

namespace land_use_bench {

constexpr int    kRuns          = 3;
constexpr int    kPlaced        = 50000;
constexpr float  kAreaSide      = 300.0f;
constexpr double kAreaGoalShare = 1.0 / 3.0;
constexpr double kRelayGoalShare = 1.0 / 4.0;

struct LandUseTimes {
    double fullMs      = 0.0;
    double areaMs      = 0.0;
    double relayMs     = 0.0;
    size_t props       = 0;
    size_t buildings   = 0;  // before the areas
    size_t afterAreas  = 0;
    bool   ok          = false;
};

LandUseTimes runLandUse() {
    LandUseTimes r;
    bkn::MapDef  map = bkn::bench::generatedMap();
    bkn::bench::addScatteredDecor(map, kPlaced, 20.0f, 4056.0f, 4321u,
                                  [](const std::string& id) { return id.find("Tree") != std::string::npos; });
    bkn::Game game;
    game.openEditor(&map, 0);
    if (!game.world) return r;
    r.props     = game.world->decorProps.size();
    r.buildings = game.world->townBuildings.size();
    game.editor.landUseKind = 1;

    r.fullMs = bkn::bench::fastestMs(kRuns, [&](int) { game.rebuildAfterEdit(true, nullptr); });
    // East of the western town, between its roads, a fresh square each run.
    r.areaMs = bkn::bench::fastestMs(kRuns, [&](int run) {
        const float x = 1650.0f + 320.0f * static_cast<float>(run), z = 1100.0f;
        game.paintLandUseArea({{x, z}, {x + kAreaSide, z}, {x + kAreaSide, z + kAreaSide}, {x, z + kAreaSide}});
    });
    r.afterAreas = game.world->townBuildings.size();
    r.relayMs    = bkn::bench::fastestMs(kRuns, [&](int) { game.relayTownBuildings(); });
    r.ok         = true;
    return r;
}

void printShare(const char* what, double ms, double fullMs, double goal, const char* goalText) {
    const double share = ms / fullMs;
    std::printf("%-32s %10.1f ms  %6.3f of the full rebuild (goal under %s)%s\n", what, ms, share, goalText,
                share < goal ? "" : "  MISSED");
}

}  // namespace land_use_bench

int land_use_bench::run(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : BKN_DATA_DIR;
    std::string       error;
    if (!bkn::Rules::loadAll(bkn::rules(), folder, error)) {
        std::fprintf(stderr, "Land use bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("Land use on the generated 4096 m map, one core, fastest of %d runs (load %s)\n", kRuns,
                bkn::bench::loadAverageText().c_str());
    LandUseTimes times;
    if (!bkn::bench::runInChildProcess(
            [] {
                bkn::bench::pinToCores(1);
                return runLandUse();
            },
            times) ||
        !times.ok) {
        std::printf("land use: failed\n");
        return 1;
    }
    std::printf("%-32s %10.1f ms (%zu placed props, %zu town buildings, %zu after the areas)\n", "full rebuild",
                times.fullMs, times.props, times.buildings, times.afterAreas);
    printShare("300 m Land use area with relay", times.areaMs, times.fullMs, kAreaGoalShare, "1/3");
    printShare("relayTownBuildings alone", times.relayMs, times.fullMs, kRelayGoalShare, "1/4");
    const bool met = times.areaMs < times.fullMs * kAreaGoalShare && times.relayMs < times.fullMs * kRelayGoalShare;
    return met ? 0 : 1;
}
