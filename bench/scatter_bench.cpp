// Opens the generated 4096 m map in the editor (no window) with 50,000 placed
// props and times on one core, in one run:
//   - the full rebuild after an edit (rebuildAfterEdit without a box), the baseline;
//   - one dab of the Scatter tool (scatterProps) with the trees ticked, on a
//     fresh spot each run: a held stroke makes one every 0.12 s.
//
//   bkn_scatter_bench [data folder]
//
// Each timed step runs three times and the fastest counts.

#include "benches.h"
#include "bench_support.h"
#include "generated_map.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/rules.h"
#include "editor/tools/tools_table.h"
#include "game/game.h"
#include "sim/match_world.h"

namespace scatter_bench {

constexpr int    kRuns      = 3;
constexpr int    kPlaced    = 50000;
constexpr double kGoalShare = 1.0 / 200.0;

// The generated map with props spread over all of it.
bkn::MapDef crowdedMap() {
    bkn::MapDef map = bkn::bench::generatedMap();
    bkn::bench::addScatteredDecor(map, kPlaced, 20.0f, 4056.0f, 1234u,
                                  [](const std::string& id) { return id.find("Tree") != std::string::npos; });
    return map;
}

struct ScatterTimes {
    double fullMs    = 0.0;
    double scatterMs = 0.0;
    size_t props     = 0;
    size_t added     = 0;
    size_t ticked    = 0;
    bool   ok        = false;
};

ScatterTimes runScatter() {
    ScatterTimes r;
    bkn::MapDef  map = crowdedMap();
    bkn::Game    game;
    game.openEditor(&map, 0);
    if (!game.world) return r;
    bkn::EditorState& st = game.editor;
    bkn::placingToolLists(st, game.world->rules);
    st.tool = bkn::EditorTool::Scatter;
    st.scatterTicked.assign(st.toolLists.props.size(), false);
    for (size_t i = 0; i < st.toolLists.props.size(); ++i)
        if (st.toolLists.props[i]->id.find("Tree") != std::string::npos) {
            st.scatterTicked[i] = true;
            ++r.ticked;
        }
    st.brushRadius = 40.0f;
    r.props        = game.world->decorProps.size();

    r.fullMs    = bkn::bench::fastestMs(kRuns, [&](int) { game.rebuildAfterEdit(true, nullptr); });
    r.scatterMs = bkn::bench::fastestMs(kRuns, [&](int run) { game.scatterProps({600.0f + 400.0f * float(run), 2000.0f}, false); });
    r.added     = game.world->decorProps.size() - r.props;
    r.ok        = true;
    return r;
}

}  // namespace scatter_bench

int scatter_bench::run(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : BKN_DATA_DIR;
    std::string       error;
    if (!bkn::Rules::loadAll(bkn::rules(), folder, error)) {
        std::fprintf(stderr, "Scatter bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("Scatter on the generated 4096 m map, one core, fastest of %d runs (load %s)\n", kRuns,
                bkn::bench::loadAverageText().c_str());
    ScatterTimes times;
    if (!bkn::bench::runInChildProcess(
            [] {
                bkn::bench::pinToCores(1);
                return runScatter();
            },
            times) ||
        !times.ok) {
        std::printf("scatter: failed\n");
        return 1;
    }
    const double share = times.scatterMs / times.fullMs;
    std::printf("%-28s %10.1f ms (%zu placed props)\n", "full rebuild", times.fullMs, times.props);
    std::printf("%-28s %10.3f ms  %8.5f of the full rebuild, 1/%.0f (goal under 1/200)%s; %zu props added from "
                "%zu ticked\n",
                "one scatterProps call", times.scatterMs, share, 1.0 / std::max(1e-9, share),
                share < kGoalShare ? "" : "  MISSED", times.added, times.ticked);
    return share < kGoalShare ? 0 : 1;
}
