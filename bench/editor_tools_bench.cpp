// Opens the generated 4096 m map in the editor (no window) with props, units
// and structures on it, and times on one core, in one run:
//   - the full rebuild after an edit (rebuildAfterEdit without a box), the baseline;
//   - a Supply cache and a Building click: the whole click (snapshot,
//     placement, rebuild of the 180 m square round it) and the rebuild of that
//     square alone;
//   - the search for stacked roads among 5,000 roads beside a plain all-pairs
//     loop over the same samples;
//   - the ground the undo history holds after 40 edits.
//
//   bkn_editor_tools_bench [data folder]
//
// Each timed step runs three times (the clicks on fresh spots) and the fastest counts.

#include "benches.h"
#include "bench_support.h"
#include "generated_map.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/polyline.h"
#include "data/rules.h"
#include "editor/tools/road_edits.h"
#include "editor/tools/tools_table.h"
#include "editor/tools/undo_history.h"
#include "game/game.h"
#include "sim/match_world.h"

namespace editor_tools_bench {

constexpr int kRuns = 3;

// The generated map with a few hundred props, a company of tanks and some
// structures, as a map maker's working map holds them.
bkn::MapDef workingMap() {
    bkn::MapDef map = bkn::bench::generatedMap();
    bkn::bench::addScatteredDecor(map, 400, 200.0f, 3600.0f, 777u,
                                  [](const std::string& id) { return id.rfind("Tree", 0) == 0; });
    const bkn::Rules& rules = bkn::rules();
    if (rules.findUnit("T72B") != nullptr)
        for (int32_t i = 0; i < 40; ++i)
            map.units.push_back({.player = i % 2, .id = "T72B", .isUnit = true, .x = 300.0f + 12.0f * float(i % 10),
                                 .z = 300.0f + 12.0f * float(i / 10) + 3000.0f * float(i % 2)});
    return map;
}

struct ClickTimes {
    double fullMs = 0.0;
    double cacheClickMs = 0.0;
    double cacheRebuildMs = 0.0;
    double buildingClickMs = 0.0;
    double buildingRebuildMs = 0.0;
    double historyMiB = 0.0;
    int    historyDepth = 0;
    bool   ok = false;
};

ClickTimes runClicks() {
    ClickTimes  r;
    bkn::MapDef map = workingMap();
    bkn::Game   game;
    game.openEditor(&map, 0);
    if (!game.world) return r;
    bkn::EditorState& st = game.editor;
    bkn::placingToolLists(st, game.world->rules);

    r.fullMs = bkn::bench::fastestMs(kRuns, [&](int) { game.rebuildAfterEdit(true, nullptr); });

    // Clicks on spots of open ground, a new one each run; the rebuild alone on the same square.
    const auto square = [](glm::vec2 at) {
        return bkn::WorldRect{at.x - 90.0f, at.y - 90.0f, at.x + 90.0f, at.y + 90.0f};
    };
    st.tool = bkn::EditorTool::SupplyCache;
    r.cacheClickMs = bkn::bench::fastestMs(kRuns, [&](int run) { game.placeWithTool({600.0f + 300.0f * float(run), 2000.0f}, false); });
    r.cacheRebuildMs = bkn::bench::fastestMs(kRuns, [&](int run) {
        const bkn::WorldRect box = square({600.0f + 300.0f * float(run), 2000.0f});
        game.rebuildAfterEdit(true, &box);
    });
    st.tool = bkn::EditorTool::Building;
    st.chosenOwner = 0;
    st.chosenItem = 0;
    r.buildingClickMs = bkn::bench::fastestMs(kRuns, [&](int run) { game.placeWithTool({600.0f + 300.0f * float(run), 2600.0f}, false); });
    r.buildingRebuildMs = bkn::bench::fastestMs(kRuns, [&](int run) {
        const bkn::WorldRect box = square({600.0f + 300.0f * float(run), 2600.0f});
        game.rebuildAfterEdit(true, &box);
    });

    // The history after many edits: every snapshot's ground, with what a push keeps aside.
    for (int i = 0; i < 40; ++i) game.pushUndo();
    uint64_t elements = 0;
    for (const std::vector<bkn::MapDef>* list : {&st.undoList, &st.redoList, &st.undoDroppedByPush})
        for (const bkn::MapDef& snapshot : *list) elements += bkn::groundElementsOf(snapshot);
    r.historyMiB = double(elements) * 4.0 / (1024.0 * 1024.0);
    r.historyDepth = int(st.undoList.size());
    r.ok = true;
    return r;
}

// 5,000 roads over 4 km: each a short street, with every tenth laid along the
// one before it so that some lie on top of others.
std::vector<bkn::RoadPath> manyRoads() {
    std::vector<bkn::RoadPath> roads;
    uint32_t                   seed = 4242u;
    const auto                 draw = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int32_t i = 0; i < 5000; ++i) {
        bkn::RoadPath road;
        road.kind = i % 3 == 0 ? bkn::RoadKind::Street : bkn::RoadKind::Country;
        if (i % 10 == 9) {
            road.points = roads.back().points;
            for (bkn::MapPoint& p : road.points) p.x += 2.0f;
        } else {
            const float x = 100.0f + 3800.0f * draw(), z = 100.0f + 3800.0f * draw(), a = 6.2831853f * draw();
            road.points = {{x, z}, {x + 120.0f * std::cos(a), z + 120.0f * std::sin(a)}};
        }
        roads.push_back(std::move(road));
    }
    return roads;
}

// The plain way: every candidate's samples against every sample of every road kept so far.
std::vector<bool> stackedAllPairs(const std::vector<bkn::RoadPath>& roads) {
    struct Candidate {
        size_t                     index;
        float                      halfWidth;
        float                      length;
        std::vector<bkn::MapPoint> samples;
    };
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < roads.size(); ++i) {
        if (roads[i].isRail()) continue;
        candidates.push_back({i, roads[i].halfWidth(), roads[i].length(), bkn::resamplePolyline(roads[i].points, 4.0f)});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.halfWidth != b.halfWidth ? a.halfWidth > b.halfWidth : a.length > b.length;
    });
    std::vector<bool>             marked(roads.size(), false);
    std::vector<const Candidate*> kept;
    for (const Candidate& c : candidates) {
        size_t covered = 0;
        for (const bkn::MapPoint& s : c.samples) {
            bool hit = false;
            for (const Candidate* k : kept) {
                const float reach = 0.5f * c.halfWidth + k->halfWidth + 1.5f;
                for (const bkn::MapPoint& t : k->samples)
                    if ((s.x - t.x) * (s.x - t.x) + (s.z - t.z) * (s.z - t.z) < reach * reach) {
                        hit = true;
                        break;
                    }
                if (hit) break;
            }
            covered += hit ? 1 : 0;
        }
        // At least 60 % of the samples covered.
        if (!c.samples.empty() && covered * 5 >= c.samples.size() * 3) marked[c.index] = true;
        else kept.push_back(&c);
    }
    return marked;
}

struct StackTimes {
    double hashedMs = 0.0;
    double plainMs = 0.0;
    int    found = 0;
    bool   same = false;
};

StackTimes runStacked() {
    StackTimes                       r;
    const std::vector<bkn::RoadPath> roads = manyRoads();
    std::vector<bool>                hashed, plain;
    r.hashedMs = bkn::bench::fastestMs(kRuns, [&](int) { hashed = bkn::findStackedRoads(roads); });
    const auto start = std::chrono::steady_clock::now();
    plain = stackedAllPairs(roads);  // once: it is the slow one
    r.plainMs = bkn::bench::msSince(start);
    for (const bool m : hashed) r.found += m ? 1 : 0;
    r.same = hashed == plain;
    return r;
}

}  // namespace editor_tools_bench

int editor_tools_bench::run(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : BKN_DATA_DIR;
    std::string       error;
    if (!bkn::Rules::loadAll(bkn::rules(), folder, error)) {
        std::fprintf(stderr, "Editor tools bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("Editor tools on the generated 4096 m map, one core, fastest of %d runs (load %s)\n", kRuns,
                bkn::bench::loadAverageText().c_str());
    int        failures = 0;
    ClickTimes clicks;
    if (!bkn::bench::runInChildProcess(
            [] {
                bkn::bench::pinToCores(1);
                return runClicks();
            },
            clicks) ||
        !clicks.ok) {
        std::printf("clicks: failed\n");
        ++failures;
    } else {
        const auto line = [&](const char* what, double ms, double goal) {
            const double share = ms / clicks.fullMs;
            std::printf("%-28s %10.1f ms  %6.3f of the full rebuild (goal under %.3f)%s\n", what, ms, share, goal,
                        share < goal ? "" : "  MISSED");
            if (share >= goal) ++failures;
        };
        std::printf("%-28s %10.1f ms\n", "full rebuild", clicks.fullMs);
        line("Supply cache: rebuild", clicks.cacheRebuildMs, 1.0 / 20.0);
        line("Supply cache: whole click", clicks.cacheClickMs, 1.0 / 8.0);
        line("Building: rebuild", clicks.buildingRebuildMs, 1.0 / 20.0);
        line("Building: whole click", clicks.buildingClickMs, 1.0 / 8.0);
        std::printf("%-28s %10.1f MiB in %d snapshots (goal under 1200)%s\n", "undo history ground",
                    clicks.historyMiB, clicks.historyDepth, clicks.historyMiB < 1200.0 ? "" : "  MISSED");
        if (clicks.historyMiB >= 1200.0) ++failures;
    }

    StackTimes stacked;
    {
        bkn::bench::pinToCores(1);
        stacked = runStacked();
    }
    const double speedup = stacked.plainMs / std::max(1e-6, stacked.hashedMs);
    std::printf("stacked roads, 5000 roads:   %8.1f ms hashed, %8.1f ms all pairs: %.0fx (goal at least 20x)%s; "
                "%d found, %s\n",
                stacked.hashedMs, stacked.plainMs, speedup, speedup >= 20.0 ? "" : "  MISSED", stacked.found,
                stacked.same ? "the same roads" : "DIFFERENT roads");
    if (speedup < 20.0 || !stacked.same) ++failures;
    return failures == 0 ? 0 : 1;
}
